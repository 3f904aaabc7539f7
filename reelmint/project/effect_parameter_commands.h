#pragma once
// Undoable edits of effect parameter curves and of the generator parameters
// of backdrop and particle clips: set one or several values, replace a curve,
// set a key's interpolation, switch animation, delete or add a key, reset.
//
// Parameters are addressed by path: a parameter name, or a gradient
// parameter's name, "/" and a gradient curve path ("Fill/Color Stop 3/Red").
// Keys are stored in clip time: the edit time minus the clip's start.
//
// Every factory but SetEffectParameters and SetGeneratedVisualParameters
// builds its command whatever the arguments; the checks run when the command
// is applied, and a refusal leaves the sequence as it was. Values that are
// not finite and times whose clip-relative form overflows are refused there.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/edit_bases.h"
#include "reelmint/project/effect.h"
#include "zo/core/command.h"
#include "zo/core/curve.h"

namespace rmt::project {

namespace command_detail {

// The sequence edit of one parameter of one effect (or a clip's generator
// parameters, effect id 0, or a mask, effect id = mask id). An edit merges
// with the next one of the same clip, effect, path and time, so that a drag
// becomes one undo step.
class EffectParameterEdit : public SequenceEdit {
 public:
  EffectParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                      std::wstring path, long long time, EditFunction edit);

  bool CoalesceWith(const zo::Command<Project>& next) override;
  uint64_t PlaybackClipId() const override { return clipId_; }

 private:
  uint64_t clipId_ = 0;
  uint64_t effectId_ = 0;
  std::wstring path_;
  long long time_ = 0;
};

// The curve a path addresses with its editing range; a null curve and zeros
// when the path addresses nothing.
struct ResolvedEffectPath {
  zo::Curve* curve = nullptr;
  double minimum = 0;
  double maximum = 0;
  double defaultValue = 0;
};

ResolvedEffectPath ResolveEffectPath(Effect& effect, std::wstring_view path);
// The gradient of the effect's gradient parameter `name`, or null.
Gradient* GradientForPath(Effect& effect, std::wstring_view name);
// "Set " + path without a "/", else "Set " + the first part + " " + the last.
std::wstring ParameterEditLabel(std::wstring_view path);

}  // namespace command_detail

namespace commands {

// One value of a multi-value edit.
struct EffectParameterValue {
  std::wstring path;
  double value = 0;
};

std::unique_ptr<zo::Command<Project>> SetEffectParameter(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                              double value, long long time);
// Null for an empty value list or key. All values apply, or none.
std::unique_ptr<zo::Command<Project>> SetEffectParameters(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                               std::vector<EffectParameterValue> values, long long time, std::wstring coalescingKey,
                               std::wstring label);
// An empty label becomes "Adjust " + path + " Keyframes".
std::unique_ptr<zo::Command<Project>> SetEffectParameterCurve(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                   zo::Curve curve, std::wstring label);
std::unique_ptr<zo::Command<Project>> SetEffectKeyframeInterpolation(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                          std::wstring path, long long time, zo::Interpolation interpolation);
std::unique_ptr<zo::Command<Project>> SetEffectParameterAnimated(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                      bool animated, long long time);
std::unique_ptr<zo::Command<Project>> RemoveEffectKeyframe(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                long long time);
std::unique_ptr<zo::Command<Project>> ResetEffectParameter(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path);

// The generator parameters of a backdrop or particle clip; other clip kinds
// refuse.
std::unique_ptr<zo::Command<Project>> SetGeneratedVisualParameter(uint64_t sequenceId, uint64_t clipId, std::wstring path, double value,
                                       long long time);
// Null for an empty value list or key; an empty label names the first path.
std::unique_ptr<zo::Command<Project>> SetGeneratedVisualParameters(uint64_t sequenceId, uint64_t clipId, std::vector<EffectParameterValue> values,
                                        long long time, std::wstring coalescingKey, std::wstring label);
std::unique_ptr<zo::Command<Project>> SetGeneratedVisualParameterAnimated(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                               bool animated, long long time);
std::unique_ptr<zo::Command<Project>> SetGeneratedVisualParameterKeyframeAt(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                                 long long time, bool add);
std::unique_ptr<zo::Command<Project>> SetGeneratedVisualParameterCurve(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                            zo::Curve curve, std::wstring label);
std::unique_ptr<zo::Command<Project>> ResetGeneratedVisualParameter(uint64_t sequenceId, uint64_t clipId, std::wstring path);

}  // namespace commands

}  // namespace rmt::project
