// Synthetic pointer input of the headless host: moves with hover, presses and
// releases with capture, bubbling and focus, context-menu requests, gesture
// cancellation, and wheel and pinch. Routed the way a window routes real
// input; every call into element code is followed by the checkpoint test.

#include <memory>
#include <utility>

#include "zo/ui/accessibility_scope.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/headless_host_checkpoint.h"

namespace zo::ui {

using detail::InputCheckpoint;
using detail::Lock;
using detail::PointerEventFor;

Element* HeadlessHost::HitTest(Point point) { return root ? root->HitTest(point) : nullptr; }

bool HeadlessHost::PointerMove(Point point, KeyMod mods) {
  ++inputGeneration;
  const InputCheckpoint checkpoint(*this);
  Element* const tree = checkpoint.Root();
  if (tree == nullptr) return false;
  pointer = point;
  pointerModifiers = mods;
  hasPointer = true;
  if (!DiscardDetachedInputTargets() || checkpoint.Interrupted()) return false;
  if (dragSession.Active()) {
    dragSession.Validate(tree);
    dragSession.Move(tree, point, mods);
    return true;
  }

  // Held before the hit test, whose overrides may change the tree.
  const std::shared_ptr<Element> previous = Lock(hovered);
  const std::shared_ptr<Element> target = captured != nullptr ? Lock(captured) : Lock(tree->HitTest(point));
  if (checkpoint.Interrupted()) return false;
  Element* const t = target.get();
  const auto unhover = [&] {
    if (hovered == t) hovered = nullptr;
    t->SetHovered(false);
  };

  if (t != hovered) {
    if (hovered != nullptr) {
      hovered = nullptr;
      if (previous) {
        previous->SetHovered(false);
        if (checkpoint.Interrupted()) return false;
        if (IsInAccessibleInputScope(tree, previous.get())) {
          previous->OnPointerLeave(PointerEventFor(*previous, point, kPointerButtonNone, mods));
          if (checkpoint.Interrupted()) return false;
        }
      }
    }
    if (t == nullptr) return false;
    if (!CanInteractAccessibly(tree, t)) return false;
    hovered = t;
    t->SetHovered(true);
    if (checkpoint.Interrupted()) return false;
    if (!CanInteractAccessibly(tree, t)) {
      unhover();
      return false;
    }
    t->OnPointerEnter(PointerEventFor(*t, point, kPointerButtonNone, mods));
    if (checkpoint.Interrupted()) return false;
    if (!CanInteractAccessibly(tree, t)) {
      unhover();
      return false;
    }
  }
  if (t == nullptr || !CanInteractAccessibly(tree, t)) return false;
  // Moves are not bubbled.
  return t->OnPointerMove(PointerEventFor(*t, point, kPointerButtonNone, mods));
}

bool HeadlessHost::PointerDown(Point point, PointerButton button, KeyMod mods) {
  ++inputGeneration;
  const InputCheckpoint checkpoint(*this);
  Element* const tree = checkpoint.Root();
  if (tree == nullptr) return false;
  pointer = point;
  pointerModifiers = mods;
  hasPointer = true;
  if (!DiscardDetachedInputTargets() || checkpoint.Interrupted()) return false;

  std::shared_ptr<Element> target = captured != nullptr ? Lock(captured) : Lock(tree->HitTest(point));
  if (checkpoint.Interrupted()) return false;
  const Element* const focusBefore = focused;
  pressPoint = point;
  bool result = false;
  for (;;) {
    if (!target || !CanInteractAccessibly(tree, target.get())) break;
    const std::shared_ptr<Element> parent = Lock(target->parent);
    // A button still held on the element (a press whose release went
    // elsewhere) gives it the capture before it sees this press.
    if (captured == nullptr && target->pressed) {
      captured = target.get();
      capturedButton = button;
    }
    const bool handled = target->OnPointerDown(PointerEventFor(*target, point, button, mods));
    if (checkpoint.Interrupted()) {
      result = handled;
      break;
    }
    if (CanInteractAccessibly(tree, target.get()) && target->parent == parent.get()) {
      if (!handled) {
        target = parent;  // bubbles
        continue;
      }
      if (captured == nullptr) {
        captured = target.get();
        capturedButton = button;
      }
      // A press that moved focus itself keeps that focus.
      if (button == kPointerButtonLeft && focused == focusBefore) {
        for (Element* e = target.get(); e != nullptr; e = e->parent) {
          if (e->focusable) {
            SetFocus(e);
            break;
          }
        }
      }
      result = true;
      break;
    }
    // The element can no longer interact, or was moved elsewhere.
    if (captured == target.get()) {
      captured = nullptr;
      capturedButton = kPointerButtonNone;
    }
    result = handled;
    break;
  }
  if (!checkpoint.HostGone()) pressPoint.reset();
  return result;
}

bool HeadlessHost::PointerUp(Point point, PointerButton button, KeyMod mods) {
  ++inputGeneration;
  const InputCheckpoint checkpoint(*this);
  Element* const tree = checkpoint.Root();
  if (tree == nullptr) return false;
  pointer = point;
  pointerModifiers = mods;
  hasPointer = true;
  if (!DiscardDetachedInputTargets() || checkpoint.Interrupted()) return false;

  if (button == kPointerButtonLeft && dragSession.Active()) {
    dragSession.Validate(tree);
    bool endedByHandler = false;
    const bool dropped = dragSession.Drop(tree, point, mods, &endedByHandler);
    // A drop handler that ended or replaced the session owns the capture.
    if (!checkpoint.HostGone() && !endedByHandler) {
      captured = nullptr;
      capturedButton = kPointerButtonNone;
    }
    return dropped;
  }

  std::shared_ptr<Element> target;
  if (captured != nullptr && (capturedButton == kPointerButtonNone || capturedButton == button)) {
    target = Lock(captured);
    captured = nullptr;
    capturedButton = kPointerButtonNone;
  } else {
    // A capture for another button is kept.
    target = Lock(tree->HitTest(point));
    if (checkpoint.Interrupted()) return false;
  }
  if (!target) {
    if (button == kPointerButtonRight) return DispatchContextMenu(point, inputGeneration);
    return false;
  }
  // Releases are not bubbled.
  bool result = target->OnPointerUp(PointerEventFor(*target, point, button, mods));
  if (!checkpoint.Interrupted() && button == kPointerButtonRight &&
      CanInteractAccessibly(tree, target.get())) {
    const bool menu = DispatchContextMenu(point, inputGeneration);
    result = result || menu;
  }
  return result;
}

bool HeadlessHost::DispatchContextMenu(Point point, std::uint64_t expectedInputGeneration) {
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> tree = root;
  const std::uint64_t drag = dragSession.generation;
  if (!tree) return false;
  std::shared_ptr<Element> target = Lock(tree->HitTest(point));
  for (;;) {
    if (!target || !CanInteractAccessibly(tree.get(), target.get())) return false;
    const std::shared_ptr<Element> parent = Lock(target->parent);
    if (target->DispatchContextMenu(Element::ContextMenuRequest{point, false})) return true;
    if (token.expired()) return false;
    const bool current = root == tree && inputGeneration == expectedInputGeneration &&
                         dragSession.generation == drag && target->parent == parent.get() &&
                         CanInteractAccessibly(tree.get(), target.get());
    if (!current) return false;
    target = parent;
  }
}

bool HeadlessHost::ContextMenu(Point point) {
  ++inputGeneration;
  return DispatchContextMenu(point, inputGeneration);
}

bool HeadlessHost::CancelPointerGesture() {
  ++inputGeneration;
  if (!DiscardDetachedInputTargets()) return false;
  if (captured == nullptr) return false;
  const std::shared_ptr<Element> held = Lock(captured);
  captured = nullptr;
  capturedButton = kPointerButtonNone;
  return held && held->OnPointerCancel(PointerEvent{});
}

bool HeadlessHost::DispatchWheel(PointerEvent event) {
  ++inputGeneration;
  const InputCheckpoint checkpoint(*this);
  Element* const tree = checkpoint.Root();
  if (tree == nullptr) return false;
  std::shared_ptr<Element> target = Lock(tree->HitTest(event.position));
  if (!target) return false;
  // The first target's local position travels up unchanged.
  event.local = target->ToLocal(event.position);
  for (;;) {
    if (!target || !CanInteractAccessibly(tree, target.get())) return false;
    const std::shared_ptr<Element> parent = Lock(target->parent);
    const bool handled = target->OnPointerWheel(event);
    if (handled || checkpoint.HostGone()) return handled;
    if (checkpoint.Interrupted() || target->parent != parent.get() ||
        !CanInteractAccessibly(tree, target.get())) {
      return false;
    }
    target = parent;
  }
}

namespace {

PointerEvent WheelEvent(Point point, KeyMod mods) {
  PointerEvent event;
  event.position = point;
  event.modifiers = mods;
  return event;
}

// The step a horizontal precise scroll also reports, in wheel notches.
constexpr float kPrecisePerWheelStep = 53.0f;

}  // namespace

bool HeadlessHost::Wheel(Point point, float delta, KeyMod mods) {
  PointerEvent event = WheelEvent(point, mods);
  event.wheelY = delta;
  return DispatchWheel(event);
}

bool HeadlessHost::WheelHorizontal(Point point, float delta, KeyMod mods) {
  PointerEvent event = WheelEvent(point, mods);
  event.wheelX = delta;
  return DispatchWheel(event);
}

bool HeadlessHost::WheelPrecise(Point point, float delta, KeyMod mods) {
  PointerEvent event = WheelEvent(point, mods);
  event.precise = true;
  event.preciseY = delta;
  return DispatchWheel(event);
}

bool HeadlessHost::WheelPrecise2D(Point point, float dx, float dy, KeyMod mods) {
  PointerEvent event = WheelEvent(point, mods);
  event.precise = true;
  event.preciseX = dx;
  event.preciseY = dy;
  return DispatchWheel(event);
}

bool HeadlessHost::WheelHorizontalPrecise(Point point, float delta, KeyMod mods) {
  PointerEvent event = WheelEvent(point, mods);
  event.precise = true;
  event.preciseX = delta;
  event.wheelX = delta / kPrecisePerWheelStep;
  return DispatchWheel(event);
}

bool HeadlessHost::Pinch(Point point, float scale, KeyMod mods) {
  PointerEvent event = WheelEvent(point, mods);
  event.pinch = true;
  event.pinchScale = scale;
  event.pinchCenter = point;
  return DispatchWheel(event);
}

}  // namespace zo::ui
