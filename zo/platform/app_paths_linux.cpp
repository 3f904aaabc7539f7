// Linux half of the application paths: environment, folder creation with
// explicit modes, /proc/self/exe for the program's location and a bounded
// reader for small configuration files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "zo/platform/app_paths_os.h"

namespace zo::platform::detail {
namespace {

namespace fs = std::filesystem;

bool HasNul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

bool IsFolderNoNul(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFoldersWithMode(const fs::path& folder, mode_t mode) {
  if (folder.empty() || HasNul(folder)) return false;
  fs::path current;
  for (const fs::path& part : folder) {
    current /= part;
    if (part.empty() || part == "." || IsFolderNoNul(current)) continue;
    if (::mkdir(current.c_str(), mode) != 0 && !(errno == EEXIST && IsFolderNoNul(current))) return false;
  }
  return IsFolderNoNul(folder);
}

}  // namespace

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool CreatePrivateFolders(const fs::path& folder) { return CreateFoldersWithMode(folder, 0700); }

bool CreateUserFolders(const fs::path& folder) { return CreateFoldersWithMode(folder, 0777); }

bool IsFolder(const fs::path& path) { return !path.empty() && !HasNul(path) && IsFolderNoNul(path); }

fs::path ExecutablePath() {
  std::vector<char> buffer(512);
  for (int attempt = 0; attempt < 8; ++attempt, buffer.resize(buffer.size() * 4)) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size())
      return fs::path(std::string(buffer.data(), static_cast<std::size_t>(n)));
  }
  return {};
}

std::optional<std::string> ReadSmallFile(const fs::path& path, std::size_t max_bytes) {
  if (path.empty() || HasNul(path)) return std::nullopt;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> content;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= max_bytes) {
    std::string bytes;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > max_bytes) break;
      if (n == 0) {
        content = std::move(bytes);
        break;
      }
      bytes.append(chunk, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return content;
}

}  // namespace zo::platform::detail
