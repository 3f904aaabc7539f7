#pragma once
// The peak cache file (".kpk"): a peak pyramid on disk, little-endian.
//
//   0  "ZOPK"            4  version 1           8  sample rate
//   12 channels          16 frame count (u64, low half first)
//   24 level count       28 complete flag (0 or 1)
//   32 levels, finest first: stride, reserved 0, bins per channel (u64),
//      then bins x channels x (min, max, rms) as 32-bit floats.
//
// A valid file is exactly 32 + sum(16 + bins x channels x 12) bytes long.
// Files are published atomically, so a reader sees the old file or the whole
// new one; a reader refuses any deviation and the caller rebuilds.

#include <filesystem>
#include <optional>

#include "zo/audio/peak_pyramid.h"

namespace zo::audio {

inline constexpr uint32_t kPeakCacheVersion = 1;

// Writes a valid pyramid and publishes it atomically (parent folders are
// created); false for an invalid pyramid or when it could not be published.
bool WritePeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid);

// The pyramid stored at `path`, or nothing when the file is missing,
// truncated, longer than its content, or deviates from the layout in any way.
std::optional<PeakPyramid> ReadPeakFile(const std::filesystem::path& path);

}  // namespace zo::audio
