// Keyboard focus of the headless host, tab navigation, and the clean-up of
// hover, capture and focus held by elements that can no longer hold them.
// Handlers may do anything to the host and its tree, so every step after a
// call into element code first checks that the host lives, still has the same
// root and that no newer request ran meanwhile.

#include <memory>
#include <vector>

#include "zo/ui/element.h"
#include "zo/ui/focus.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/pointer_event.h"

namespace zo::ui {
namespace {

bool EnabledInChain(const Element* element) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
  }
  return true;
}

// Enabled up the whole chain and visible in the tree. Only for elements known
// to be in the tree.
bool CanHoldFocus(const Element* element) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (!e->enabled || !e->visible) return false;
  }
  return true;
}

std::shared_ptr<Element> Keep(Element* element) {
  return element != nullptr ? element->weak_from_this().lock() : nullptr;
}

}  // namespace

bool HeadlessHost::ContainsElement(const Element* element) const {
  if (element == nullptr || !root) return false;
  std::vector<const Element*> pending{root.get()};
  while (!pending.empty()) {
    const Element* e = pending.back();
    pending.pop_back();
    if (e == element) return true;
    for (const std::shared_ptr<Element>& child : e->children) {
      if (child) pending.push_back(child.get());
    }
  }
  return false;
}

Element* HeadlessHost::FocusElement() const { return ContainsElement(focused) ? focused : nullptr; }

bool HeadlessHost::DiscardDetachedInputTargets() {
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> rootCopy = root;
  const std::uint64_t input = inputGeneration;
  const std::uint64_t focus = focusGeneration;
  const std::uint64_t drag = dragSession.generation;
  const auto interrupted = [&] {
    return token.expired() || root != rootCopy || inputGeneration != input || focusGeneration != focus ||
           dragSession.generation != drag;
  };

  // Hover and capture end for elements disabled up their chain; a hidden
  // element keeps them until the pointer moves on.
  if (hovered != nullptr) {
    if (!ContainsElement(hovered)) {
      hovered = nullptr;  // gone with its subtree: nothing to tell
    } else if (!EnabledInChain(hovered)) {
      const std::shared_ptr<Element> old = Keep(hovered);
      hovered = nullptr;
      if (old) old->SetHovered(false);
      if (interrupted()) return false;
    }
  }
  if (captured != nullptr) {
    if (!ContainsElement(captured)) {
      captured = nullptr;
      capturedButton = kPointerButtonNone;
    } else if (!EnabledInChain(captured)) {
      const std::shared_ptr<Element> old = Keep(captured);
      captured = nullptr;
      capturedButton = kPointerButtonNone;
      if (old) old->OnPointerCancel(PointerEvent{});
      if (interrupted()) return false;
    }
  }
  if (focused != nullptr) {
    if (!ContainsElement(focused)) {
      focused = nullptr;
    } else if (!CanHoldFocus(focused)) {
      Element* old = focused;
      const std::shared_ptr<Element> keep = Keep(old);
      focused = nullptr;
      old->SetFocused(false);
      if (interrupted()) return false;
    }
  }
  return true;
}

bool HeadlessHost::FocusNext(bool backwards) {
  if (!DiscardDetachedInputTargets()) return false;
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> rootCopy = root;
  if (!rootCopy) return false;
  // Tab order may depend on where things are.
  Layout();
  if (token.expired() || root != rootCopy) return false;
  Element* next = NextTabStop(rootCopy.get(), FocusElement(), backwards);
  if (next == nullptr) return false;
  SetFocus(next);
  return true;
}

void HeadlessHost::SetFocus(Element* element) {
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> rootCopy = root;
  Element* target = ContainsElement(element) ? element : nullptr;
  const std::shared_ptr<Element> keep = Keep(target);
  if (target == nullptr || target != focused || !CanHoldFocus(target)) ++focusGeneration;
  const std::uint64_t generation = focusGeneration;
  // The token is checked first: once it expired, `this` is gone.
  const auto interrupted = [&] {
    return token.expired() || root != rootCopy || focusGeneration != generation;
  };
  const auto stillValid = [&](Element* e) { return ContainsElement(e) && CanHoldFocus(e); };

  if (!DiscardDetachedInputTargets() || interrupted()) return;
  if (target != nullptr && !stillValid(target)) target = nullptr;
  if (target == focused) return;
  if (Element* old = focused) {
    // Still in the tree: the discard above ran no element code after it
    // checked.
    const std::shared_ptr<Element> keepOld = Keep(old);
    focused = nullptr;
    old->SetFocused(false);
  }
  if (interrupted() || target == nullptr || !stillValid(target)) return;
  focused = target;
  target->SetFocused(true);
  if (interrupted()) return;
  if (focused == target && stillValid(target)) return;
  // Focus given back by an element that became unable to hold it while
  // gaining it.
  if (focused == target) focused = nullptr;
  if (keep || ContainsElement(target)) target->SetFocused(false);
}

}  // namespace zo::ui
