#pragma once
// The music-visualisation effect's settings in working units (factors,
// seconds, fractions, enumerations), as one flat record that the audio input
// builder and the plate painter read. Every field holds its default until
// resolved. A plain value.

#include <cstdint>

#include "reelmint/project/visualization_style.h"

namespace rmt::project {

struct VisualizationSettings {
  VisualizationStyle style{0};
  double intensity = 1;
  double amplitude = 1;
  double speed = 1;
  double reaction = 1;
  double beatFalloff = 1.0 / 7.0;  // seconds
  double frequencyBlend = 0;
  double beatCooldown = 0;  // seconds
  double onsetAmount = 0;
  double sensitivity = 1;
  double attack = 0.02;   // seconds
  double release = 0.25;  // seconds
  double timeSmoothing = 0;  // seconds
  double smoothing = 0.25;
  int32_t bands = 48;
  double lowFrequency = 40;     // Hz
  double highFrequency = 16000;  // Hz
  int32_t mirror = 0;    // 0 none, 1 horizontal, 2 vertical, 3 both
  int32_t channels = 0;  // 0 mono, 1 left and right
  double fill = 0.7;
  bool roundCaps = true;
  bool peakHold = false;
  double peakFall = 0.8;  // seconds
  double innerRadius = 0.35;
  double window = 4;  // seconds
  double playhead = 0.5;
  int32_t depth = 32;  // rows of history
  double perspective = 0.6;
  double size = 0.4;
  bool rings = true;
  int32_t colorAlong = 0;  // 0 height, 1 frequency, 2 time
  double glow = 0.3;
  int32_t beatResponse = 1;  // 0 none, 1 pulse, 2 flash, 3 punch
  double beatAmount = 0.4;
  double offset = 0;  // seconds
  int32_t shape = 0;  // 0 wave, 1 bars
  int32_t edge = 0;   // 0 bottom, 1 top, 2 left, 3 right
  int32_t align = 0;  // 0 start, 1 center, 2 end
  double length = 0.55;
  double fade = 0.4;
  double height = 0.1;
  double blur = 0.6;
  double baseline = 0.08;
  double ambient = 0.25;
  double sway = 0.15;
  bool symmetric = false;

  // Left and right bands are drawn separately: two channels with the styles
  // "Bars", "Curve" and "Ring", and with "Edge" when it is symmetric.
  bool NeedsPerChannel() const;
  // Rows of spectrum history the style draws: `depth` for "Terrain" and
  // "Dots", else 0.
  int32_t HistoryRows() const;
};

}  // namespace rmt::project
