// Pointer and key input of the native window, keyboard focus and the mouse
// cursor. Routing inside the tree is the shared dispatcher's (`routing`);
// this file adds the window's rules around it.

#include <memory>
#include <utility>

#include "zo/ui/accessibility_scope.h"
#include "zo/ui/cursors.h"
#include "zo/ui/element.h"
#include "zo/ui/focus.h"
#include "zo/ui/headless_host_checkpoint.h"
#include "zo/ui/native_window.h"
#include "zo/ui/native_window_backend.h"

namespace zo::ui {
namespace {

using detail::Lock;
using detail::PointerEventFor;

bool IsModifierKey(int key) {
  return key == 16 || key == 17 || key == 18 || key == 91 || key == 92 || (key >= 160 && key <= 165);
}

bool IsNavigationKey(int key) { return key == 9 || (key >= 33 && key <= 40); }

}  // namespace

bool NativeWindow::Valid(const std::weak_ptr<void>& token, const std::shared_ptr<Element>& root) const {
  return !token.expired() && hostedRoot == root && modalBlocker == nullptr;
}

bool NativeWindow::ValidateInputTargets() {
  const std::weak_ptr<void> token = lifeToken;
  const bool ok = routing.DiscardDetachedInputTargets();
  return ok && !token.expired();
}

Element* NativeWindow::ElementFromPoint(Point point) { return hostedRoot ? hostedRoot->HitTest(point) : nullptr; }

void NativeWindow::HostNativePointer(NativePointerAction action, const PointerEvent& event, Point screen,
                                     bool synthetic) {
  if (!AcceptsNativeInput(synthetic, AutomationTestMode())) return;
  const std::weak_ptr<void> token = lifeToken;
  if (trackedMenuPointer && !event.pinch) {
    const auto route = trackedMenuPointer;
    if (route(action, event, screen)) return;
    if (token.expired()) return;
  }
  HostPointer(action, event);
  if (token.expired()) return;
  if (action == NativePointerAction::kMove || action == NativePointerAction::kLeave) RefreshCursor();
}

void NativeWindow::HostPointer(NativePointerAction action, PointerEvent event) {
  const std::weak_ptr<void> token = lifeToken;
  const std::shared_ptr<Element> root = hostedRoot;
  const std::uint64_t generation = ++pointerGeneration;
  if (modalBlocker != nullptr) return;
  const auto valid = [&] { return Valid(token, root) && pointerGeneration == generation; };
  NoteUserInput();
  const bool wasInside = pointerInside;
  lastPointer = event.position;
  lastModifiers = event.modifiers;
  pointerInside = action != NativePointerAction::kLeave;
  if (largePointer) {
    if (wasInside != pointerInside) {
      RefreshCursor();
      if (!valid()) return;
    }
    RequestRedraw(nullptr);
  }
  if (!ValidateInputTargets() || !valid()) return;
  const Point p = event.position;
  switch (action) {
    case NativePointerAction::kLeave:
      PointerLeave(token, root);
      return;
    case NativePointerAction::kMove:
      routing.PointerMove(p, event.modifiers);
      return;
    case NativePointerAction::kDown: {
      const std::uint64_t menusBefore = menuGeneration;
      routing.PointerDown(p, event.button, event.modifiers);
      if (token.expired()) return;
      // A menu opened by the press takes the pointer: the release goes to
      // whatever lies under it.
      if (menuGeneration != menusBefore) {
        routing.captured = nullptr;
        routing.capturedButton = kPointerButtonNone;
      }
      return;
    }
    case NativePointerAction::kUp:
      routing.PointerUp(p, event.button, event.modifiers);
      return;
    case NativePointerAction::kDoubleClick: {
      // The second press of a double click: no press, no capture, no focus.
      ++routing.inputGeneration;
      Element* const hit = routing.captured != nullptr ? routing.captured : ElementFromPoint(p);
      if (!valid()) return;
      const std::shared_ptr<Element> target = Lock(hit);
      if (!target || !root || !routing.ContainsElement(target.get()) ||
          !CanInteractAccessibly(root.get(), target.get())) {
        return;
      }
      PointerEvent delivered = PointerEventFor(*target, p, event.button, event.modifiers);
      delivered.clickCount = event.clickCount < 2 ? 2 : event.clickCount;
      target->OnDoubleClick(delivered);
      return;
    }
    case NativePointerAction::kWheel:
      routing.DispatchWheel(event);
      return;
  }
}

void NativeWindow::PointerLeave(const std::weak_ptr<void>& token, const std::shared_ptr<Element>& root) {
  Element* const left = routing.hovered;
  routing.hovered = nullptr;
  const std::shared_ptr<Element> held = Lock(left);
  if (!held) return;
  held->SetHovered(false);
  if (!Valid(token, root) || !root || !routing.ContainsElement(held.get())) return;
  if (!IsInAccessibleInputScope(root.get(), held.get())) return;
  PointerEvent event = PointerEventFor(*held, lastPointer, kPointerButtonNone, lastModifiers);
  event.clickCount = 0;
  held->OnPointerLeave(event);
}

void NativeWindow::DispatchPointerModifiers(Point point, KeyMod modifiers) {
  lastModifiers = modifiers;
  if (largePointer) RequestRedraw(nullptr);
  if (modalBlocker != nullptr) return;
  const std::weak_ptr<void> token = lifeToken;
  const std::shared_ptr<Element> root = hostedRoot;
  bool changed = false;
  if (Element* capture = routing.captured) {
    if (!root || !routing.ContainsElement(capture) || !CanInteractAccessibly(root.get(), capture)) return;
    const std::shared_ptr<Element> held = Lock(capture);
    if (held) changed = held->OnPointerModifiersChanged(point, modifiers);
    if (!Valid(token, root) || routing.captured != capture) return;
  }
  if (routing.dragSession.Active() && root) {
    routing.dragSession.Move(root.get(), routing.dragSession.LastPoint(), modifiers);
    if (Valid(token, root)) RequestRedraw(nullptr);
  } else if (changed) {
    RequestRedraw(nullptr);
  }
}

void NativeWindow::RefreshPointerModifiers(KeyMod modifiers) {
  if (!backend) return;
  const std::optional<Point> at = backend->PointerInView();
  DispatchPointerModifiers(at ? *at : lastPointer, modifiers);
}

bool NativeWindow::CancelPointerGesture() {
  const std::weak_ptr<void> token = lifeToken;
  if (!ValidateInputTargets()) return false;
  Element* const capture = routing.captured;
  if (capture == nullptr) return false;
  routing.captured = nullptr;
  routing.capturedButton = kPointerButtonNone;
  return DeliverPointerCancel(capture);
}

bool NativeWindow::DeliverPointerCancel(Element* element) {
  const std::shared_ptr<Element> held = Lock(element);
  if (!held) return false;
  const std::weak_ptr<void> token = lifeToken;
  const bool handled = held->OnPointerCancel(PointerEvent{});
  if (!token.expired()) RequestRedraw(nullptr);
  return handled;
}

void NativeWindow::RefreshCursor() {
  if (!backend) return;
  const std::optional<Point> at = backend->PointerInView();
  const Size client = ClientSizeDips();
  const bool inside = at && at->x >= 0 && at->y >= 0 && at->x < client.width && at->y < client.height;
  if (inside) {
    lastPointer = *at;
    lastModifiers = backend->CurrentModifiers();
    pointerInside = true;
    if (largePointer) {
      if (!nativeCursorHidden) {
        backend->SetCursorHidden(true);
        nativeCursorHidden = true;
      }
      return;
    }
  } else {
    pointerInside = false;
  }
  if (nativeCursorHidden) {
    backend->SetCursorHidden(false);
    nativeCursorHidden = false;
  }
  if (!inside) return;
  const std::weak_ptr<void> token = lifeToken;
  const std::shared_ptr<Element> root = hostedRoot;
  Element* start = nullptr;
  if (routing.captured != nullptr && routing.ContainsElement(routing.captured)) {
    start = routing.captured;
  } else {
    start = ElementFromPoint(lastPointer);
    if (token.expired()) return;
  }
  const CursorStyle style = QueryCursorFrom(start, lastPointer, lastModifiers);
  if (token.expired() || !backend) return;
  if (style != appliedCursor) {
    backend->SetCursor(style);
    appliedCursor = style;
  }
}

// --- Keys ------------------------------------------------------------------------

void NativeWindow::HostNativeKey(const NativeKeyFacts& facts, bool down, bool synthetic) {
  if (!AcceptsNativeInput(synthetic, AutomationTestMode())) return;
  const TranslatedKey translated = TranslateKey(facts);
  const std::weak_ptr<void> token = lifeToken;
  if (trackedMenuKey) {
    const auto route = trackedMenuKey;
    if (route(translated.event, down)) return;
    if (token.expired()) return;
  }
  const bool handled = HostKey(translated.event, down);
  if (token.expired() || !down || handled) return;
  if (translated.text != 0 && (translated.event.modifiers & kKeyModPrimary) == kKeyModNone) {
    HostCharacter(static_cast<wchar_t>(translated.text), translated.event.modifiers);
  }
}

bool NativeWindow::HostKey(const KeyEvent& event, bool down) {
  if (modalBlocker != nullptr) return true;
  const std::weak_ptr<void> token = lifeToken;
  const std::shared_ptr<Element> root = hostedRoot;
  NoteUserInput();
  const auto swallowed = [&] {
    if (down && Valid(token, root) && IsNavigationKey(event.key)) SetFocusVisible(true);
    return true;
  };
  const std::uint64_t focusBefore = routing.focusGeneration;
  if (!ValidateInputTargets() || !Valid(token, root)) return swallowed();
  const bool tab = down && event.key == 9 && (event.modifiers & kKeyModPrimary) == kKeyModNone;
  if (tab && routing.focusGeneration != focusBefore) return swallowed();

  const bool ctrlOrAlt = (event.modifiers & (kKeyModPrimary | kKeyModAlt)) != kKeyModNone;
  if (!down) {
    if (chordKey == event.key) chordKey = 0;
    bool handled = routing.KeyUp(event.key, event.modifiers);
    if (!Valid(token, root)) return true;
    if (!handled && keyFallback) {
      Element* focus = routing.FocusElement();
      if (!FocusedTextInputOwnsKey(focus, event)) {
        const auto fallback = keyFallback;
        handled = fallback(event, false);
        if (!Valid(token, root)) return true;
      }
    }
    return handled;
  }

  // A key pressed with Ctrl or Alt and still held after they were released
  // reaches no element as a plain key until it is released.
  if (chordKey != 0 && chordKey == event.key && !ctrlOrAlt) return true;
  if (!IsModifierKey(event.key) && ctrlOrAlt) chordKey = event.key;

  Element* focusAtStart = routing.FocusElement();
  const bool owns = FocusedTextInputOwnsKey(focusAtStart, event);
  bool handled = routing.KeyDown(event);
  if (!Valid(token, root)) return swallowed();
  if (!handled && !owns && keyFallback) {
    const auto fallback = keyFallback;
    handled = fallback(event, true);
    if (!Valid(token, root)) return swallowed();
  }
  if (IsNavigationKey(event.key)) SetFocusVisible(true);
  return handled;
}

bool NativeWindow::HostCharacter(wchar_t character, KeyMod modifiers) {
  if (modalBlocker != nullptr) return true;
  const std::weak_ptr<void> token = lifeToken;
  const std::shared_ptr<Element> root = hostedRoot;
  NoteUserInput();
  if (!ValidateInputTargets() || !Valid(token, root)) return true;
  const bool handled = routing.Char(character, modifiers);
  if (!Valid(token, root)) return true;
  return handled;
}

bool NativeWindow::FocusNext(bool backward) {
  if (inLayout) return false;
  const std::weak_ptr<void> token = lifeToken;
  const std::shared_ptr<Element> root = hostedRoot;
  if (!root || modalBlocker != nullptr) return false;
  const bool moved = routing.FocusNext(backward);
  if (!Valid(token, root)) return false;
  if (moved) SetFocusVisible(true);
  return moved;
}

}  // namespace zo::ui
