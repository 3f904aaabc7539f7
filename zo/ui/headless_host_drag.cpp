// Drag and drop in the headless host: starting, moving, dropping and
// cancelling the host's in-tree drag session. Drag handlers may end or
// replace the session, change the tree or destroy the host; each step checks
// the host's life, its root and the drag generation before the next.

#include <memory>
#include <utility>

#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"

namespace zo::ui {

bool HeadlessHost::TryBeginDrag(DragPayload payload, DragGhostPainter ghost) {
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> rootBefore = root;
  const std::uint64_t dragGeneration = dragSession.generation;
  if (dragSession.Active()) dragSession.Cancel(rootBefore.get());
  if (token.expired() || root != rootBefore || dragSession.generation != dragGeneration) return false;
  payload.inProgram = true;
  dragSession.Begin(std::move(payload), std::move(ghost), pointer);
  return true;
}

void HeadlessHost::BeginDrag(DragPayload payload, DragGhostPainter ghost) {
  TryBeginDrag(std::move(payload), std::move(ghost));
}

DropEffect HeadlessHost::DragTo(Point point, KeyMod mods) {
  const std::shared_ptr<Element> tree = root;
  return dragSession.Move(tree.get(), point, mods);
}

bool HeadlessHost::DropAt(Point point, KeyMod mods) {
  const std::shared_ptr<Element> tree = root;
  return dragSession.Drop(tree.get(), point, mods, nullptr);
}

void HeadlessHost::CancelDrag() {
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> tree = root;
  const std::uint64_t dragGeneration = dragSession.generation;
  dragSession.Cancel(tree.get());
  if (token.expired() || root != tree || dragSession.generation != dragGeneration) return;
  captured = nullptr;
  capturedButton = kPointerButtonNone;
}

bool HeadlessHost::DragAndDrop(DragPayload payload, Point from, Point to, KeyMod mods) {
  if (!TryBeginDrag(std::move(payload), DragGhostPainter{})) return false;
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> tree = root;
  const std::uint64_t dragGeneration = dragSession.generation;
  const auto current = [&] {
    return !token.expired() && root == tree && dragSession.generation == dragGeneration &&
           dragSession.Active();
  };
  dragSession.Move(tree.get(), from, mods);
  if (!current()) return false;
  dragSession.Move(tree.get(), to, mods);
  if (!current()) return false;
  return DropAt(to, mods);
}

}  // namespace zo::ui
