#pragma once
// The look record inside every element. Colour and metric values may name a
// theme member (a role) instead: a set role wins over the explicit value and
// is read from the active theme when used, so theme and scale changes need no
// update of the element. A null member pointer means no role.

#include <array>
#include <cstdint>

#include "zo/core/color.h"
#include "zo/core/geometry.h"
#include "zo/core/text_alignment.h"

namespace zo {
struct Theme;
enum class SurfaceMaterial : std::uint8_t;
}  // namespace zo

namespace zo::ui {

using ColorRole = Color Theme::*;
using MetricRole = float Theme::*;

struct Style {
  Color background{0, 0, 0, 0};
  ColorRole backgroundRole = nullptr;
  Color foreground{0, 0, 0, -1};  // a negative alpha means unset: the painting control picks its own
  ColorRole foregroundRole = nullptr;
  ColorRole contrastRole = nullptr;  // colour the foreground must stay readable against
  Color border{0, 0, 0, 1};
  ColorRole borderRole = nullptr;
  float borderWidth = 0;  // pixels, not multiplied by the interface scale
  MetricRole borderWidthRole = nullptr;
  float cornerRadius = 0;
  MetricRole cornerRadiusRole = nullptr;
  Thickness padding;  // dip, multiplied by the interface scale
  // First and second horizontal role, first and second vertical role; used
  // instead of `padding` when either first role is set.
  std::array<MetricRole, 4> paddingRoles{};
  Thickness margin;  // layout units, not scaled
  SurfaceMaterial material{};
  float opacity = 1;
  float fontSize = 0;  // 0 or less: the theme's default text size
  MetricRole fontSizeRole = nullptr;
  bool bold = false;
  TextAlignment textAlignment = TextAlignment::Leading;
  ParagraphAlignment paragraphAlignment = ParagraphAlignment::Center;

  // The colour to draw content in: the foreground role's theme colour, else
  // `foreground` when set, else `fallback`; with a contrast role, the theme's
  // primary text colour when that choice reaches a contrast ratio below 4.5
  // against the role's colour.
  Color ResolvedForeground(Color fallback) const;
};

}  // namespace zo::ui
