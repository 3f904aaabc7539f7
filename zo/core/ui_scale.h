#pragma once
// Interface scale presets, their labels, and the scale that follows the
// system's text-size categories. Pure functions, any thread. The interface
// scale in force is kept by the active theme (zo/core/active_theme.h).

#include <array>
#include <string>

namespace zo {

// The preset interface scales, ascending.
inline constexpr std::array<float, 8> kUiScaleSteps = {0.75f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f, 2.0f};

// The system's text-size categories, smallest first; `Large` is the standard
// body size of 17 points.
enum class TextSizeCategory : int {
  ExtraSmall = 0,
  Small = 1,
  Medium = 2,
  Large = 3,
  ExtraLarge = 4,
  ExtraExtraLarge = 5,
  ExtraExtraExtraLarge = 6,
  AccessibilityMedium = 7,
  AccessibilityLarge = 8,
  AccessibilityExtraLarge = 9,
  AccessibilityExtraExtraLarge = 10,
  AccessibilityExtraExtraExtraLarge = 11,
};

// The scale as a whole percentage: "100%", "115%", "85%". A NaN gives "0%".
std::wstring UiScaleLabel(float scale);
// The preset nearest to `scale` (the smaller one on a tie), moved by `steps`
// presets and held at the first and last.
float SteppedUiScale(float scale, int steps);
// The category's body size over 17 points, held to [0.75, 2]; 1 for a value
// outside the table.
float UiScaleForTextSizeCategory(TextSizeCategory category);
// True for the accessibility sizes (values above 6).
bool IsAccessibilityTextSize(TextSizeCategory category);

}  // namespace zo
