#include "reelmint/project/post_effect.h"

#include <string_view>

#include "reelmint/project/effect_tables.h"

namespace rmt::project {
namespace {

using detail::P;

EffectParam KnobParam(const PostFxKnob& knob) {
  const std::wstring_view name = knob.name;
  if (name == L"Curve") {
    return P(L"Curve", 1, 0, 2, 1, 0, L"", {L"Reinhard", L"Filmic", L"Soft Clip"});
  }
  EffectParam param =
      P(knob.name, knob.defaultValue, knob.minimum, knob.maximum, knob.maximum <= 24 ? 0.1 : 0.4, 0, L"", {});
  param.dial = name.find(L"Hue") != std::wstring_view::npos;
  param.degrees = param.dial || name == L"Direction" || name == L"Angle" || name == L"Rotation";
  if (name == L"Segments" || name == L"Seed" || name == L"Levels") param.step = 1;
  if (name == L"Aspect") param.step = 0.01;
  // Shown for "Reinhard" and "Soft Clip" of the effect's "Curve" selector.
  if (name == L"White Point") param.modeMask = 5;
  return param;
}

}  // namespace

const PostFxDescription* PostFxDescriptionOf(EffectType type) {
  if (!IsPostEffect(type)) return nullptr;
  return &kPostFxDescriptions[static_cast<int32_t>(type) - kFirstPostEffectType];
}

std::vector<EffectParam> PostEffectParams(EffectType type) {
  const PostFxDescription* row = PostFxDescriptionOf(type);
  if (row == nullptr) return {};
  std::vector<EffectParam> params;
  params.reserve(6);
  params.push_back(P(L"Amount", 100, 0, 100, 0.4, detail::kPercent, L"", {}));
  for (const PostFxKnob& knob : row->knobs) {
    if (knob.name != nullptr) params.push_back(KnobParam(knob));
  }
  params.push_back(P(L"Mix", 100, 0, 100, 0.4, detail::kPercent, L"", {}));
  return params;
}

}  // namespace rmt::project
