#include "zo/ui/text_area_panel.h"

#include "zo/core/theme.h"

namespace zo::ui {

Panel::Panel() : StackPanel(Orientation::Vertical) {
  style.backgroundRole = &Theme::insetBackground;
  style.borderRole = &Theme::border;
  style.borderWidthRole = &Theme::borderWidth;
  style.cornerRadiusRole = &Theme::cornerRadius;
  style.paddingRoles = {&Theme::spacingS, nullptr, &Theme::spacingS, nullptr};
  clipChildren = true;
}

}  // namespace zo::ui
