#pragma once
// Effect presets: named recipes that make one effect of a type with a few
// parameter values set (and, for some, a colour gradient). The catalogue is
// built once on first use and read from any thread afterwards.

#include <cstdint>
#include <string_view>
#include <vector>

#include "reelmint/project/effect.h"
#include "reelmint/project/gradient.h"

namespace rmt::project {

// One recipe entry: a parameter name and the value to set.
struct EffectPresetValue {
  const wchar_t* name = nullptr;
  double value = 0;
};

struct EffectPreset {
  const char* key = nullptr;  // stable identifier for lookup and automation
  int32_t revision = 1;
  const wchar_t* name = nullptr;
  const wchar_t* description = nullptr;
  EffectType type{};
  std::vector<EffectPresetValue> recipe;  // applied in order
  const wchar_t* strength = nullptr;      // the parameter that carries the overall strength
  Gradient (*gradient)() = nullptr;       // maker of the "Gradient" parameter's ramp, or none
};

// The 50 presets in browser order.
const std::vector<EffectPreset>& EffectPresetCatalog();
// The index of the preset whose key equals `key` byte for byte, or -1.
int32_t FindEffectPreset(std::string_view key);
// A new effect of the preset's type with id `id`: every recipe value found by
// name (older names accepted) on a non-gradient parameter becomes its
// constant, clamped to its range and without keys; entries that match nothing
// are skipped. The preset's gradient replaces the "Gradient" parameter's.
Effect MakeEffectPresetEffect(const EffectPreset& preset, uint64_t id);

// The ramps some presets install.
Gradient WarmLeakGradient();
Gradient CoolLeakGradient();
Gradient RaysGradient();
Gradient HeartGradient();
Gradient InkGradient();
// Deep blue to cream over the value ramp.
Gradient TwoToneGradient();

// The catalogue's rows, built fresh (the generated table).
std::vector<EffectPreset> BuildEffectPresetCatalog();

}  // namespace rmt::project
