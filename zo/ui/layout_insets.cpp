#include "zo/ui/layout_insets.h"

#include "zo/core/active_theme.h"
#include "zo/ui/element.h"

namespace zo::ui {

Thickness LayoutInsets(const Element& element) {
  const Style& style = element.style;
  const float border =
      style.borderWidthRole != nullptr ? GetTheme().*style.borderWidthRole : style.borderWidth;
  const Thickness p = element.ResolvedPadding();
  return Thickness{p.left + border, p.top + border, p.right + border, p.bottom + border};
}

}  // namespace zo::ui
