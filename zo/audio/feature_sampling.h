#pragma once
// Reading a FeatureTrack at one instant, as a music visualisation draws it:
// band levels interpolated between rows, waveform outlines over time spans,
// and a full sample (bands, levels, onset, band groups) taken as a weighted
// maximum over a short window around the instant, with the instant's place
// in a beat grid. Pure functions on a read-only track; any thread.

#include <array>
#include <cstdint>
#include <span>

#include "zo/audio/band_layout.h"
#include "zo/audio/feature_track.h"

namespace zo::audio {

// The feature tracks' own layout: 64 bands from 30 Hz to 16 kHz.
BandLayout FeatureBandLayout();

struct WaveSpan {
  float minimum = 0;  // -1..1
  float maximum = 0;
};

struct FeatureSampleRequest {
  double time = 0;             // seconds into the track
  float aheadSeconds = 0;      // window after the time
  float behindSeconds = 0;     // window before the time
  bool perChannelBands = false;
  const FeatureBeatGrid* beatGrid = nullptr;  // null: the track's own grid
};

// Where a time lies in a beat grid. Not valid: index -1, all else 0.
struct BeatContext {
  bool valid = false;
  int64_t index = -1;  // last beat at or before the time; -1 before the first
  double phase = 0;    // 0..1 through the current beat
  double sinceSeconds = 0;
  double untilSeconds = 0;
};

struct FeatureSample {
  bool valid = false;
  uint32_t channelCount = 0;
  std::array<float, kFeatureBands> bands{};                      // channel mix, 0..1
  std::array<std::array<float, kFeatureBands>, 2> channelBands{};  // only when asked for
  std::array<float, 2> channelRms{};
  float rms = 0;  // the louder channel
  float peak = 0;
  float onset = 0;
  float low = 0;   // mean of the mix bands centred below 250 Hz
  float mid = 0;   // from 250 Hz to below 4 kHz
  float high = 0;  // the rest
  BeatContext beat;
};

// The channel mix's 64 band levels at a time, interpolated between rows and
// held at the ends. False (nothing written) for a track without channels or
// rows, or an `out` that is not 64 long.
bool SampleFeatureBands(const FeatureTrack& track, double seconds, std::span<float> out);

// Element i covers [start + i·span, start + (i+1)·span): the lowest minimum
// and highest maximum of the wave segments there, (0, 0) outside the track.
// False for a track without channels, rows or sample rate, a span that is
// not positive or an empty `out`.
bool SampleFeatureWave(const FeatureTrack& track, double startSeconds, double spanSeconds,
                       std::span<WaveSpan> out);

// Each value is the largest of the window's row values weighted down
// linearly towards the window's ends. Not valid (all 0) for a track without
// channels, rows or sample rate, or a time that is not finite.
FeatureSample SampleFeatures(const FeatureTrack& track, const FeatureSampleRequest& request);

BeatContext BeatContextAt(const FeatureBeatGrid& grid, double seconds);

}  // namespace zo::audio
