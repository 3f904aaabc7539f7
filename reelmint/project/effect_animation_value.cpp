#include "reelmint/project/effect_animation_value.h"

#include <atomic>
#include <utility>

namespace rmt::project {

EffectAnimationValue::EffectAnimationValue(TitleAnimation animation)
    : animation_(std::make_shared<TitleAnimation>(std::move(animation))) {}

void EffectAnimationValue::Set(TitleAnimation animation) {
  animation_ = std::make_shared<TitleAnimation>(std::move(animation));
}

TitleAnimation& EffectAnimationValue::Edit() {
  if (!animation_) {
    animation_ = std::make_shared<TitleAnimation>();
  } else if (animation_.use_count() != 1) {
    animation_ = std::make_shared<TitleAnimation>(*animation_);
  } else {
    // The last other holder may have let go on another thread just now; its
    // reads of the animation happen before our writes.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *animation_;
}

bool operator==(const EffectAnimationValue& a, const EffectAnimationValue& b) {
  if (a.animation_ == b.animation_) {
    return true;
  }
  return a.animation_ && b.animation_ && *a.animation_ == *b.animation_;
}

}  // namespace rmt::project
