#pragma once
// Free space of the volume that holds a path, for writers that check before
// a large write. Safe on any thread.

#include <cstdint>
#include <filesystem>

namespace zo::platform {

struct VolumeSpace {
  bool ok = false;              // the available space could be read
  std::uint64_t available = 0;  // bytes an unprivileged user can still write
  std::uint64_t total = 0;      // bytes of the whole volume; 0 when unknown
};

// The space of the volume holding `path`, or, when the path does not exist
// yet, of its nearest existing ancestor folder. {false, 0, 0} for an empty
// path, a path holding a NUL, or when no ancestor folder can be found.
VolumeSpace AvailableSpace(const std::filesystem::path& path);

}  // namespace zo::platform
