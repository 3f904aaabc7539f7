#include "zo/ui/focus_arrival.h"

#include <cstdint>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/motion_value.h"

namespace zo::ui {
namespace {

class FocusArrival final : public MotionTarget {
 public:
  void Start(std::weak_ptr<Element> target, std::function<void()> onStep) {
    ++starts_;
    element_ = std::move(target);
    repaint_ = std::move(onStep);
    progress_.SetDuration(GetTheme().focusArrivalDurationMs);
    progress_.Snap(0);
    progress_.SetTarget(1);
    if (progress_.IsRunning()) {
      BeginMotion();
    } else {
      Stop();
    }
  }

  bool AdvanceMotion(double seconds) override {
    const bool moving = progress_.Advance(seconds);
    if (element_.expired()) {
      Stop();
      return false;
    }
    // A copy: the callback may start a new arrival, which replaces this one
    // and runs on.
    const std::function<void()> step = repaint_;
    const std::uint64_t startsBefore = starts_;
    if (step) step();
    if (starts_ != startsBefore) return InMotion();
    if (!moving) Stop();
    return moving;
  }

  float Progress(const Element* e) const {
    if (e == nullptr || !InMotion() || element_.lock().get() != e) return 1.0f;
    return progress_.Value();
  }

 private:
  void Stop() {
    element_.reset();
    repaint_ = nullptr;
    progress_.Snap(1);
    EndMotion();
  }

  std::weak_ptr<Element> element_;
  std::function<void()> repaint_;
  MotionValue progress_{1.0f};
  std::uint64_t starts_ = 0;
};

FocusArrival& ThreadArrival() {
  thread_local FocusArrival arrival;
  return arrival;
}

}  // namespace

void StartFocusArrival(std::weak_ptr<Element> element, std::function<void()> repaint) {
  ThreadArrival().Start(std::move(element), std::move(repaint));
}

float FocusArrivalProgress(const Element* element) { return ThreadArrival().Progress(element); }

}  // namespace zo::ui
