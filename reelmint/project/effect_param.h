#pragma once
// One named parameter of an effect, transition or generator. Kinds Number and
// Choice animate through `value`, Gradient through the curves of `gradient`;
// Reference, Text and Animation are discrete and never animate.
//
// A plain value: copies are deep except for the title animation, which copies
// share. Equality compares every field (the animation by
// EffectAnimationValue's equality).

#include <cstdint>
#include <string>
#include <vector>

#include "reelmint/project/effect_animation_value.h"
#include "reelmint/project/gradient.h"
#include "zo/core/curve.h"

namespace rmt::project {

enum class EffectParamKind : int32_t {
  Number = 0,
  Choice = 1,  // `value` holds the index into `choices`
  Gradient = 2,
  Reference = 3,
  Text = 4,
  Animation = 5,  // a title animation
};

struct EffectParam {
  std::wstring name;  // the key by which the parameter is looked up and stored
  EffectParamKind kind = EffectParamKind::Number;
  zo::Curve value;
  double minimum = 0;
  double maximum = 0;
  double defaultValue = 0;
  // Catalogue settings: the parameter shows only while the effect's mode
  // selector has bit i set (0 = always), and whether this parameter is that
  // selector.
  uint64_t modeMask = 0;
  bool modeSelector = false;
  double step = 0;         // increment of the inspector's number field
  bool percent = false;    // shown with the unit "%"
  bool degrees = false;    // shown with the unit "deg"
  bool toggle = false;     // shown as a check box, on at 0.5 and above
  std::wstring unitLabel;  // shown when neither percent nor degrees is set
  // Presentation flags: a frequency control (honoured only with the unit
  // "Hz") and an angle dial (honoured only with degrees).
  bool logarithmic = false;
  bool dial = false;
  std::vector<std::wstring> choices;
  Gradient gradient;
  uint64_t reference = 0;       // Reference: id of the referenced object
  uint64_t referenceScope = 0;  // id of the object the reference lives in
  std::wstring text;            // Text: the text; Reference: the referenced name
  EffectAnimationValue animation;

  bool operator==(const EffectParam&) const = default;
};

}  // namespace rmt::project
