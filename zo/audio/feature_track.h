#pragma once
// The compact per-file summary of an audio stream: one row per 512 sample
// frames with 64 band levels per channel (30 Hz to 16 kHz), an RMS level per
// channel, a peak level, an onset strength and an eight-segment waveform
// outline, plus whole-track statistics and a beat grid. Level bytes map 0 to
// 255 onto -90 dB to 0 dB (DecibelsFromBandLevel with floor -90, ceiling 0).
//
// A track is an immutable value once built; threads share it read-only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zo::audio {

inline constexpr uint32_t kFeatureRowFrames = 512;
inline constexpr size_t kFeatureMaxRows = 8000000;
inline constexpr uint32_t kFeatureBands = 64;
inline constexpr uint32_t kFeatureWaveSegments = 8;  // (minimum, maximum) pairs per row
inline constexpr size_t kFeatureMaxBeats = 1000000;

struct FeatureBeatGrid {
  double tempo = 0;       // beats per minute
  double confidence = 0;  // 0..1
  std::vector<double> beats;  // seconds, strictly increasing
};

class FeatureTrack {
 public:
  uint32_t sampleRate = 0;    // Hz; 1 to 768000 in a valid track
  uint32_t channelCount = 0;  // 1 or 2
  uint64_t frameCount = 0;    // sample frames analysed
  bool finished = false;
  float bandPeak = 0;       // highest band byte ÷ 255
  float bandReference = 0;  // 95th percentile of the rows' highest band byte ÷ 255
  float rmsPeak = 0;        // highest louder-channel RMS byte ÷ 255
  float rmsReference = 0;   // 95th percentile of the rows' louder RMS byte ÷ 255
  FeatureBeatGrid beatGrid;
  std::vector<uint8_t> bands;    // row, channel, band (lowest first)
  std::vector<uint8_t> rms;      // row-major, channels interleaved within a row
  std::vector<uint8_t> peaks;    // one per row
  std::vector<uint16_t> onsets;  // one per row, 0..65535
  std::vector<int8_t> wave;      // per row eight (minimum, maximum) pairs, -127..127

  size_t RowCount() const { return channelCount == 0 ? 0 : rms.size() / channelCount; }
  // A consistent track: a sample rate from 1 to 768,000, one or two channels,
  // at most 8,000,000 rows, every row array sized for the row count, at most
  // 1,000,000 beats, a finite tempo and confidence, and beat times finite and
  // strictly increasing (the first above -1).
  bool Valid() const;
  // Seconds one row covers; 0 for a sample rate of 0.
  double SecondsPerRow() const;
  // Seconds analysed; 0 for a sample rate of 0.
  double Duration() const;
  // The fractional row of a time; not clamped; 0 without a row length.
  double RowAt(double seconds) const;
  // Bytes held by the arrays and the beat times plus the object itself: what
  // a memory budget charges for the track.
  uint64_t ByteSize() const;
};

// floor + clamp(level, 0, 1) × (ceiling − floor) when ceiling > floor, else
// the floor.
float DecibelsFromBandLevel(float level, float floorDb, float ceilingDb);

}  // namespace zo::audio
