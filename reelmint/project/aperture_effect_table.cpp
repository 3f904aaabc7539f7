// The parameter table of the Aperture effect (123). The aperture moves key
// these parameters by name.
#include <utility>

#include "reelmint/project/effect_tables.h"
#include "reelmint/project/gradient_makers.h"

namespace rmt::project {

std::vector<EffectParam> ApertureEffectParams() {
  using detail::kPercent;
  using detail::P;
  // "Shape" selects the mode: bits 0 and 1 are the bar shapes, 2 and 3 the slits.
  EffectParam shape =
      P(L"Shape", 0, 0, 3, 1, 0, L"", {L"Letterbox", L"Pillarbox", L"Slit Wide", L"Slit Tall"});
  shape.modeSelector = true;
  EffectParam aspect = P(L"Aspect", 2.39, 1, 4, 0.004, 0, L"", {});
  aspect.modeMask = 3;
  EffectParam center = P(L"Center", 50, 0, 100, 0.3, kPercent, L"", {});
  center.modeMask = 12;
  std::vector<EffectParam> params;
  params.reserve(7);
  params.push_back(std::move(shape));
  params.push_back(std::move(aspect));
  params.push_back(P(L"Amount", 100, 0, 100, 0.4, kPercent, L"", {}));
  params.push_back(P(L"Softness", 0, 0, 100, 0.3, kPercent, L"", {}));
  params.push_back(std::move(center));
  params.push_back(P(L"Bars", 0, 0, 1, 1, 0, L"", {L"Matte", L"Cut"}));
  params.push_back(GradientOf(L"Bar Color", MakeFlatGradient(0, 0, 0)));
  return params;
}

}  // namespace rmt::project
