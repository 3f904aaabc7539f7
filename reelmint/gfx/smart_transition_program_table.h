#pragma once
// The fixed table of program objects the registry is built from, in table
// order. Internal to the registry.

#include <span>

namespace rmt::gfx {

class SmartTransitionProgram;

namespace detail {
std::span<const SmartTransitionProgram* const> SmartTransitionProgramTable();
}  // namespace detail

}  // namespace rmt::gfx
