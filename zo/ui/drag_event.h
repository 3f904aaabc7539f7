#pragma once
// A drag-and-drop event as the drag session hands it to a drop target.

#include "zo/core/geometry.h"
#include "zo/ui/key_event.h"

namespace zo::ui {

struct DragPayload;

struct DragEvent {
  Point position;                        // window coordinates
  const DragPayload* payload = nullptr;  // the session's payload; owned by the session
  KeyMod modifiers = kKeyModNone;
};

}  // namespace zo::ui
