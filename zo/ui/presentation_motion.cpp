#include "zo/ui/presentation_motion.h"

#include "zo/core/active_theme.h"
#include "zo/ui/element.h"

namespace zo::ui {

void PresentationMotion::Present() {
  const Theme& theme = GetTheme();
  opacity.SetDuration(theme.presentDurationMs);
  rise.SetDuration(theme.presentDurationMs);
  if (!dismissing) {
    opacity.Snap(0);
    rise.Snap(1);
  }
  dismissing = false;
  opacity.SetTarget(1);
  rise.SetTarget(0);
  if (opacity.IsRunning() || rise.IsRunning()) {
    BeginMotion();
  } else {
    EndMotion();
  }
}

bool PresentationMotion::AdvanceMotion(double seconds) {
  const bool opacityMoving = opacity.Advance(seconds);
  const bool riseMoving = rise.Advance(seconds);
  bool moving = true;
  if (!opacityMoving) {
    dismissing = false;
    moving = riseMoving;
  }
  Element* element = owner;
  element->InvalidateFrom(kDirtyPaint, element);
  return moving;
}

}  // namespace zo::ui
