#include "reelmint/gfx/transition_recorder.h"

#include <utility>

#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::gfx {

std::string TransitionRecorder::Prefix() const { return "Package " + package_->id; }

bool TransitionRecorder::Add(TransitionPass pass) {
  if (!error_.empty()) return false;
  const std::int64_t planned = plan_->passCount;
  if (static_cast<std::int64_t>(passes_.size()) >= planned) {
    error_ = Prefix() + " recorded more passes than it planned.";
    return false;
  }
  if (!ValidateTransitionPass(*package_, *plan_, pass, &error_)) return false;
  passes_.push_back(std::move(pass));
  return true;
}

bool TransitionRecorder::Complete() {
  if (!error_.empty()) return false;
  if (static_cast<std::int64_t>(passes_.size()) == plan_->passCount) {
    if (!passes_.empty() && passes_.back().target == -1) return true;
    if (!passes_.empty()) {
      error_ = Prefix() + " finished on an intermediate surface rather than on its output.";
      return false;
    }
  }
  error_ = Prefix() + " planned " + std::to_string(plan_->passCount) + " passes and recorded " +
           std::to_string(passes_.size()) + ".";
  return false;
}

}  // namespace rmt::gfx
