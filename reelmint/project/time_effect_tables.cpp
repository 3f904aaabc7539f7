// The parameter tables of the time effects: Stabilize, Slow Shutter, Step
// Rate and Frame Hold. The frame engine and the clip picture-time mapping read
// these parameters by name.
#include "reelmint/project/effect_tables.h"

namespace rmt::project {

std::vector<EffectParam> TimeEffectParams(int32_t type) {
  using detail::kPercent;
  using detail::P;
  switch (type) {
    case 8:
      return {
          P(L"Smoothness", 50, 0, 100, 0.4, kPercent, L"", {}),
          P(L"Zoom", 115, 100, 200, 0.3, kPercent, L"", {}),
          P(L"Strength", 100, 0, 100, 0.4, kPercent, L"", {}),
      };
    case 9:
      return {
          P(L"Shutter", 2, 0, 5, 1, 0, L"", {L"1/30", L"1/15", L"1/8", L"1/4", L"1/2", L"1 s"}),
          P(L"Hold", 1, 0, 1, 1, 0, L"", {L"Roll", L"Hold"}),
          P(L"Glow", 20, 0, 100, 0.4, kPercent, L"", {}),
          P(L"Mix", 100, 0, 100, 0.4, kPercent, L"", {}),
      };
    case 10:
      return {P(L"Rate", 8, 1, 60, 0.1, 0, L"fps", {})};
    case 11:
      return {
          P(L"Mode", 0, 0, 1, 1, 0, L"", {L"Hold Start", L"Hold End"}),
          P(L"Holds", 0, 0, 1, 1, 0, L"", {}),
      };
    default:
      return {};
  }
}

}  // namespace rmt::project
