// statvfs stands in for the volume capacity values: f_bavail (blocks an
// unprivileged user may still use) for the available space and f_blocks for
// the total, both in fragment-size units.

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <limits>

#include "zo/platform/volume_space_os.h"

namespace zo::platform::detail {
namespace {

std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
    return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

class SystemFacts final : public VolumeFacts {
 public:
  bool IsExistingFolder(const std::filesystem::path& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  std::optional<std::uint64_t> AvailableBytes(const std::filesystem::path& folder) override {
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0) return std::nullopt;
    return SaturatingProduct(vfs.f_bavail, BlockSize(vfs));
  }
  std::optional<std::uint64_t> TotalBytes(const std::filesystem::path& folder) override {
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0) return std::nullopt;
    return SaturatingProduct(vfs.f_blocks, BlockSize(vfs));
  }

 private:
  static std::uint64_t BlockSize(const struct statvfs& vfs) {
    return vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  }
};

}  // namespace

VolumeFacts& SystemVolumeFacts() {
  static SystemFacts facts;
  return facts;
}

}  // namespace zo::platform::detail
