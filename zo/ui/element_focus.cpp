// Focus requests and queries of elements. The host (a native window or a
// headless host) keeps the focus element and calls SetFocused as focus moves;
// these operations work the same under either.

#include <memory>

#include "zo/ui/element.h"
#include "zo/ui/focus.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/window.h"

namespace zo::ui {

bool Element::RequestFocus() {
  // Focus handlers may take this element out of the tree.
  const std::shared_ptr<Element> self = weak_from_this().lock();
  if (Window* window = hostWindow) {
    const std::weak_ptr<void> token = window->LifeToken();
    window->SetFocusElement(this);
    // The window may have closed inside a focus handler.
    if (token.expired()) return false;
    return hostWindow == window && window->FocusElement() == this;
  }
  if (HeadlessHost* host = HostHeadlessHost()) {
    const std::weak_ptr<void> token = host->lifetime;
    host->SetFocus(this);
    if (token.expired()) return false;
    return HostHeadlessHost() == host && host->FocusElement() == this;
  }
  return false;
}

bool Element::ReleaseFocus() {
  const std::shared_ptr<Element> self = weak_from_this().lock();
  if (Window* window = hostWindow) {
    if (window->FocusElement() != this) return false;
    window->SetFocusElement(nullptr);
    return true;
  }
  if (HeadlessHost* host = HostHeadlessHost()) {
    if (host->FocusElement() != this) return false;
    host->SetFocus(nullptr);
    return true;
  }
  return false;
}

Element* Element::HostFocusElement() const {
  if (hostWindow != nullptr) return hostWindow->FocusElement();
  if (const HeadlessHost* host = HostHeadlessHost()) return host->FocusElement();
  return nullptr;
}

bool Element::HasHostFocus() const {
  const Element* focus = HostFocusElement();
  return focus != nullptr && focus == this;
}

void Element::SetFocused(bool on) {
  if (on == focused) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  focused = on;
  if (on) {
    OnFocusGained();
    // The handler may have moved focus on already.
    if (focused) NoteFocusArrived(*this);
  } else {
    OnFocusLost();
  }
  InvalidateFrom(kDirtyPaint, this);
}

bool Element::IsFocusVisible() const {
  return focused && (hostWindow == nullptr || hostWindow->KeyboardFocusVisible());
}

}  // namespace zo::ui
