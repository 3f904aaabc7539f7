#include "zo/platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "zo/platform/path_utils.h"

namespace zo::platform {
namespace {

std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return std::filesystem::path(value);
}

bool FolderExists(const std::filesystem::path& folder) {
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string_view SuiteFolderName() { return "zoworks"; }

bool EnsurePrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::filesystem::path PrivateRuntimeDirectory() {
  const std::string name(SuiteFolderName());
  const std::filesystem::path runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
  if (!runtime.empty() && FolderExists(runtime)) {
    std::filesystem::path folder = runtime / name;
    if (EnsurePrivateFolder(folder)) return folder;
  }
  std::filesystem::path cache = AbsoluteFromEnvironment("XDG_CACHE_HOME");
  if (cache.empty()) {
    const std::filesystem::path home = UserHomeDirectory();
    if (!home.is_absolute()) return {};
    cache = home / ".cache";
  }
  std::error_code ec;
  std::filesystem::create_directories(cache, ec);  // the cache home itself may be missing
  std::filesystem::path folder = cache / (name + "-runtime");
  if (EnsurePrivateFolder(folder)) return folder;
  return {};
}

}  // namespace zo::platform
