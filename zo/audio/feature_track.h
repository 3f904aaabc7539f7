#pragma once
// The compact per-file summary of an audio stream, as far as readers of its
// level envelopes use it: one row per 512 sample frames, with a level byte per
// channel (0 silent to 255 at 0 dB, on a -90 dB to 0 dB scale) and the
// track's reference level. Every level byte maps to decibels through
// DecibelsFromBandLevel with floor -90 and ceiling 0.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zo::audio {

inline constexpr uint32_t kFeatureRowFrames = 512;
inline constexpr size_t kFeatureMaxRows = 8000000;

class FeatureTrack {
 public:
  uint32_t sampleRate = 0;    // Hz; 1 to 768000 in a valid track
  uint32_t channelCount = 0;  // 1 or 2
  float rmsReference = 0;     // 95th percentile of the rows' louder level ÷ 255
  std::vector<uint8_t> rms;   // row-major, channels interleaved within a row

  size_t RowCount() const { return channelCount == 0 ? 0 : rms.size() / channelCount; }
  // A consistent track: a sample rate from 1 to 768,000, one or two channels,
  // at most 8,000,000 rows and a level array of rows × channels bytes.
  bool Valid() const;
  // Seconds one row covers; 0 for a sample rate of 0.
  double SecondsPerRow() const;
};

// floor + clamp(level, 0, 1) × (ceiling − floor) when ceiling > floor, else
// the floor.
float DecibelsFromBandLevel(float level, float floorDb, float ceilingDb);

}  // namespace zo::audio
