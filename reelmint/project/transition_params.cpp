#include "reelmint/project/transition_params.h"

#include "reelmint/project/effect_tables.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "zo/core/easing.h"

namespace rmt::project {
namespace {

using detail::kDegrees;
using detail::kPercent;
using detail::P;

EffectParam EasingParam(zo::KineticEase ease) {
  EffectParam param = P(L"Easing", static_cast<double>(ease), 0, 0, 1, 0, L"", {});
  for (int32_t i = 0; i <= 5; ++i)
    param.choices.emplace_back(zo::KineticEaseName(static_cast<zo::KineticEase>(i)));
  param.kind = EffectParamKind::Choice;
  param.maximum = static_cast<double>(param.choices.size()) - 1;
  return param;
}

struct KineticDefaults {
  double amount;
  double amountMaximum;
  double direction;
  zo::KineticEase ease;
  double motionBlur;
};

// Dolly In, Dolly Out, Push, Slide Over, Whip Pan, Glide.
constexpr KineticDefaults kKinetic[] = {
    {40, 300, 0, zo::KineticEase::EaseOut, 25},   {40, 300, 0, zo::KineticEase::EaseOut, 25},
    {100, 200, 180, zo::KineticEase::Smooth, 20}, {100, 200, 180, zo::KineticEase::Overshoot, 15},
    {100, 300, 180, zo::KineticEase::Smooth, 85}, {8, 100, 90, zo::KineticEase::Smooth, 0},
};

std::vector<EffectParam> MakeKineticParams(int32_t type) {
  const KineticDefaults& d = kKinetic[type - 9];
  return {P(L"Amount", d.amount, 0, d.amountMaximum, 0.4, kPercent, L"", {}),
          P(L"Direction", d.direction, 0, 360, 0.5, kDegrees, L"", {}), EasingParam(d.ease),
          P(L"Motion Blur", d.motionBlur, 0, 100, 0.4, kPercent, L"", {})};
}

std::vector<EffectParam> WipeParams(double angle) {
  return {P(L"Angle", angle, 0, 360, 0.5, kDegrees, L"", {}),
          P(L"Softness", 2, 0, 100, 0.4, kPercent, L"", {}), P(L"Border", 0, 0, 100, 0.4, kPercent, L"", {}),
          P(L"Border Color", 0, 0, 1, 1, 0, L"", {L"White", L"Black"})};
}

}  // namespace

std::vector<EffectParam> TransitionParams(TransitionType type) {
  const int32_t t = static_cast<int32_t>(type);
  switch (t) {
    case 4:
      return WipeParams(180);
    case 5:
      return WipeParams(0);
    case 6:
      return {P(L"Perspective", 100, 0, 200, 0.4, kPercent, L"", {}),
              P(L"Shading", 100, 0, 200, 0.4, kPercent, L"", {})};
    case 7:
      return {P(L"Refraction", 100, 0, 200, 0.4, kPercent, L"", {}),
              P(L"Edge Softness", 100, 0, 200, 0.4, kPercent, L"", {}),
              P(L"Center X", 50, 0, 100, 0.4, kPercent, L"", {}),
              P(L"Center Y", 50, 0, 100, 0.4, kPercent, L"", {})};
    case 8:
      return {P(L"Travel", 100, 0, 200, 0.4, kPercent, L"", {}),
              P(L"Perspective", 100, 0, 150, 0.4, kPercent, L"", {}),
              P(L"Shading", 100, 0, 200, 0.4, kPercent, L"", {})};
    default:
      break;
  }
  if (t >= 9 && t <= 14) return MakeKineticParams(t);
  return {};
}

std::vector<EffectParam> TransitionParams(TransitionType type, std::string_view packageId) {
  if (type != kSmartTransitionType) return TransitionParams(type);
  const TransitionPackage* package = FindSmartTransition(packageId);
  return package != nullptr ? package->params : std::vector<EffectParam>{};
}

}  // namespace rmt::project
