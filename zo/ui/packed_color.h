#pragma once
// The packed colour every display-list command carries: one 32-bit word with
// alpha in bits 24..31, then red, green and blue, each channel a byte.
// Pure, any thread.

#include <cstdint>

#include "zo/core/color.h"

namespace zo::ui::render {

// Clamps each channel to 0..1 and stores round-half-up(c * 255).
std::uint32_t PackColor(const Color& color);
// Each channel byte / 255.
Color UnpackColor(std::uint32_t packed);

}  // namespace zo::ui::render
