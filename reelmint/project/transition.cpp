#include "reelmint/project/transition.h"

#include <algorithm>
#include <cmath>

#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/transition_params.h"

namespace rmt::project {

long long TransitionPartBeforeCut(long long duration, TransitionAlignment alignment) {
  switch (alignment) {
    case TransitionAlignment::StartAtCut:
      return 0;
    case TransitionAlignment::EndAtCut:
      return duration;
    default:
      return duration / 2;
  }
}

long long TransitionPartAfterCut(long long duration, TransitionAlignment alignment) {
  switch (alignment) {
    case TransitionAlignment::StartAtCut:
      return duration;
    case TransitionAlignment::EndAtCut:
      return 0;
    default:
      return duration / 2;
  }
}

long long Transition::Start() const {
  return SaturatingSub(cutPoint, TransitionPartBeforeCut(duration, alignment));
}

long long Transition::End() const { return SaturatingAdd(Start(), duration); }

double Transition::Progress(long long time) const {
  if (duration < 1) return 1.0;
  const double elapsed = static_cast<double>(time) - static_cast<double>(Start());
  return std::clamp(elapsed / static_cast<double>(duration), 0.0, 1.0);
}

double Transition::VisualProgress(long long time) const {
  const int32_t t = static_cast<int32_t>(type);
  if (freeze && t != 55 && t != 56) {
    if (!std::isfinite(freezePhase)) return 0.5;
    return std::clamp(freezePhase, 0.0, 1.0);
  }
  return Progress(time);
}

EffectParam* Transition::Find(std::wstring_view name) {
  for (EffectParam& param : params) {
    if (param.name == name) return &param;
  }
  return nullptr;
}

const EffectParam* Transition::Find(std::wstring_view name) const {
  for (const EffectParam& param : params) {
    if (param.name == name) return &param;
  }
  return nullptr;
}

double Transition::Evaluate(std::wstring_view name, long long time) const {
  if (const EffectParam* param = Find(name)) return param->value.Evaluate(time);
  for (const EffectParam& param : TransitionParams(type, package)) {
    if (param.name == name) return param.defaultValue;
  }
  return 0.0;
}

void Transition::CopyAuthoredLookFrom(const Transition& other) {
  if (&other == this) return;
  params = other.params;
  package = other.package;
  packageVersion = other.packageVersion;
  packageSeed = other.packageSeed;
  soundId = other.soundId;
  soundMediaId = other.soundMediaId;
  freeze = other.freeze;
  freezePhase = other.freezePhase;
}

}  // namespace rmt::project
