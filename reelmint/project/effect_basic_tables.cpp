// Generated table; edit the rows, not the layout.
#include "reelmint/project/effect_tables.h"

namespace rmt::project {

std::vector<EffectParam> BasicEffectParams(int32_t type) {
  using detail::P;
  using namespace detail;
  switch (type) {
    case 0:  // Transform
      return {
          P(L"Position X", 0, -10000, 10000, 1, 0, L"", {}),
          P(L"Position Y", 0, -10000, 10000, 1, 0, L"", {}),
          P(L"Scale", 100, 0, 1000, 0.4, kPercent, L"", {}),
          P(L"Rotation", 0, -3600, 3600, 0.4, kDegrees, L"", {}),
          P(L"Opacity", 100, 0, 100, 0.4, kPercent, L"", {}),
      };
    case 1:  // Gaussian Blur
      return {
          P(L"Mix", 100, 0, 100, 0.4, kPercent, L"", {}),
          P(L"Radius", 0, 0, 500, 0.3, 0, L"px", {}),
          P(L"Extend Edges", 1, 0, 1, 0.01, kToggle, L"", {}),
      };
    case 2:  // Brightness Contrast
      return {
          P(L"Mix", 100, 0, 100, 0.4, kPercent, L"", {}),
          P(L"Brightness", 0, -100, 100, 0.3, 0, L"", {}),
          P(L"Contrast", 0, -100, 100, 0.3, 0, L"", {}),
      };
    case 3:  // Color Adjust
      return {
          P(L"Mix", 100, 0, 100, 0.4, kPercent, L"", {}),
          P(L"Exposure", 0, -5, 5, 0.01, 0, L"", {}),
          P(L"Contrast", 0, -100, 100, 0.3, 0, L"", {}),
          P(L"Saturation", 100, 0, 300, 0.4, kPercent, L"", {}),
          P(L"Temperature", 0, -100, 100, 0.3, 0, L"", {}),
          P(L"Tint", 0, -100, 100, 0.3, 0, L"", {}),
      };
    case 4:  // Luma Key
      return {
          P(L"Mix", 100, 0, 100, 0.4, kPercent, L"", {}),
          P(L"View", 0, 0, 1, 1, 0, L"", {L"Result", L"Matte"}),
          P(L"Threshold", 50, 0, 100, 0.3, kPercent, L"", {}),
          P(L"Softness", 10, 0, 100, 0.3, kPercent, L"", {}),
          P(L"Choke", 0, -100, 100, 0.3, kPercent, L"", {}),
      };
    case 5:  // Chroma Key
      return {
          P(L"Mix", 100, 0, 100, 0.4, kPercent, L"", {}),
          P(L"View", 0, 0, 1, 1, 0, L"", {L"Result", L"Matte"}),
          P(L"Hue", 120, 0, 360, 0.5, kDegrees | kDial, L"", {}),
          P(L"Tolerance", 25, 0, 100, 0.3, kPercent, L"", {}),
          P(L"Softness", 5, 0, 100, 0.3, kPercent, L"", {}),
          P(L"Choke", 0, -100, 100, 0.3, kPercent, L"", {}),
          P(L"Despill", 0, 0, 100, 0.3, kPercent, L"", {}),
      };
    case 6:  // Drop Shadow
      return {
          P(L"Distance", 10, 0, 500, 0.3, 0, L"px", {}),
          P(L"Direction", 135, 0, 360, 0.5, kDegrees, L"", {}),
          P(L"Softness", 8, 0, 200, 0.3, 0, L"px", {}),
          P(L"Opacity", 50, 0, 100, 0.4, kPercent, L"", {}),
      };
    case 7:  // Sharpen
      return {
          P(L"Mix", 100, 0, 100, 0.4, kPercent, L"", {}),
          P(L"Amount", 0, 0, 400, 0.4, kPercent, L"", {}),
      };
    default:
      return {};
  }
}

}  // namespace rmt::project
