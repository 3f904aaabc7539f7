#pragma once
// Effect type numbers (0 to 176). Each family of types is a contiguous range
// of numbers and is tested by range; the names, keys and parameter tables of
// the types belong to the effect catalogue.

#include <cstdint>

namespace rmt::project {

enum class EffectType : int32_t {};

// The first backdrop generator type, the one a new backdrop clip gets.
inline constexpr EffectType kFirstBackdropEffectType{46};

}  // namespace rmt::project
