#pragma once
// What one input dispatch of the headless host depends on: the host's life,
// its root (held, which keeps the tree alive for the dispatch) and the input
// and drag generations. Recorded before the first call into element code and
// checked after every one; a dispatch that finds it broken stops.
//
// Internal to the headless host's input files. UI thread only.

#include <cstdint>
#include <memory>

#include "zo/core/geometry.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/pointer_event.h"

namespace zo::ui::detail {

class InputCheckpoint {
 public:
  explicit InputCheckpoint(HeadlessHost& host)
      : host_(host),
        token_(host.lifetime),
        root_(host.root),
        input_(host.inputGeneration),
        drag_(host.dragSession.generation) {}

  // The host was destroyed: `host_` must not be touched any more.
  bool HostGone() const { return token_.expired(); }
  // Destroyed, re-rooted, or another dispatch or drag started meanwhile. The
  // token is read first, so a destroyed host is never followed.
  bool Interrupted() const {
    return token_.expired() || host_.root != root_ || host_.inputGeneration != input_ ||
           host_.dragSession.generation != drag_;
  }
  // The root at the start of the dispatch.
  Element* Root() const { return root_.get(); }

 private:
  HeadlessHost& host_;
  std::weak_ptr<void> token_;
  std::shared_ptr<Element> root_;
  std::uint64_t input_;
  std::uint64_t drag_;
};

// Keeps an element alive for a call into its code; null for null or for an
// element that is already being destroyed.
inline std::shared_ptr<Element> Lock(Element* element) {
  return element != nullptr ? element->weak_from_this().lock() : nullptr;
}

// A pointer event for `element` at `window` (window coordinates).
inline PointerEvent PointerEventFor(const Element& element, Point window, PointerButton button, KeyMod mods) {
  PointerEvent event;
  event.local = element.ToLocal(window);
  event.position = window;
  event.button = button;
  event.modifiers = mods;
  return event;
}

}  // namespace zo::ui::detail
