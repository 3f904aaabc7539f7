#pragma once
// What the music-visualisation plate painter draws from: a 256-entry colour
// ramp and one frame's visualisation input. The painter itself lives with the
// rasteriser; these plain values are made by the audio engine
// (visualization_input.h) and handed over.

#include <array>
#include <cstdint>
#include <vector>

#include "reelmint/project/visualization_settings.h"
#include "zo/audio/feature_sampling.h"

namespace rmt::gfx {

// 256 colours in order, each red, green, blue, alpha (0..1).
struct VisualizationRamp {
  std::array<std::array<float, 4>, 256> entries{};

  // The ramp without a colour gradient: white turning warm towards the top.
  static VisualizationRamp Neutral();
};

// One frame of visualisation data. Levels are 0..1, beat timing in seconds.
struct VisualizationInput {
  rmt::project::VisualizationSettings settings;
  std::vector<float> bands;
  std::vector<float> peakBands;   // only with peak hold
  std::vector<float> leftBands;   // only when drawn per channel
  std::vector<float> rightBands;
  std::vector<float> history;     // rows × bands, row 0 the newest
  std::vector<zo::audio::WaveSpan> wave;  // only for the "Scroll" style
  int32_t wavePlayhead = 0;       // the span at the current time
  float level = 0;
  float loudness = 0;
  float low = 0;
  float mid = 0;
  float high = 0;
  float onset = 0;
  bool beat = false;  // a grid is followed and the time is at or after a beat
  double beatPhase = 0;
  double sinceBeat = 0;
  double untilBeat = 0;
  double beatPeriod = 0.5;
  int64_t beatIndex = -1;
  std::vector<float> recentBeatAges;       // newest first, up to four
  std::vector<int64_t> recentBeatIndices;  // same order
  double animationSeconds = 0;
  VisualizationRamp ramp;
  bool resting = false;  // no usable analysis: the resting animation
};

}  // namespace rmt::gfx
