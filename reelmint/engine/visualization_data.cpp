#include "reelmint/engine/visualization_data.h"

namespace rmt::gfx {

VisualizationRamp VisualizationRamp::Neutral() {
  VisualizationRamp ramp;
  for (int i = 0; i < 256; ++i) {
    const float x = static_cast<float>(i) / 255.0f;
    ramp.entries[static_cast<size_t>(i)] = {1.0f, 1.0f - 0.15f * x, 1.0f - 0.35f * x, 1.0f};
  }
  return ramp;
}

}  // namespace rmt::gfx
