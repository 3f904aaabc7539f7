#include "reelmint/project/effect_parameter_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reelmint/project/effect_command_targets.h"
#include "reelmint/project/gradient_curves.h"

namespace rmt::project {
namespace command_detail {

EffectParameterEdit::EffectParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                         std::wstring path, long long time, EditFunction edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true),
      clipId_(clipId),
      effectId_(effectId),
      path_(std::move(path)),
      time_(time) {}

bool EffectParameterEdit::CoalesceWith(const zo::Command<Project>& next) {
  const auto* other = dynamic_cast<const EffectParameterEdit*>(&next);
  if (other == nullptr || other->clipId_ != clipId_ || other->effectId_ != effectId_ || other->path_ != path_ ||
      other->time_ != time_) {
    return false;
  }
  after_ = other->after_;
  playbackChanges_.Merge(other->playbackChanges_);
  applied_ = true;
  return true;
}

Gradient* GradientForPath(Effect& effect, std::wstring_view name) {
  EffectParam* param = effect.Find(name);
  if (param == nullptr || param->kind != EffectParamKind::Gradient) return nullptr;
  return &param->gradient;
}

ResolvedEffectPath ResolveEffectPath(Effect& effect, std::wstring_view path) {
  zo::Curve* curve = ResolveEffectCurve(effect, path);
  if (curve == nullptr) return {};
  const size_t slash = path.find(L'/');
  const EffectParam* whole = effect.Find(path);
  if (slash == std::wstring_view::npos || whole != nullptr) {
    if (whole == nullptr) return {};
    return {curve, whole->minimum, whole->maximum, whole->defaultValue};
  }
  const Gradient* gradient = GradientForPath(effect, path.substr(0, slash));
  if (gradient == nullptr) return {};
  const std::wstring_view rest = path.substr(slash + 1);
  for (const GradientCurveEntry& entry : GradientCurvePaths(*gradient, 0)) {
    if (entry.path == rest) return {curve, entry.minimum, entry.maximum, entry.defaultValue};
  }
  return {};
}

std::wstring ParameterEditLabel(std::wstring_view path) {
  const size_t first = path.find(L'/');
  if (first == std::wstring_view::npos) return L"Set " + std::wstring(path);
  const size_t last = path.rfind(L'/');
  return L"Set " + std::wstring(path.substr(0, first)) + L" " + std::wstring(path.substr(last + 1));
}

}  // namespace command_detail

namespace commands {
namespace {

using command_detail::EditResult;
using command_detail::EffectParameterEdit;
using command_detail::ResolvedEffectPath;
using command_detail::SequenceEdit;
using CommandPtr = std::unique_ptr<zo::Command<Project>>;

// The body of a parameter edit, run on the effect (or the scratch effect of
// a generator) once the clip has been found.
using EffectBody = std::function<EditResult(Effect&, const Clip&)>;

// Missing or locked track, missing clip or missing effect refuse.
SequenceEdit::EditFunction OnEffect(uint64_t clipId, uint64_t effectId, EffectBody body) {
  return [clipId, effectId, body = std::move(body)](Project&, Sequence& sequence) {
    const Track* track = command_detail::TrackHolding(sequence, clipId);
    const Clip* found = track != nullptr ? track->FindClip(clipId) : nullptr;
    if (found == nullptr || found->FindEffect(effectId) == nullptr) return EditResult::Refused;
    Clip* clip = command_detail::UnlockedClip(sequence, clipId);
    if (clip == nullptr) return EditResult::Refused;
    Effect* effect = clip->FindEffect(effectId);
    return effect != nullptr ? body(*effect, *clip) : EditResult::Refused;
  };
}

// The generator parameters of a backdrop or particle clip, edited on a
// scratch effect and written back only when the edit applies.
SequenceEdit::EditFunction OnGenerator(uint64_t clipId, EffectBody body) {
  return [clipId, body = std::move(body)](Project&, Sequence& sequence) {
    const Track* track = command_detail::TrackHolding(sequence, clipId);
    const Clip* found = track != nullptr ? track->FindClip(clipId) : nullptr;
    if (found == nullptr || track->Fields().locked ||
        (found->kind != ClipKind::Backdrop && found->kind != ClipKind::Particle)) {
      return EditResult::Refused;
    }
    Effect scratch;
    scratch.params = found->kind == ClipKind::Backdrop ? found->backdrop.params : found->particle.params;
    const EditResult result = body(scratch, *found);
    if (result != EditResult::Applied) return result;
    Clip* clip = command_detail::UnlockedClip(sequence, clipId);
    if (clip == nullptr) return EditResult::Refused;
    std::vector<EffectParam>& list = clip->kind == ClipKind::Backdrop ? clip->backdrop.params : clip->particle.params;
    list = std::move(scratch.params);
    return result;
  };
}

// Clamps into [minimum, maximum] without assuming the two are ordered.
double ClampToRange(double value, double minimum, double maximum) {
  return std::max(minimum, std::min(value, maximum));
}

// Steps 1 to 3 of a value edit: writes the clamped value into the curve, as
// the constant of an unkeyed curve or as the key at the clip-relative time.
// Sets `changed` when the curve changed; refuses an unknown path.
EditResult WriteValue(Effect& effect, const Clip& clip, std::wstring_view path, double value, long long time,
                      bool* changed) {
  long long keyTime = 0;
  if (!std::isfinite(value) || !command_detail::ClipRelativeTime(time, clip, &keyTime)) return EditResult::Refused;
  const ResolvedEffectPath resolved = command_detail::ResolveEffectPath(effect, path);
  if (resolved.curve == nullptr) return EditResult::Refused;
  const double clamped = ClampToRange(value, resolved.minimum, resolved.maximum);
  zo::Curve next = *resolved.curve;
  if (next.keys.empty()) {
    next.constant = clamped;
  } else {
    next.SetKeyValue(keyTime, clamped);
  }
  if (next == *resolved.curve) return EditResult::NothingToDo;
  *resolved.curve = std::move(next);
  *changed = true;
  return EditResult::Applied;
}

EditResult SetOne(Effect& effect, const Clip& clip, std::wstring_view path, double value, long long time) {
  bool changed = false;
  return WriteValue(effect, clip, path, value, time, &changed);
}

EditResult SetMany(Effect& effect, const Clip& clip, const std::vector<EffectParameterValue>& values, long long time) {
  bool changed = false;
  for (const EffectParameterValue& v : values) {
    if (WriteValue(effect, clip, v.path, v.value, time, &changed) == EditResult::Refused) return EditResult::Refused;
  }
  return changed ? EditResult::Applied : EditResult::NothingToDo;
}

EditResult ReplaceCurve(zo::Curve* target, const zo::Curve& curve) {
  if (target == nullptr || !command_detail::IsSoundCurve(curve)) return EditResult::Refused;
  if (*target == curve) return EditResult::NothingToDo;
  *target = curve;
  return EditResult::Applied;
}

EditResult SetAnimated(zo::Curve* curve, const Clip& clip, bool animated, long long time, EditResult alreadyThere) {
  long long keyTime = 0;
  if (curve == nullptr || !command_detail::ClipRelativeTime(time, clip, &keyTime)) return EditResult::Refused;
  if (!curve->keys.empty() == animated) return alreadyThere;
  if (animated) {
    curve->EnableAnimation(keyTime);
  } else {
    curve->DisableAnimation(keyTime);
  }
  return EditResult::Applied;
}

EditResult Reset(Effect& effect, std::wstring_view path) {
  const ResolvedEffectPath resolved = command_detail::ResolveEffectPath(effect, path);
  if (resolved.curve == nullptr) return EditResult::Refused;
  const zo::Curve target{resolved.defaultValue, {}};
  if (*resolved.curve == target) return EditResult::NothingToDo;
  *resolved.curve = target;
  return EditResult::Applied;
}

std::wstring CurveLabel(std::wstring label, const std::wstring& path) {
  return label.empty() ? L"Adjust " + path + L" Keyframes" : std::move(label);
}

CommandPtr Plain(std::wstring label, uint64_t sequenceId, SequenceEdit::EditFunction edit) {
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId, std::move(edit), true);
}

}  // namespace

CommandPtr SetEffectParameter(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path, double value,
                              long long time) {
  std::wstring label = command_detail::ParameterEditLabel(path);
  auto edit = OnEffect(clipId, effectId, [path, value, time](Effect& effect, const Clip& clip) {
    return SetOne(effect, clip, path, value, time);
  });
  return std::make_unique<EffectParameterEdit>(std::move(label), sequenceId, clipId, effectId, std::move(path), time,
                                               std::move(edit));
}

CommandPtr SetEffectParameters(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                               std::vector<EffectParameterValue> values, long long time, std::wstring coalescingKey,
                               std::wstring label) {
  if (values.empty() || coalescingKey.empty()) return nullptr;
  auto edit = OnEffect(clipId, effectId, [values = std::move(values), time](Effect& effect, const Clip& clip) {
    return SetMany(effect, clip, values, time);
  });
  return std::make_unique<EffectParameterEdit>(std::move(label), sequenceId, clipId, effectId,
                                               std::move(coalescingKey), time, std::move(edit));
}

CommandPtr SetEffectParameterCurve(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                   zo::Curve curve, std::wstring label) {
  label = CurveLabel(std::move(label), path);
  return Plain(std::move(label), sequenceId,
               OnEffect(clipId, effectId, [path = std::move(path), curve = std::move(curve)](Effect& effect,
                                                                                            const Clip&) {
                 return ReplaceCurve(ResolveEffectCurve(effect, path), curve);
               }));
}

CommandPtr SetEffectKeyframeInterpolation(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                          long long time, zo::Interpolation interpolation) {
  return Plain(L"Set Interpolation", sequenceId,
               OnEffect(clipId, effectId, [path = std::move(path), time, interpolation](Effect& effect,
                                                                                        const Clip& clip) {
                 long long keyTime = 0;
                 zo::Curve* curve = ResolveEffectCurve(effect, path);
                 if (curve == nullptr || !command_detail::IsKnownInterpolation(interpolation) ||
                     !command_detail::ClipRelativeTime(time, clip, &keyTime)) {
                   return EditResult::Refused;
                 }
                 const zo::Keyframe* key = curve->KeyAt(keyTime);
                 if (key == nullptr || key->interpolation == interpolation) return EditResult::Refused;
                 zo::Keyframe changed = *key;
                 changed.interpolation = interpolation;
                 curve->SetKey(changed);
                 return EditResult::Applied;
               }));
}

CommandPtr SetEffectParameterAnimated(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                      bool animated, long long time) {
  return Plain(animated ? L"Enable Animation" : L"Disable Animation", sequenceId,
               OnEffect(clipId, effectId, [path = std::move(path), animated, time](Effect& effect, const Clip& clip) {
                 return SetAnimated(ResolveEffectCurve(effect, path), clip, animated, time, EditResult::Refused);
               }));
}

CommandPtr RemoveEffectKeyframe(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                long long time) {
  return Plain(L"Delete Keyframe", sequenceId,
               OnEffect(clipId, effectId, [path = std::move(path), time](Effect& effect, const Clip& clip) {
                 long long keyTime = 0;
                 zo::Curve* curve = ResolveEffectCurve(effect, path);
                 if (curve == nullptr || !command_detail::ClipRelativeTime(time, clip, &keyTime) ||
                     curve->KeyAt(keyTime) == nullptr) {
                   return EditResult::Refused;
                 }
                 return curve->RemoveKeyHolding(keyTime) ? EditResult::Applied : EditResult::Refused;
               }));
}

CommandPtr ResetEffectParameter(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path) {
  return Plain(L"Reset Effect Parameter", sequenceId,
               OnEffect(clipId, effectId,
                        [path = std::move(path)](Effect& effect, const Clip&) { return Reset(effect, path); }));
}

CommandPtr SetGeneratedVisualParameter(uint64_t sequenceId, uint64_t clipId, std::wstring path, double value,
                                       long long time) {
  std::wstring label = command_detail::ParameterEditLabel(path);
  auto edit = OnGenerator(clipId, [path, value, time](Effect& effect, const Clip& clip) {
    return SetOne(effect, clip, path, value, time);
  });
  return std::make_unique<EffectParameterEdit>(std::move(label), sequenceId, clipId, 0, std::move(path), time,
                                               std::move(edit));
}

CommandPtr SetGeneratedVisualParameters(uint64_t sequenceId, uint64_t clipId, std::vector<EffectParameterValue> values,
                                        long long time, std::wstring coalescingKey, std::wstring label) {
  if (values.empty() || coalescingKey.empty()) return nullptr;
  if (label.empty()) label = command_detail::ParameterEditLabel(values.front().path);
  auto edit = OnGenerator(clipId, [values = std::move(values), time](Effect& effect, const Clip& clip) {
    return SetMany(effect, clip, values, time);
  });
  return std::make_unique<EffectParameterEdit>(std::move(label), sequenceId, clipId, 0, std::move(coalescingKey),
                                               time, std::move(edit));
}

CommandPtr SetGeneratedVisualParameterAnimated(uint64_t sequenceId, uint64_t clipId, std::wstring path, bool animated,
                                               long long time) {
  return Plain(animated ? L"Enable Animation" : L"Disable Animation", sequenceId,
               OnGenerator(clipId, [path = std::move(path), animated, time](Effect& effect, const Clip& clip) {
                 return SetAnimated(command_detail::ResolveEffectPath(effect, path).curve, clip, animated, time,
                                    EditResult::NothingToDo);
               }));
}

CommandPtr SetGeneratedVisualParameterKeyframeAt(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                                 long long time, bool add) {
  return Plain(add ? L"Add Keyframe" : L"Delete Keyframe", sequenceId,
               OnGenerator(clipId, [path = std::move(path), time, add](Effect& effect, const Clip& clip) {
                 long long keyTime = 0;
                 zo::Curve* curve = command_detail::ResolveEffectPath(effect, path).curve;
                 if (curve == nullptr || !command_detail::ClipRelativeTime(time, clip, &keyTime)) {
                   return EditResult::Refused;
                 }
                 if (add) {
                   if (curve->keys.empty() || curve->KeyAt(keyTime) != nullptr) return EditResult::NothingToDo;
                   curve->SetKeyValue(keyTime, curve->Evaluate(keyTime));
                   return EditResult::Applied;
                 }
                 if (curve->KeyAt(keyTime) == nullptr || !curve->RemoveKeyHolding(keyTime)) {
                   return EditResult::NothingToDo;
                 }
                 return EditResult::Applied;
               }));
}

CommandPtr SetGeneratedVisualParameterCurve(uint64_t sequenceId, uint64_t clipId, std::wstring path, zo::Curve curve,
                                            std::wstring label) {
  label = CurveLabel(std::move(label), path);
  return Plain(std::move(label), sequenceId,
               OnGenerator(clipId, [path = std::move(path), curve = std::move(curve)](Effect& effect, const Clip&) {
                 return ReplaceCurve(command_detail::ResolveEffectPath(effect, path).curve, curve);
               }));
}

CommandPtr ResetGeneratedVisualParameter(uint64_t sequenceId, uint64_t clipId, std::wstring path) {
  std::wstring label = L"Reset " + path;
  return Plain(std::move(label), sequenceId,
               OnGenerator(clipId, [path = std::move(path)](Effect& effect, const Clip&) { return Reset(effect, path); }));
}

}  // namespace commands
}  // namespace rmt::project
