// Tree structure of elements: adding and removing children, finding elements,
// and carrying the host window through a subtree.

#include <algorithm>
#include <limits>
#include <utility>

#include "zo/ui/element.h"
#include "zo/ui/window.h"

namespace zo::ui {
namespace {

bool IsSelfOrAncestor(const Element* element, const Element* candidate) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (e == candidate) return true;
  }
  return false;
}

}  // namespace

void Element::AddChild(std::shared_ptr<Element> child) {
  AttachChild(std::numeric_limits<std::size_t>::max(), std::move(child));
}

void Element::InsertChild(std::size_t index, std::shared_ptr<Element> child) {
  AttachChild(index, std::move(child));
}

void Element::AttachChild(std::size_t index, std::shared_ptr<Element> child) {
  // An ancestor (or the element itself) as a child would close a cycle that no
  // walk of the tree ends on.
  if (!child || IsSelfOrAncestor(this, child.get())) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  if (child->parent != nullptr) {
    child->parent->RemoveChild(child.get());
    // Host-window handlers run by the removal may have placed the child (or
    // this element) elsewhere already; that newer placement stands.
    if (child->parent != nullptr || IsSelfOrAncestor(this, child.get())) return;
  }
  child->parent = this;
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(std::min(index, children.size())), child);
  // The child is in place before its handlers run, so they see a consistent
  // tree.
  child->SetHostWindow(hostWindow);
  InvalidateFrom(kDirtyAll, this);
}

void Element::RemoveChild(Element* child) {
  if (child == nullptr) return;
  auto it = std::find_if(children.begin(), children.end(),
                         [child](const std::shared_ptr<Element>& c) { return c.get() == child; });
  if (it == children.end()) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  std::shared_ptr<Element> removed = *it;
  if (hostWindow != nullptr) removed->ForgetSubtreeFromHost(hostWindow);
  ++removed->detachCount;
  removed->parent = nullptr;
  children.erase(it);
  // Taken out of `children` before the handlers of the detach run, so they
  // see it gone and may re-add it anywhere.
  removed->SetHostWindow(nullptr);
  removed.reset();
  InvalidateFrom(kDirtyAll, this);
}

void Element::ClearChildren() {
  const std::shared_ptr<Element> self = weak_from_this().lock();
  std::vector<std::shared_ptr<Element>> removed = std::move(children);
  children.clear();
  for (const std::shared_ptr<Element>& child : removed) {
    if (!child) continue;
    if (hostWindow != nullptr) child->ForgetSubtreeFromHost(hostWindow);
    ++child->detachCount;
    child->parent = nullptr;
  }
  for (const std::shared_ptr<Element>& child : removed) {
    // A handler of an earlier child may have re-added this one elsewhere, and
    // that placement set its window already.
    if (child && child->parent == nullptr) child->SetHostWindow(nullptr);
  }
  removed.clear();
  InvalidateFrom(kDirtyAll, this);
}

Element* Element::RootElement() {
  Element* e = this;
  while (e->parent != nullptr) e = e->parent;
  return e;
}

const Element* Element::RootElement() const {
  const Element* e = this;
  while (e->parent != nullptr) e = e->parent;
  return e;
}

std::shared_ptr<Element> Element::FindByName(std::wstring_view wanted) {
  if (name == wanted) return weak_from_this().lock();
  for (const std::shared_ptr<Element>& child : children) {
    if (!child) continue;
    if (std::shared_ptr<Element> found = child->FindByName(wanted)) return found;
  }
  return nullptr;
}

bool Element::TreeContains(const Element* other) const {
  if (other == nullptr) return false;
  std::vector<const Element*> pending{RootElement()};
  while (!pending.empty()) {
    const Element* e = pending.back();
    pending.pop_back();
    if (e == other) return true;
    for (const std::shared_ptr<Element>& child : e->children) {
      if (child) pending.push_back(child.get());
    }
  }
  return false;
}

void Element::SetHostWindow(Window* window) {
  if (window == hostWindow) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  Window* previous = hostWindow;
  hostWindow = window;
  // Handlers of the children may add, remove or move children, or move this
  // subtree to another window; a copy keeps the walk valid, and a child that
  // left meanwhile got its window from whoever took it.
  const std::vector<std::shared_ptr<Element>> snapshot = children;
  for (const std::shared_ptr<Element>& child : snapshot) {
    if (!child || child->parent != this) continue;
    child->SetHostWindow(window);
    // A nested call moved this subtree on; it tells everyone itself.
    if (hostWindow != window) return;
  }
  OnHostWindowChanged(previous);
}

void Element::ForgetSubtreeFromHost(Window* window) {
  if (window == nullptr) return;
  std::vector<const Element*> pending{this};
  while (!pending.empty()) {
    const Element* e = pending.back();
    pending.pop_back();
    window->ForgetElement(e);
    // Pushed in reverse so the walk is pre-order in child order.
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) {
      if (*it) pending.push_back(it->get());
    }
  }
}

}  // namespace zo::ui
