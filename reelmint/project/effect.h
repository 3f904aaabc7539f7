#pragma once
// One entry of a clip's effect stack. A plain value: copies are deep except for
// the noise profile and the parameters' title animations, which copies share.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "reelmint/project/effect_param.h"
#include "reelmint/project/effect_type.h"

namespace zo::dsp {
struct DenoiseProfile;
}  // namespace zo::dsp

namespace rmt::project {

struct Effect {
  uint64_t id = 0;
  EffectType type{};
  bool enabled = true;
  std::vector<EffectParam> params;  // in the order of the type's table
  // The learned noise profile of a Denoise effect; none for other types.
  std::shared_ptr<const zo::dsp::DenoiseProfile> denoiseProfile;
  uint64_t maskId = 0;  // the clip mask that limits the effect; 0 = none
  bool maskInverted = false;
  // Stored parameters whose names match nothing in `params` (a newer or older
  // table), in stored order. Nothing renders or shows them; they are kept so
  // that writing the effect back loses no stored value.
  std::vector<EffectParam> unmatchedParams;

  // The first parameter named `name` or its current name (see
  // CanonicalEffectParamName), or null. Names compare exactly.
  EffectParam* Find(std::wstring_view name);
  const EffectParam* Find(std::wstring_view name) const;
  // The named parameter's curve at `time`, or 0.0 when there is none.
  double Evaluate(std::wstring_view name, long long time) const;

  // Every field; noise profiles are equal when they are the same object.
  bool operator==(const Effect&) const = default;
};

// The current name of a parameter that older projects stored under another
// name ("Blurriness", "Edge Feather", "Spill Suppression", "Repeat Edge
// Pixels"); any other name unchanged.
std::wstring_view CanonicalEffectParamName(std::wstring_view name);

// The curve that `path` addresses: a Number or Choice parameter's value by
// name, or a curve inside a gradient parameter as "Name/Component". Null when
// the path addresses no curve.
zo::Curve* ResolveEffectCurve(Effect& effect, std::wstring_view path);
const zo::Curve* ResolveEffectCurve(const Effect& effect, std::wstring_view path);
// The value at `time` of the curve `path` addresses, or 0.0.
double EvaluateEffectPath(const Effect& effect, std::wstring_view path, long long time);

// Applies one stored parameter the way the project reader does: a parameter
// found by name (or its older name) takes the stored value curve, discrete
// value (reference, text, animation) and, for a gradient, the gradient; a
// stored name that matches nothing is appended to `unmatchedParams`. Returns
// true when it matched.
bool ApplyStoredEffectParam(Effect& effect, const EffectParam& stored);

}  // namespace rmt::project
