#include "reelmint/project/transition.h"

#include "reelmint/project/saturating_ticks.h"

namespace rmt::project {

long long Transition::Start() const {
  switch (alignment) {
    case TransitionAlignment::StartAtCut:
      return cutPoint;
    case TransitionAlignment::EndAtCut:
      return SaturatingSub(cutPoint, duration);
    default:
      return SaturatingSub(cutPoint, duration / 2);
  }
}

long long Transition::End() const { return SaturatingAdd(Start(), duration); }

}  // namespace rmt::project
