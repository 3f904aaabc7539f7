#pragma once
// The program of a Smart Transition package: a stateless, constant object
// that plans one frame of the transition and records its passes. Programs
// are found by package id; the registry keeps catalogue order and holds a
// program only for catalogue packages that have one. Also the parameter
// lookup and the standard plan, pass and constants most programs share.

#include <string_view>
#include <vector>

#include "reelmint/gfx/transition_plan.h"

namespace rmt::gfx {

class TransitionRecorder;

/// Calling order: find the program, Plan into an empty plan, validate the
/// plan and acquire what it asks for, Render with the same plan context and
/// the validated plan, then complete the recorder. Programs never check what
/// Add returns; the recorder reports the first refusal at Complete.
class SmartTransitionProgram {
 public:
  virtual ~SmartTransitionProgram() = default;
  /// The package id the program serves.
  virtual std::string_view PackageId() const = 0;
  virtual void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const = 0;
  virtual void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const = 0;
};

/// The program serving `packageId`, or null. "builtinKinetic" and
/// "builtinSpatial" find the built-in programs without the registry.
const SmartTransitionProgram* FindSmartTransitionProgram(std::string_view packageId);
/// The registry: one program per catalogue package that has one, in
/// catalogue order. Built once, on first use, from any thread.
const std::vector<const SmartTransitionProgram*>& SmartTransitionPrograms();

/// The named package parameter for this frame: the context's values when they
/// match the package's parameter list (0 for a name none bears), else the
/// transition's curve or package default at the context's time, else 0.
double Param(const TransitionPlanContext& context, std::wstring_view name);

/// passCount 1 and the now picture of each side that is present.
void StandardTransitionPlan(const TransitionPlanContext& context, TransitionFramePlan& plan);
/// progress, intensity, aspect, seed, presence flags and output size; params zero.
TransitionShaderConstants CommonTransitionConstants(const TransitionPlanContext& context);
/// One pass to the output binding every planned input picture in plan order,
/// carrying `constants` (64 bytes).
TransitionPass StandardTransitionPass(const TransitionRenderContext& context,
                                      const TransitionShaderConstants& constants);

}  // namespace rmt::gfx
