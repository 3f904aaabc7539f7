#include <sys/stat.h>

#include "zo/platform/file_identity.h"

namespace zo::platform {

FileIdentity ReadFileIdentity(const std::filesystem::path& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return MakeFileIdentity(static_cast<std::int64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                          static_cast<std::int64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                          st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
}

}  // namespace zo::platform
