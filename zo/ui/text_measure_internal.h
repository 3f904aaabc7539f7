#pragma once
// Shared by the measuring entry points of the text code. Internal to zo/ui.

#include <cstdint>

#include "zo/core/geometry.h"
#include "zo/ui/font_resolution.h"

namespace zo::ui::detail {

// At or above this wrap width a text is measured as one line.
inline constexpr float kNoWrapWidth = 100000.0f;

// Each text cache holds this many entries and forgets the oldest first.
inline constexpr std::size_t kTextCacheCapacity = 2048;

// (int)(value * 10 + 0.5): a size or width in tenths of a dip.
inline std::int32_t Tenths(float value) { return static_cast<std::int32_t>(value * 10.0f + 0.5f); }

// The size of a styled text: one line at or above kNoWrapWidth, else the
// wrapped paragraph with its height rounded up.
Size MeasureStyledText(const AttributedString& styled, float wrapWidth);

// The size the theme stands for with a size of 0 or less.
float EffectiveTextSize(float size, FontFamily family);

}  // namespace zo::ui::detail
