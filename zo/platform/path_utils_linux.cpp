#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "zo/platform/path_utils_os.h"

namespace zo::platform::detail {

std::string PasswordDatabaseHome() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  size_t size = suggested > 0 ? static_cast<size_t>(suggested) : 4096;
  for (int attempt = 0; attempt < 6; ++attempt, size *= 4) {
    std::vector<char> buffer(size);
    struct passwd entry;
    struct passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE) continue;
    if (rc != 0 || found == nullptr || found->pw_dir == nullptr) return {};
    return std::string(found->pw_dir);
  }
  return {};
}

std::int64_t CurrentProcessId() { return static_cast<std::int64_t>(::getpid()); }

ProbeCreate CreateProbeFile(const std::filesystem::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST ? ProbeCreate::AlreadyExists : ProbeCreate::Failed;
  ::close(fd);
  return ProbeCreate::Created;
}

bool OpenForAppendProbe(const std::filesystem::path& path) {
  int fd;
  do {
    // No O_CREAT: a file that vanished since its status was read is not made.
    // O_NONBLOCK keeps a FIFO without a reader from blocking the probe.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace zo::platform::detail
