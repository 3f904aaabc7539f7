// Making transitions, conforming a stored parameter list to its type, and the
// names a placed transition shows.

#include <algorithm>
#include <cmath>
#include <utility>

#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/transition.h"
#include "reelmint/project/transition_catalog.h"
#include "reelmint/project/transition_params.h"

namespace rmt::project {
namespace {

double ClampToRange(double value, const EffectParam& param) {
  if (!std::isfinite(value)) return param.defaultValue;
  return std::clamp(value, std::min(param.minimum, param.maximum), std::max(param.minimum, param.maximum));
}

// Takes q's value, keys and (for a gradient) gradient into r, with number and
// choice values held inside r's range.
void CarryValue(const EffectParam& q, EffectParam& r) {
  r.value = q.value;
  if (r.kind == EffectParamKind::Number || r.kind == EffectParamKind::Choice) {
    r.value.constant = ClampToRange(r.value.constant, r);
    for (zo::Keyframe& key : r.value.keys) key.value = ClampToRange(key.value, r);
  }
  if (r.kind == EffectParamKind::Gradient) r.gradient = q.gradient;
}

const EffectParam* FindByName(const std::vector<EffectParam>& params, const std::wstring& name) {
  for (const EffectParam& param : params) {
    if (param.name == name) return &param;
  }
  return nullptr;
}

}  // namespace

Transition MakeTransition(TransitionType type, uint64_t id) {
  Transition transition;
  transition.id = id;
  transition.type = type;
  transition.alignment = TransitionAlignment::Centered;
  transition.params = TransitionParams(type);
  transition.freeze = false;
  transition.freezePhase = 0.5;
  return transition;
}

Transition MakeSmartTransition(std::string_view packageId, uint64_t id, long long cutPoint) {
  const TransitionPackage* package = FindSmartTransition(packageId);
  if (package == nullptr) {
    Transition dissolve = MakeTransition(kCrossDissolveTransition, id);
    dissolve.params.clear();
    return dissolve;
  }
  Transition transition = MakeTransition(kSmartTransitionType, id);
  transition.cutPoint = cutPoint;
  transition.duration = package->preferredDuration >= 1 ? package->preferredDuration : 0;
  transition.package = package->id;
  transition.packageVersion = static_cast<int32_t>(package->version);
  transition.packageSeed = MakeSmartTransitionSeed(package->id, id, cutPoint);
  transition.params = package->params;
  return transition;
}

bool ConformTransitionParams(Transition* transition) {
  if (transition == nullptr) return false;
  if (transition->type == kSmartTransitionType && FindSmartTransition(transition->package) == nullptr)
    return false;
  std::vector<EffectParam> reference = TransitionParams(transition->type, transition->package);
  bool changed = reference.size() != transition->params.size();
  for (EffectParam& r : reference) {
    const EffectParam* q = FindByName(transition->params, r.name);
    if (q == nullptr || q->kind != r.kind) {
      changed = true;
      continue;
    }
    CarryValue(*q, r);
    if (!changed && !(*q == r)) changed = true;
  }
  if (!changed) return false;
  transition->params = std::move(reference);
  return true;
}

std::wstring TransitionDisplayName(const Transition& transition) {
  if (transition.type == kSmartTransitionType) {
    if (const TransitionPackage* package = FindSmartTransition(transition.package)) return package->name;
  }
  return TransitionName(transition.type);
}

std::wstring TransitionDisplayCategory(const Transition& transition) {
  if (transition.type == kSmartTransitionType) {
    if (const TransitionPackage* package = FindSmartTransition(transition.package)) return package->category;
  }
  return TransitionCategory(transition.type);
}

}  // namespace rmt::project
