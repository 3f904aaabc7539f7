// Synthetic key and character input of the headless host: modifier changes
// forwarded to a drag and to the captured element, Escape ending gestures,
// modal scopes offered Escape first, Space offered to the root first, the
// focused element and its ancestors, keyboard context menus, chord restarts
// and tab navigation.
//
// Within one key-down each element is offered the key at most once: the
// root, a scope's ancestors and the focused element's ancestors may be on
// more than one of the routes above.

#include <algorithm>
#include <memory>
#include <vector>

#include "zo/ui/context_menu.h"
#include "zo/ui/element.h"
#include "zo/ui/focus.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/headless_host_checkpoint.h"
#include "zo/ui/key_codes.h"

namespace zo::ui {
namespace {

using detail::Lock;

constexpr int kKeyF10 = 121;

bool IsModifierKey(int key) {
  return key == 16 || key == 17 || key == 18 || key == 91 || key == 92 || (key >= 160 && key <= 163);
}

bool IsInside(const Element* element, const Element* ancestor) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (e == ancestor) return true;
  }
  return false;
}

enum class Offer { kHandled, kDeclined, kStopped };

// Offers one key-down along the routes of a KeyDown, each element once.
class KeyDownRoute {
 public:
  KeyDownRoute(HeadlessHost& host, const KeyEvent& event)
      : host_(host), token_(host.lifetime), root_(host.root), event_(event) {}

  // Host destroyed or re-rooted.
  bool Interrupted() const { return token_.expired() || host_.root != root_; }
  const std::shared_ptr<Element>& Root() const { return root_; }

  Offer To(const std::shared_ptr<Element>& element) {
    if (!element || std::find(offered_.begin(), offered_.end(), element.get()) != offered_.end()) {
      return Offer::kDeclined;
    }
    offered_.push_back(element.get());
    if (element->OnKeyDown(event_)) return Offer::kHandled;
    return Interrupted() ? Offer::kStopped : Offer::kDeclined;
  }

  // `from`, each ancestor below the root, then the root. An element moved
  // by its own handler ends the route.
  Offer Upwards(std::shared_ptr<Element> from) {
    for (std::shared_ptr<Element> e = std::move(from); e && e != root_;) {
      const std::shared_ptr<Element> parent = Lock(e->parent);
      const Offer offer = To(e);
      if (offer != Offer::kDeclined) return offer;
      if (e->parent != parent.get()) return Offer::kStopped;
      e = parent;
    }
    return To(root_);
  }

 private:
  HeadlessHost& host_;
  std::weak_ptr<void> token_;
  std::shared_ptr<Element> root_;
  KeyEvent event_;
  std::vector<const Element*> offered_;
};

}  // namespace

bool HeadlessHost::ForwardModifierChange(KeyMod mods) {
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> tree = root;
  const auto interrupted = [&] { return token.expired() || root != tree; };
  // The drop target and effect follow the modifiers.
  if (dragSession.Active()) {
    dragSession.Move(tree.get(), dragSession.LastPoint(), mods);
    if (interrupted()) return false;
  }
  if (captured != nullptr && ContainsElement(captured)) {
    const std::shared_ptr<Element> held = Lock(captured);
    if (held) held->OnPointerModifiersChanged(pointer, mods);
    if (interrupted()) return false;
  }
  return true;
}

bool HeadlessHost::KeyDown(int key, KeyMod mods, bool repeat) { return KeyDown(KeyEvent{key, 0, mods, repeat}); }

bool HeadlessHost::KeyDown(const KeyEvent& event) {
  const int key = event.key;
  const KeyMod mods = event.modifiers;
  const bool repeat = event.repeat;
  if (!DiscardDetachedInputTargets()) return false;
  const bool modifierKey = IsModifierKey(key);
  if (modifierKey && !ForwardModifierChange(mods)) return false;
  if (key == kKeyEscape) {
    // Escape ends a drag or a pointer gesture before anything sees it.
    if (dragSession.Active()) {
      CancelDrag();
      return true;
    }
    const std::weak_ptr<void> token = lifetime;
    if (CancelPointerGesture()) return true;
    if (token.expired()) return false;
  }

  const bool ctrlOrAlt = (mods & (kKeyModPrimary | kKeyModAlt)) != kKeyModNone;
  if (!ctrlOrAlt && chordRestartKey != 0 && chordRestartKey == key) return true;
  if (repeat && !modifierKey && ctrlOrAlt) chordRestartKey = key;

  KeyDownRoute route(*this, event);
  const std::shared_ptr<Element>& tree = route.Root();
  if (!tree) return false;
  const std::shared_ptr<Element> focus = Lock(FocusElement());
  const bool textOwnsKey = FocusedTextInputOwnsKey(focus.get(), event);
  const auto finished = [](Offer offer) { return offer != Offer::kDeclined; };

  // A modal scope hears Escape before a focused element outside it.
  if (key == kKeyEscape && mods == kKeyModNone) {
    Element* scope = TopmostFocusScope(tree.get());
    if (scope != nullptr && scope != tree.get() && !IsInside(focus.get(), scope)) {
      const Offer offer = route.Upwards(Lock(scope));
      if (finished(offer)) return offer == Offer::kHandled;
    }
  }
  if (key == kKeySpace && mods == kKeyModNone && !textOwnsKey) {
    const Offer offer = route.To(tree);
    if (finished(offer)) return offer == Offer::kHandled;
  }
  const std::shared_ptr<Element> focusParent = focus ? Lock(focus->parent) : nullptr;
  if (focus) {
    const Offer offer = route.To(focus);
    if (finished(offer)) return offer == Offer::kHandled;
    if (focus->parent != focusParent.get()) return false;
  }
  if (!textOwnsKey || key == kKeyEscape) {
    const Offer offer = focus && focus != tree ? route.Upwards(focusParent) : route.To(tree);
    if (finished(offer)) return offer == Offer::kHandled;
  }
  if (!textOwnsKey &&
      ((key == kKeyF10 && mods == kKeyModShift) || (key == kKeyApplications && mods == kKeyModNone))) {
    const std::shared_ptr<Element> menuFocus = Lock(FocusElement());
    if (DispatchKeyboardContextMenu(menuFocus.get())) return true;
    if (route.Interrupted()) return false;
  }
  if (key == kKeyTab && (mods & kKeyModPrimary) == kKeyModNone) {
    return FocusNext((mods & kKeyModShift) != kKeyModNone);
  }
  return false;
}

bool HeadlessHost::KeyUp(int key, KeyMod mods) {
  if (!DiscardDetachedInputTargets()) return false;
  if (IsModifierKey(key) && !ForwardModifierChange(mods)) return false;
  const KeyEvent event{key, 0, mods, false};
  if (chordRestartKey == key) chordRestartKey = 0;  // the release is still dispatched
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> tree = root;
  const std::shared_ptr<Element> focus = Lock(FocusElement());
  if (focus) {
    if (focus->OnKeyUp(event)) return true;
    if (token.expired() || root != tree) return false;
  }
  if (FocusedTextInputOwnsKey(focus.get(), event)) return false;
  // Releases are not bubbled; a focused root has had its offer.
  if (!tree || tree == focus) return false;
  return tree->OnKeyUp(event);
}

bool HeadlessHost::Char(wchar_t character, KeyMod mods) {
  if (!DiscardDetachedInputTargets()) return false;
  const KeyEvent event{0, character, mods, false};
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> tree = root;
  const std::shared_ptr<Element> focus = Lock(FocusElement());
  if (focus) {
    if (focus->OnChar(event)) return true;
    if (token.expired() || root != tree) return false;
    if (FocusedTextInputOwnsKey(focus.get(), event)) return false;
  }
  if (!tree || tree == focus) return false;
  return tree->OnChar(event);
}

}  // namespace zo::ui
