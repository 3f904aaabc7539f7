#pragma once
// The input of a Music Visualization plate at one frame: band levels,
// per-channel and peak-hold bands, history rows, a scrolling waveform,
// loudness figures and beat timing from an analysed feature track; or, while
// no usable track exists, a deterministic resting animation.
//
// Pure functions: no state, no lock; any thread may call them.

#include <cstdint>

#include "reelmint/engine/visualization_data.h"

namespace zo::audio {
class FeatureTrack;
struct FeatureBeatGrid;
}  // namespace zo::audio

namespace rmt::project {
struct Gradient;
}

namespace rmt::engine {

struct VisualizationSampleRequest {
  rmt::project::VisualizationSettings settings;  // resolved at the frame
  double audioSeconds = 0;      // time in the source audio to show
  double animationSeconds = 0;  // drives the resting animation and the painter's motion
  int32_t waveSpans = 0;        // waveform spans wanted (plate width); 0 for none
  // The grid to follow; null means the track's own.
  const zo::audio::FeatureBeatGrid* beatGrid = nullptr;
};

// The gradient evaluated at `ticks` and sampled at 256 even positions; the
// neutral ramp when it has no stops.
rmt::gfx::VisualizationRamp BakeVisualizationRamp(const rmt::project::Gradient& gradient, long long ticks);

// `track` may be null; a track without channels or rows also selects the
// resting animation.
rmt::gfx::VisualizationInput BuildVisualizationInput(const zo::audio::FeatureTrack* track,
                                                     const VisualizationSampleRequest& request,
                                                     const rmt::gfx::VisualizationRamp& ramp);

}  // namespace rmt::engine
