#include "zo/ui/drag_session.h"

#include <utility>

#include "zo/ui/drag_event.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/window.h"

namespace zo::ui {
namespace {

bool InTree(const Element* root, const Element* element) {
  if (root == nullptr) return false;
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (e == root) return true;
  }
  return false;
}

std::shared_ptr<Element> Hold(Element* element) {
  return element != nullptr ? element->weak_from_this().lock() : nullptr;
}

}  // namespace

DragSession::~DragSession() { End(); }

void DragSession::Begin(DragPayload payload, DragGhostPainter ghost, Point start) {
  End();
  auto next = std::make_shared<State>();
  next->owner = this;
  next->payload = std::move(payload);
  next->ghost = std::move(ghost);
  next->lastPoint = start;
  ++generation;
  state = std::move(next);
}

void DragSession::ValidateState(const Element* root, const std::shared_ptr<State>& s) {
  if (!s || s->target == nullptr) return;
  const std::shared_ptr<Element> target = s->targetRef.lock();
  if (!target || !InTree(root, target.get())) {
    s->target = nullptr;
    s->targetRef.reset();
    s->effect = 0;
  }
}

void DragSession::Validate(const Element* root) { ValidateState(root, state); }

DragSession::Found DragSession::FindTarget(Element* root, const std::shared_ptr<State>& s, Point point,
                                           KeyMod modifiers) {
  if (root == nullptr || !Running(s)) return {};
  DragEvent event;
  event.position = point;
  event.payload = &s->payload;  // `s` keeps the payload alive for the whole search
  event.modifiers = modifiers;

  std::shared_ptr<Element> candidate = Hold(root->HitTest(point));
  // The hit test is an override too.
  if (!Running(s)) return {};
  while (candidate) {
    if (!InTree(root, candidate.get())) return {};
    auto stillValid = [&] { return Running(s) && InTree(root, candidate.get()); };
    if (s->target == candidate.get() && s->targetRef.lock() == candidate) {
      const DropEffect effect = static_cast<DropEffect>(candidate->OnDragOver(event));
      if (!stillValid()) return {};
      return {candidate, effect};
    }
    const bool accepts = candidate->OnDragEnter(event);
    if (!stillValid()) return {};
    const DropEffect effect = static_cast<DropEffect>(candidate->OnDragOver(event));
    if (!stillValid()) return {};
    if (effect != 0 || accepts) return {candidate, effect};
    candidate->OnDragLeave();
    if (!stillValid()) return {};
    candidate = Hold(candidate->parent);
  }
  return {};
}

void DragSession::SetTarget(Element* root, const std::shared_ptr<State>& s,
                            const std::shared_ptr<Element>& candidate) {
  if (!s) return;
  ValidateState(root, s);
  if (s->target == candidate.get()) return;
  const std::shared_ptr<Element> old = s->targetRef.lock();
  s->target = nullptr;
  s->targetRef.reset();
  s->effect = 0;
  if (old) old->OnDragLeave();
  if (Running(s) && candidate && InTree(root, candidate.get())) {
    s->target = candidate.get();
    s->targetRef = candidate;
  }
}

DropEffect DragSession::Move(Element* root, Point point, KeyMod modifiers) {
  if (!Active()) return 0;
  const std::shared_ptr<State> s = state;
  const std::shared_ptr<Element> rootHold = Hold(root);
  ValidateState(root, s);
  s->lastPoint = point;
  const Found found = FindTarget(root, s, point, modifiers);
  if (!Running(s)) return 0;
  SetTarget(root, s, found.element);
  if (!Running(s)) return 0;
  s->effect = found.element && s->target == found.element.get() ? found.effect : 0;
  return s->effect;
}

bool DragSession::Drop(Element* root, Point point, KeyMod modifiers, bool* endedByHandler) {
  if (endedByHandler != nullptr) *endedByHandler = false;
  if (!Active()) return false;
  const std::shared_ptr<State> s = state;
  const std::shared_ptr<Element> rootHold = Hold(root);
  auto endedMeanwhile = [&] {
    if (endedByHandler != nullptr) *endedByHandler = true;
    return false;
  };
  ValidateState(root, s);
  s->lastPoint = point;
  const Found found = FindTarget(root, s, point, modifiers);
  if (!Running(s)) return endedMeanwhile();
  SetTarget(root, s, found.element);
  if (!Running(s)) return endedMeanwhile();

  const std::shared_ptr<Element> target = s->target != nullptr ? s->targetRef.lock() : nullptr;
  if (!target) {
    End();
    return false;
  }
  DragEvent event;
  event.position = point;
  event.payload = &s->payload;
  event.modifiers = modifiers;
  const bool accepted = target->OnDrop(event);
  if (Running(s)) {
    const bool sameTarget = s->target == target.get();
    s->target = nullptr;
    s->targetRef.reset();
    s->effect = 0;
    if (sameTarget) target->OnDragLeave();
  }
  if (Running(s)) {
    End();
  } else if (endedByHandler != nullptr) {
    *endedByHandler = true;
  }
  return accepted;
}

void DragSession::Cancel(Element* root) {
  Validate(root);
  if (!state) return;
  const std::shared_ptr<Element> former = state->target != nullptr ? state->targetRef.lock() : nullptr;
  End();
  if (former) former->OnDragLeave();
}

void DragSession::End() {
  if (!state) return;
  const std::shared_ptr<State> s = std::move(state);
  state.reset();
  lastPoint = s->lastPoint;
  s->owner = nullptr;
  s->target = nullptr;
  s->targetRef.reset();
  s->effect = 0;
}

void DragSession::PaintGhost(Renderer& renderer) const {
  if (!Active() || !state->ghost) return;
  const std::shared_ptr<State> s = state;
  s->ghost(renderer, s->lastPoint);
}

bool DragSession::Active() const { return Running(state); }

const DragPayload& DragSession::Payload() const {
  static const DragPayload kEmpty;
  return state ? state->payload : kEmpty;
}

Point DragSession::LastPoint() const { return state ? state->lastPoint : lastPoint; }

DropEffect DragSession::LastEffect() const { return state ? state->effect : 0; }

Element* DragSession::Target() const {
  // Never a pointer to a target that died since the last validation.
  return state && !state->targetRef.expired() ? state->target : nullptr;
}

bool Element::BeginHostDrag(DragPayload payload, std::function<void(Renderer&, Point)> ghost) {
  if (payload.Empty()) return false;
  if (hostWindow != nullptr) {
    hostWindow->BeginDrag(std::move(payload), std::move(ghost));
    return true;
  }
  if (HeadlessHost* host = HostHeadlessHost()) {
    host->BeginDrag(std::move(payload), std::move(ghost));
    return true;
  }
  return false;
}

}  // namespace zo::ui
