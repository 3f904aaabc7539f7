#include "zo/platform/volume_space.h"

#include "zo/platform/path_utils.h"
#include "zo/platform/volume_space_os.h"

namespace zo::platform {
namespace detail {

VolumeSpace AvailableSpaceWith(const std::filesystem::path& path, VolumeFacts& facts) {
  VolumeSpace space;
  if (path.empty() || path.native().find('\0') != std::string::npos) return space;
  std::filesystem::path candidate = NormalizePathLexically(path);
  while (!candidate.empty()) {
    if (facts.IsExistingFolder(candidate)) {
      if (const std::optional<std::uint64_t> available = facts.AvailableBytes(candidate)) {
        space.ok = true;
        space.available = *available;
        space.total = facts.TotalBytes(candidate).value_or(0);
      }
      return space;
    }
    std::filesystem::path parent = candidate.parent_path();
    if (parent == candidate) break;
    candidate = std::move(parent);
  }
  return space;
}

}  // namespace detail

VolumeSpace AvailableSpace(const std::filesystem::path& path) {
  return detail::AvailableSpaceWith(path, detail::SystemVolumeFacts());
}

}  // namespace zo::platform
