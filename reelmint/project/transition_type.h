#pragma once
// Transition type numbers (0 to 57). 55 and 56 are the two audio crossfades
// and 57 plays a Smart Transition package; the names, keys and parameter
// tables of the types belong to the transition catalogue.

#include <cstdint>

namespace rmt::project {

enum class TransitionType : int32_t {};

}  // namespace rmt::project
