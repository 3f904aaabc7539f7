#pragma once
// The RAM cache of whole media files that decoder opens read from instead of
// the disk. The decoders only ask it for a resident copy; filling, evicting
// and checking file identity belong to the cache itself.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

extern "C" {
struct AVFormatContext;
}

namespace rmt::media {

class IntermediateCache {
 public:
  virtual ~IntermediateCache() = default;

  // The resident copy of the file at `path` when it is resident and its file
  // identity is unchanged, else null. `state` (may be null) receives the
  // cache's own state code for the path.
  virtual std::shared_ptr<const std::vector<uint8_t>> Acquire(const std::filesystem::path& path,
                                                              int32_t* state) = 0;
};

// Marks an input so that its source file may be deleted or replaced while it
// is read. Linux keeps an open file readable after unlink or rename, so there
// is nothing to do here.
inline void AllowSourceDeletionWhileReading(AVFormatContext* /*context*/) {}

}  // namespace rmt::media
