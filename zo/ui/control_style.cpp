#include "zo/ui/control_style.h"

#include <algorithm>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/element.h"
#include "zo/ui/style.h"

namespace zo::ui {

float ControlFontSize(const Style& style) {
  const Theme& theme = GetTheme();
  if (style.fontSizeRole != nullptr) return theme.*style.fontSizeRole;
  return style.fontSize > 0 ? style.fontSize : theme.fontSize;
}

float ControlBorderWidth(const Style& style) {
  return style.borderWidthRole != nullptr ? GetTheme().*style.borderWidthRole : style.borderWidth;
}

float ControlCornerRadius(const Style& style) {
  return style.cornerRadiusRole != nullptr ? GetTheme().*style.cornerRadiusRole : style.cornerRadius;
}

bool EnabledInChain(const Element& element) {
  for (const Element* e = &element; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
  }
  return true;
}

Size LimitControlSize(Size size, const Size& fixedSize, const Constraints& constraints) {
  if (fixedSize.width > 0) size.width = fixedSize.width;
  if (fixedSize.height > 0) size.height = fixedSize.height;
  size.width = std::max(std::min(size.width, constraints.maxWidth), constraints.minWidth);
  size.height = std::max(std::min(size.height, constraints.maxHeight), constraints.minHeight);
  return size;
}

}  // namespace zo::ui
