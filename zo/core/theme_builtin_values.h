#pragma once
// The built-in theme records and the per-field facts the active theme needs:
// which metrics follow the interface scale and which colours high contrast
// replaces. Used by the active theme; exposed for its tests.

#include <span>

#include "zo/core/theme.h"

namespace zo::detail {

// A float field of the record.
using ThemeMetric = float Theme::*;

// One colour that high contrast overwrites with another of the same record.
struct ThemeColorCopy {
  Color Theme::*target;
  Color Theme::*source;
};

// The "light" and "zen" records; "dark" is a default-constructed Theme.
Theme LightThemeValues();
Theme ZenThemeValues();

// The metrics multiplied by the interface scale, in record order.
std::span<const ThemeMetric> ScaledThemeMetrics();
// The high-contrast copies. No source is ever a target, so the order of the
// copies does not matter.
std::span<const ThemeColorCopy> HighContrastColorCopies();

}  // namespace zo::detail
