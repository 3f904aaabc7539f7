#pragma once
// Collects the passes a Smart Transition program records for one frame,
// validating each as it arrives and refusing anything beyond the plan. The
// first refusal is final and its sentence is kept in `error`.

#include <string>
#include <vector>

#include "reelmint/gfx/transition_plan.h"

namespace rmt::gfx {

class TransitionRecorder {
 public:
  /// Borrows both; they must outlive the recorder. `plan` is already validated.
  TransitionRecorder(const project::TransitionPackage& package, const TransitionFramePlan& plan)
      : package_(&package), plan_(&plan) {}

  /// Validates and moves the pass in. False (and nothing kept) once refused,
  /// beyond the planned pass count, or when the pass breaks its plan.
  bool Add(TransitionPass pass);
  /// True when exactly the planned passes were recorded and the last draws
  /// to the output; otherwise sets `error` (unless already set) and is false.
  bool Complete();

  const std::vector<TransitionPass>& passes() const { return passes_; }
  /// Empty while nothing has been refused.
  const std::string& error() const { return error_; }

 private:
  std::string Prefix() const;

  const project::TransitionPackage* package_;
  const TransitionFramePlan* plan_;
  std::vector<TransitionPass> passes_;
  std::string error_;
};

}  // namespace rmt::gfx
