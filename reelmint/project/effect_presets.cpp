#include "reelmint/project/effect_presets.h"

#include <algorithm>

#include "reelmint/project/effect_factory.h"
#include "reelmint/project/gradient_makers.h"

namespace rmt::project {
namespace {

void SetStopColor(GradientColorStop& stop, double red, double green, double blue) {
  stop.red = zo::Curve{red, {}};
  stop.green = zo::Curve{green, {}};
  stop.blue = zo::Curve{blue, {}};
}

}  // namespace

const std::vector<EffectPreset>& EffectPresetCatalog() {
  static const std::vector<EffectPreset> catalog = BuildEffectPresetCatalog();
  return catalog;
}

int32_t FindEffectPreset(std::string_view key) {
  const std::vector<EffectPreset>& catalog = EffectPresetCatalog();
  for (size_t i = 0; i < catalog.size(); ++i) {
    if (key == catalog[i].key) return static_cast<int32_t>(i);
  }
  return -1;
}

Effect MakeEffectPresetEffect(const EffectPreset& preset, uint64_t id) {
  Effect effect = MakeEffect(preset.type, id);
  for (const EffectPresetValue& entry : preset.recipe) {
    EffectParam* param = effect.Find(entry.name);
    if (param == nullptr || param->kind == EffectParamKind::Gradient) continue;
    param->value =
        zo::Curve{std::clamp(entry.value, std::min(param->minimum, param->maximum), param->maximum), {}};
  }
  if (preset.gradient != nullptr) {
    EffectParam* ramp = effect.Find(L"Gradient");
    if (ramp != nullptr && ramp->kind == EffectParamKind::Gradient) ramp->gradient = preset.gradient();
  }
  return effect;
}

Gradient WarmLeakGradient() { return MakeFadeGradient(1.0, 0.55, 0.2); }
Gradient CoolLeakGradient() { return MakeFadeGradient(0.35, 0.6, 1.0); }
Gradient RaysGradient() { return MakeFadeGradient(1.0, 0.85, 0.55); }
Gradient HeartGradient() { return MakeFlatGradient(1.0, 0.75, 0.85); }
Gradient InkGradient() { return MakeFlatGradient(0.08, 0.08, 0.1); }

Gradient TwoToneGradient() {
  Gradient gradient = MakeValueGradient();
  if (gradient.colorStops.size() >= 2) {
    SetStopColor(gradient.colorStops[0], 0.06, 0.1, 0.32);
    SetStopColor(gradient.colorStops[1], 1.0, 0.92, 0.72);
  }
  return gradient;
}

}  // namespace rmt::project
