#include "reelmint/project/effect.h"

#include <utility>

#include "reelmint/project/gradient_curves.h"

namespace rmt::project {
namespace {

template <typename Params>
auto* FindIn(Params& params, std::wstring_view name) {
  const std::wstring_view canonical = CanonicalEffectParamName(name);
  // Only the four older names have a second name to compare with.
  const bool renamed = canonical.data() != name.data();
  for (auto& param : params) {
    if (param.name == name || (renamed && param.name == canonical)) return &param;
  }
  return static_cast<decltype(&params[0])>(nullptr);
}

template <typename EffectRef>
auto* ResolveIn(EffectRef& effect, std::wstring_view path) {
  using CurvePtr = decltype(&effect.params[0].value);
  auto* whole = effect.Find(path);
  const size_t slash = path.find(L'/');
  if (slash == std::wstring_view::npos || whole != nullptr) {
    if (whole == nullptr) return CurvePtr{nullptr};
    if (whole->kind != EffectParamKind::Number && whole->kind != EffectParamKind::Choice)
      return CurvePtr{nullptr};
    return &whole->value;
  }
  // A curve inside a gradient parameter: "Name/" + the gradient's own path.
  auto* owner = effect.Find(path.substr(0, slash));
  if (owner == nullptr || owner->kind != EffectParamKind::Gradient) return CurvePtr{nullptr};
  return ResolveGradientCurve(owner->gradient, path.substr(slash + 1));
}

}  // namespace

std::wstring_view CanonicalEffectParamName(std::wstring_view name) {
  if (name == L"Blurriness") return L"Radius";
  if (name == L"Edge Feather") return L"Softness";
  if (name == L"Spill Suppression") return L"Despill";
  if (name == L"Repeat Edge Pixels") return L"Extend Edges";
  return name;
}

EffectParam* Effect::Find(std::wstring_view name) { return FindIn(params, name); }

const EffectParam* Effect::Find(std::wstring_view name) const { return FindIn(params, name); }

double Effect::Evaluate(std::wstring_view name, long long time) const {
  const EffectParam* param = Find(name);
  return param != nullptr ? param->value.Evaluate(time) : 0.0;
}

zo::Curve* ResolveEffectCurve(Effect& effect, std::wstring_view path) { return ResolveIn(effect, path); }

const zo::Curve* ResolveEffectCurve(const Effect& effect, std::wstring_view path) {
  return ResolveIn(effect, path);
}

double EvaluateEffectPath(const Effect& effect, std::wstring_view path, long long time) {
  const zo::Curve* curve = ResolveEffectCurve(effect, path);
  return curve != nullptr ? curve->Evaluate(time) : 0.0;
}

bool ApplyStoredEffectParam(Effect& effect, const EffectParam& stored) {
  EffectParam* param = effect.Find(stored.name);
  if (param == nullptr) {
    effect.unmatchedParams.push_back(stored);
    return false;
  }
  param->value = stored.value;
  switch (param->kind) {
    case EffectParamKind::Gradient:
      param->gradient = stored.gradient;
      break;
    case EffectParamKind::Reference:
      param->reference = stored.reference;
      param->referenceScope = stored.referenceScope;
      param->text = stored.text;
      break;
    case EffectParamKind::Text:
      param->text = stored.text;
      break;
    case EffectParamKind::Animation:
      param->animation = stored.animation;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace rmt::project
