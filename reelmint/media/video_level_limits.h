#pragma once
// Whether a frame size, frame rate and bit rate fit an H.264 or HEVC level,
// and the smallest level that fits.
//
// A level is stored as its code: the level number × 10 for H.264 (4.1 is 41)
// and × 30 for HEVC (4.1 is 123); 0 means automatic. Pure functions.

#include <cstdint>

#include "reelmint/media/encoding_settings.h"
#include "zo/core/tick_time.h"

namespace rmt::media {

/// One row of the level table: the code and its three limits. For H.264 the
/// limits are MaxFS (macroblocks), MaxMBPS and MaxBR (1000 bit/s); for HEVC,
/// Main tier, MaxLumaPs, MaxLumaSr and MaxBR (1000 bit/s).
struct VideoLevelLimit {
  ExportVideoCodec codec;
  int32_t code;
  int64_t maxFrameSize;
  int64_t maxSampleRate;
  int64_t maxBitRateKbps;
};

/// The 32 rows: 19 of H.264 then 13 of HEVC, each group ascending.
const VideoLevelLimit* VideoLevelTable(int* count);

/// True for 0 and for the level codes the codec's table holds.
bool VideoLevelSupported(ExportVideoCodec codec, int32_t level);

/// Whether the stream fits `level` (always for 0). `bitRate` ≤ 0 is no limit.
bool VideoLevelSupportsDelivery(ExportVideoCodec codec, int32_t level, int32_t width, int32_t height,
                                const zo::Rational& frameRate, VideoProfile profile, int64_t bitRate);

/// The smallest level that fits; 0 when nothing can be said (no size, no
/// rate, another codec), -1 when no level fits or the rate is invalid.
int32_t MinimumVideoLevelForDelivery(ExportVideoCodec codec, int32_t width, int32_t height,
                                     const zo::Rational& frameRate, VideoProfile profile, int64_t bitRate);

}  // namespace rmt::media
