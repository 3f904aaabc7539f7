#pragma once
// Effect type numbers (0 to 176). Each family of types is a contiguous range
// of numbers and is tested by range; the names, keys and parameter tables of
// the types belong to the effect catalogue.

#include <cstdint>

namespace rmt::project {

enum class EffectType : int32_t {};

// The number of effect types: every number from 0 to kEffectTypeCount - 1.
inline constexpr int32_t kEffectTypeCount = 177;

// The first backdrop generator type, the one a new backdrop clip gets.
inline constexpr EffectType kFirstBackdropEffectType{46};

// True for a number that is an effect type (0 to 176). Add paths and the
// project writer refuse any other number rather than store it as some type.
constexpr bool IsEffectType(EffectType type) {
  return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) < kEffectTypeCount;
}

}  // namespace rmt::project
