#pragma once
// The value of a title-animation effect parameter: one shared, immutable title
// animation, or none. Copies share the animation; Set and Edit never change an
// animation another holder can see.
//
// Thread affinity: a value is edited by its owner only; copies of it may be
// read and destroyed on any thread.

#include <memory>

#include "reelmint/project/title_animation.h"

namespace rmt::project {

class EffectAnimationValue {
 public:
  EffectAnimationValue() = default;
  explicit EffectAnimationValue(TitleAnimation animation);

  bool HasAnimation() const { return animation_ != nullptr; }
  // The animation, or null.
  const TitleAnimation* Get() const { return animation_.get(); }
  // The shared animation itself, for holders that keep it beyond this value.
  std::shared_ptr<const TitleAnimation> Shared() const { return animation_; }

  // Holds `animation` in a new block of its own.
  void Set(TitleAnimation animation);
  void Reset() { animation_.reset(); }
  // The editing form: first makes the animation this value's own (a copy when
  // another value shares it, a default animation when there is none).
  TitleAnimation& Edit();

  // Equal when both hold the same animation, or both hold equal animations,
  // or both hold none.
  friend bool operator==(const EffectAnimationValue& a, const EffectAnimationValue& b);

 private:
  // Never changed in place while another holder shares it.
  std::shared_ptr<TitleAnimation> animation_;
};

}  // namespace rmt::project
