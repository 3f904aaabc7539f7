// Visibility with presentation motion, enabling and the tooltip text of
// elements.

#include <memory>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/ui/element.h"
#include "zo/ui/presentation_motion.h"

namespace zo::ui {

void Element::SetVisible(bool v) {
  if (v == visible) return;
  visible = v;
  if (PresentationMotion* motion = presentationMotion.get()) {
    if (v) {
      motion->Present();
    } else {
      motion->opacity.SetDuration(GetTheme().dismissDurationMs);
      motion->rise.Snap(0);
      motion->opacity.SetTarget(0);
      motion->dismissing = motion->opacity.IsRunning();
      if (motion->opacity.IsRunning() || motion->rise.IsRunning()) {
        motion->BeginMotion();
      } else {
        motion->EndMotion();
      }
    }
  }
  InvalidateFrom(kDirtyAll, this);
}

bool Element::IsVisibleInTree() const {
  for (const Element* e = this; e != nullptr; e = e->parent) {
    if (!e->visible) return false;
  }
  return true;
}

void Element::SetPresentationMotion(bool on) {
  if (on == (presentationMotion != nullptr)) return;
  if (on) {
    presentationMotion = std::make_unique<PresentationMotion>(this);
  } else {
    presentationMotion.reset();
  }
  InvalidateFrom(kDirtyPaint, this);
}

bool Element::IsDismissing() const { return presentationMotion != nullptr && presentationMotion->dismissing; }

float Element::PresentationOpacity() const {
  return presentationMotion ? presentationMotion->opacity.Value() : 1.0f;
}

float Element::PresentationRise() const {
  for (const Element* e = this; e != nullptr; e = e->parent) {
    if (e->presentationMotion) return e->presentationMotion->rise.Value() * GetTheme().presentRise;
  }
  return 0;
}

void Element::SetEnabled(bool e) {
  if (e == enabled) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  enabled = e;
  OnEnabledChanged();
  InvalidateFrom(kDirtyPaint, this);
}

void Element::SetEnabled(bool e, std::wstring reason) {
  if (e) {
    disabledReason.clear();
  } else {
    disabledReason = std::move(reason);
  }
  SetEnabled(e);
}

void Element::SetTooltip(std::wstring text) {
  if (text == tooltip) return;
  tooltip = std::move(text);
}

bool Element::IsEnabledInChain() const {
  for (const Element* e = this; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
  }
  return true;
}

bool Element::IsDimmed() const {
  if (enabled) return false;
  for (const Element* e = parent; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
  }
  return true;
}

}  // namespace zo::ui
