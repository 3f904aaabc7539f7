#pragma once
// The per-family parameter tables that MakeEffect installs, and the row
// helper the tables are written with. Internal to the effect catalogue.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "reelmint/project/effect_param.h"

namespace rmt::project {

// Transform (0) and the basic image effects (1 to 7); empty for other types.
std::vector<EffectParam> BasicEffectParams(int32_t type);
// Gain (42), High Pass (43), Low Pass (44), Compressor (45) and Denoise (71);
// empty for other types.
std::vector<EffectParam> AudioEffectParams(int32_t type);
// Stabilize (8), Slow Shutter (9), Step Rate (10) and Frame Hold (11); empty
// for other types.
std::vector<EffectParam> TimeEffectParams(int32_t type);
// Aperture (123).
std::vector<EffectParam> ApertureEffectParams();

namespace detail {

// Presentation flags of a table row.
enum : unsigned { kPercent = 1, kDegrees = 2, kToggle = 4, kDial = 8 };

// A fresh parameter with a table row's fields: a Number, or a Choice when
// options are given; the value constant is the default.
inline EffectParam P(const wchar_t* name, double defaultValue, double minimum, double maximum, double step,
                     unsigned flags, const wchar_t* unit, std::initializer_list<const wchar_t*> options) {
  EffectParam param;
  param.name = name;
  param.kind = options.size() > 0 ? EffectParamKind::Choice : EffectParamKind::Number;
  param.value.constant = defaultValue;
  param.defaultValue = defaultValue;
  param.minimum = minimum;
  param.maximum = maximum;
  param.step = step;
  param.percent = (flags & kPercent) != 0;
  param.degrees = (flags & kDegrees) != 0;
  param.toggle = (flags & kToggle) != 0;
  param.dial = (flags & kDial) != 0;
  param.unitLabel = unit;
  for (const wchar_t* option : options) param.choices.emplace_back(option);
  return param;
}

}  // namespace detail
}  // namespace rmt::project
