#include "reelmint/project/transition.h"

#include "reelmint/project/saturating_ticks.h"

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

}  // namespace rmt::project
