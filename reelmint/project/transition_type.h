#pragma once
// Transition type numbers (0 to 57). 55 and 56 are the two audio crossfades
// and 57 plays a Smart Transition package; the names, keys and parameter
// tables of the types belong to the transition catalogue.

#include <cstdint>

namespace rmt::project {

enum class TransitionType : int32_t {};

// The number of transition types: every number from 0 to kTransitionTypeCount - 1.
inline constexpr int32_t kTransitionTypeCount = 58;

inline constexpr TransitionType kCrossDissolveTransition{0};
inline constexpr TransitionType kSmartTransitionType{57};

// True for a number that is a transition type (0 to 57). Add paths and the
// project writer refuse any other number rather than store it as some type.
constexpr bool IsTransitionType(TransitionType type) {
  return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) < kTransitionTypeCount;
}

}  // namespace rmt::project
