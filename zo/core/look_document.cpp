#include "zo/core/look_document.h"

#include "zo/core/look_params.h"
#include "zo/core/look_presets.h"

namespace zo::look {
namespace {

void ApplyValue(LookPayload& payload, std::wstring_view key, double value) {
  const LookParamDesc* param = FindLookParam(key);
  if (param == nullptr || param->slot < 0 || param->slot >= kLookSlotCount) return;
  double clamped = value;
  if (clamped < param->minimum) {
    clamped = param->minimum;
  } else if (clamped > param->maximum) {
    clamped = param->maximum;
  }
  payload.slots[static_cast<size_t>(param->slot)] = static_cast<float>(clamped);
}

}  // namespace

LookDocument LookDocumentFromPreset(const LookPreset& preset) {
  LookDocument document;
  document.name = preset.name;
  document.enabled = true;
  document.settings.reserve(preset.values.size());
  for (const LookPresetValue& value : preset.values) {
    document.settings.push_back({std::wstring(value.key), value.value});
  }
  return document;
}

LookPayload ResolveLookPreset(const LookPreset& preset) {
  LookPayload payload = LookPayload::Defaults();
  for (const LookPresetValue& value : preset.values) ApplyValue(payload, value.key, value.value);
  return payload;
}

LookPayload ResolveLookDocument(const LookDocument& document) {
  LookPayload payload = LookPayload::Defaults();
  if (!document.enabled) return payload;
  for (const LookSetting& setting : document.settings) ApplyValue(payload, setting.key, setting.value);
  return payload;
}

bool LookDocumentIsIdentity(const LookDocument& document) {
  if (!document.enabled) return true;
  for (const LookSetting& setting : document.settings) {
    const LookParamDesc* param = FindLookParam(setting.key);
    if (param == nullptr) continue;
    if (!(setting.value == param->defaultValue)) return false;
  }
  return true;
}

}  // namespace zo::look
