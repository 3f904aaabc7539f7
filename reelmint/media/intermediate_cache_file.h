#pragma once
// The file reads of the intermediate cache, behind a thin seam.

#include <cstdint>
#include <filesystem>

namespace rmt::media::detail {

/// Reads the first `bytes` bytes of the file at `path` in chunks of at most
/// `chunkBytes`, into `destination`, or, when it is null, into a scratch
/// chunk that is dropped (a read-ahead into the system's file cache). False
/// when the file cannot be opened, a read fails or the file ends early.
bool ReadCacheFilePrefix(const std::filesystem::path& path, uint8_t* destination, uint64_t bytes,
                         uint64_t chunkBytes);

}  // namespace rmt::media::detail
