// Whole pointer gestures of the headless host: clicks, double and triple
// clicks and a pressed drag, made of the single pointer operations. A
// sequence stops, and reports it through `interrupted`, when a handler
// destroyed the host, replaced the root or dispatched input of its own.

#include <algorithm>
#include <memory>

#include "zo/ui/accessibility_scope.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/headless_host_checkpoint.h"

namespace zo::ui {
namespace {

using detail::Lock;
using detail::PointerEventFor;

// The host's life, root generation and input generation before a step of a
// sequence.
class SequenceMark {
 public:
  explicit SequenceMark(const HeadlessHost& host)
      : host_(host), token_(host.lifetime), root_(host.rootGeneration), input_(host.inputGeneration) {}

  // True unless the host lives, keeps its root and exactly `steps` input
  // dispatches ran since the mark.
  bool Broken(std::uint64_t steps) const {
    return token_.expired() || host_.rootGeneration != root_ || host_.inputGeneration != input_ + steps;
  }
  bool HostGone() const { return token_.expired(); }

 private:
  const HeadlessHost& host_;
  std::weak_ptr<void> token_;
  std::uint64_t root_;
  std::uint64_t input_;
};

}  // namespace

bool HeadlessHost::ClickSequence(Point point, PointerButton button, KeyMod mods, bool& interrupted) {
  interrupted = false;
  const SequenceMark mark(*this);
  PointerMove(point, mods);
  if (mark.Broken(1)) {
    interrupted = true;
    return false;
  }
  const bool down = PointerDown(point, button, mods);
  if (mark.Broken(2)) {
    interrupted = true;
    return down;
  }
  const bool up = PointerUp(point, button, mods);
  if (mark.Broken(3)) interrupted = true;
  return down || up;
}

bool HeadlessHost::Click(Point point, KeyMod mods) {
  bool interrupted = false;
  return ClickSequence(point, kPointerButtonLeft, mods, interrupted);
}

bool HeadlessHost::DoubleClickPressSequence(Point point, PointerButton button, KeyMod mods,
                                            bool& interrupted) {
  ClickSequence(point, button, mods, interrupted);
  if (interrupted) return false;
  const std::shared_ptr<Element> tree = root;
  if (!tree) return false;
  const SequenceMark mark(*this);
  const std::shared_ptr<Element> element = Lock(tree->HitTest(point));
  if (!element || !CanInteractAccessibly(tree.get(), element.get())) return false;
  // The double click stands for the second press; no pointer-down is sent.
  PointerEvent event = PointerEventFor(*element, point, button, mods);
  event.clickCount = 2;
  const bool handled = element->OnDoubleClick(event);
  if (mark.Broken(0)) {
    interrupted = true;
    return handled;
  }
  interrupted = !CanInteractAccessibly(tree.get(), element.get());
  if (!interrupted && handled) {
    // The second press is held.
    captured = element.get();
    capturedButton = button;
  }
  return handled;
}

bool HeadlessHost::DoubleClickSequence(Point point, PointerButton button, KeyMod mods, bool& interrupted) {
  const bool pressed = DoubleClickPressSequence(point, button, mods, interrupted);
  if (!interrupted && pressed) {
    const SequenceMark mark(*this);
    PointerUp(point, button, mods);
    if (mark.Broken(1)) interrupted = true;
  }
  return pressed;
}

bool HeadlessHost::DoubleClick(Point point, KeyMod mods) {
  return DoubleClick(point, kPointerButtonLeft, mods);
}

bool HeadlessHost::DoubleClick(Point point, PointerButton button, KeyMod mods) {
  bool interrupted = false;
  return DoubleClickSequence(point, button, mods, interrupted);
}

bool HeadlessHost::DoubleClickPress(Point point, KeyMod mods) {
  return DoubleClickPress(point, kPointerButtonLeft, mods);
}

bool HeadlessHost::DoubleClickPress(Point point, PointerButton button, KeyMod mods) {
  bool interrupted = false;
  return DoubleClickPressSequence(point, button, mods, interrupted);
}

bool HeadlessHost::TripleClick(Point point, KeyMod mods) {
  bool interrupted = false;
  if (!DoubleClickSequence(point, kPointerButtonLeft, mods, interrupted) || interrupted) return false;
  ClickSequence(point, kPointerButtonLeft, mods, interrupted);
  if (interrupted) return false;
  const std::shared_ptr<Element> tree = root;
  if (!tree) return false;
  const std::shared_ptr<Element> element = Lock(tree->HitTest(point));
  if (!element || !CanInteractAccessibly(tree.get(), element.get())) return false;
  PointerEvent event = PointerEventFor(*element, point, kPointerButtonLeft, mods);
  event.clickCount = 3;
  return element->OnDoubleClick(event);
}

bool HeadlessHost::Drag(Point from, Point to, int steps, KeyMod mods) {
  // The steps are not checked for interruption, except that a destroyed host
  // ends the gesture.
  const std::weak_ptr<void> token = lifetime;
  PointerMove(from, mods);
  if (token.expired()) return false;
  const bool pressed = PointerDown(from, kPointerButtonLeft, mods);
  if (token.expired()) return pressed;
  if (!pressed) {
    PointerUp(from, kPointerButtonLeft, mods);
    return false;
  }
  const int n = std::max(steps, 1);
  for (int k = 1; k <= n; ++k) {
    const float f = static_cast<float>(k) / static_cast<float>(n);
    PointerMove(Point{(to.x - from.x) * f + from.x, (to.y - from.y) * f + from.y}, mods);
    if (token.expired()) return pressed;
  }
  PointerUp(to, kPointerButtonLeft, mods);
  return pressed;
}

}  // namespace zo::ui
