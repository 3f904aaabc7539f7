#pragma once
// An in-window drag-and-drop session, owned by the host (a window or a
// headless host), which feeds it pointer moves, the release and cancellation.
// The session finds the element under the pointer that accepts the payload,
// sends it enter, over, leave and drop events, and paints a ghost under the
// pointer.
//
// Every element callback may end or replace the session, remove elements or
// close the window. The running state is shared: a call holds it (and the
// elements it talks to) for its duration, and after each callback checks that
// the state is still the running one (`owner` set) and that the element is
// still in the tree, giving up quietly otherwise. An ended state stays
// readable by whoever holds it, with `owner` and its target cleared.
//
// UI thread only.

#include <cstdint>
#include <memory>

#include "zo/core/geometry.h"
#include "zo/ui/drag_payload.h"
#include "zo/ui/key_event.h"

namespace zo::ui {

class Element;
class Renderer;

// 0: nothing can be dropped; other values are the target's own.
using DropEffect = std::uint32_t;

class DragSession {
 public:
  struct State {
    DragSession* owner = nullptr;  // cleared when the session ends
    DragPayload payload;
    DragGhostPainter ghost;
    Element* target = nullptr;  // the current drop target, or null
    std::weak_ptr<Element> targetRef;
    Point lastPoint;
    DropEffect effect = 0;
  };

  DragSession() = default;
  // Ends a running session without telling any element.
  ~DragSession();
  DragSession(const DragSession&) = delete;
  DragSession& operator=(const DragSession&) = delete;

  // Ends a running session (its target is not told) and starts a new one at
  // `start`; `generation` grows by 1.
  void Begin(DragPayload payload, DragGhostPainter ghost, Point start);
  // Finds and updates the drop target under `point`; the new target's enter
  // comes before the old one's leave. The effect; 0 when idle.
  DropEffect Move(Element* root, Point point, KeyMod modifiers);
  // Moves to `point`, then offers the drop to the target, which then gets a
  // leave. Always ends the session. `endedByHandler` (may be null) tells that
  // an element handler ended or replaced the session meanwhile.
  bool Drop(Element* root, Point point, KeyMod modifiers, bool* endedByHandler);
  // Ends the session; the former target is told the drag left after the end.
  void Cancel(Element* root);
  // Ends the session without telling any element.
  void End();
  // Forgets the target without a leave when it died or left `root`'s tree.
  void Validate(const Element* root);
  void ValidateState(const Element* root, const std::shared_ptr<State>& runningState);
  // Makes `candidate` (may be null) the target of `runningState`; the old
  // target gets a leave.
  void SetTarget(Element* root, const std::shared_ptr<State>& runningState,
                 const std::shared_ptr<Element>& candidate);
  // Calls the ghost painter at the last point while a session runs.
  void PaintGhost(Renderer& renderer) const;

  bool Active() const;
  // The running payload, else an empty one.
  const DragPayload& Payload() const;
  Point LastPoint() const;
  DropEffect LastEffect() const;
  // The current target; null when idle or when the target died.
  Element* Target() const;

  std::shared_ptr<State> state;  // the running state; empty when idle
  Point lastPoint;               // of the most recent session once it ended
  std::uint64_t generation = 0;  // grows with every Begin

 private:
  struct Found {
    std::shared_ptr<Element> element;
    DropEffect effect = 0;
  };
  bool Running(const std::shared_ptr<State>& s) const { return s && s->owner == this; }
  Found FindTarget(Element* root, const std::shared_ptr<State>& runningState, Point point, KeyMod modifiers);
};

}  // namespace zo::ui
