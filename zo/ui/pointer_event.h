#pragma once
// Pointer events as hosts hand them to elements: presses, moves, wheel and
// pinch. Positions are in window coordinates; `local` is refilled by the
// dispatcher for each receiving element.

#include <cstdint>

#include "zo/core/geometry.h"
#include "zo/ui/key_event.h"

namespace zo::ui {

enum PointerButton : std::int32_t {
  kPointerButtonNone = 0,
  kPointerButtonLeft = 1,
  kPointerButtonRight = 2,
  kPointerButtonMiddle = 3,
};

struct PointerEvent {
  Point local;                                // position in the receiving element's coordinates
  Point position;                             // position in window coordinates
  PointerButton button = kPointerButtonNone;  // the button that changed; none for moves and wheel
  KeyMod modifiers = kKeyModNone;
  float wheelY = 0;  // wheel steps
  float wheelX = 0;
  bool precise = false;  // the deltas come from a trackpad
  float preciseY = 0;    // raw precise scroll deltas
  float preciseX = 0;
  bool pinch = false;
  float pinchScale = 1;  // 1 + magnification, at least 0.01; 1 when no pinch
  Point pinchCenter;     // window coordinates
  std::int32_t clickCount = 1;
};

}  // namespace zo::ui
