#include "zo/ui/dock_layout_ref.h"

#include "zo/ui/dock_layout.h"

namespace zo::ui::dock {
namespace {

// Only nodes reached from the live root are dereferenced; the stored address
// is merely compared with them. No allocation: hover tracking resolves on
// every pointer move.
DockNode* Find(DockNode* node, const DockNode* wanted) {
  if (node == nullptr) return nullptr;
  if (node == wanted) return node;
  if (DockNode* found = Find(node->first.get(), wanted)) return found;
  return Find(node->second.get(), wanted);
}

}  // namespace

DockNodeRef::DockNodeRef(DockNode* node) : node_(node), serial_(node != nullptr ? node->Serial() : 0) {}

DockNode* DockNodeRef::Resolve(DockNode* root) const {
  if (node_ == nullptr) return nullptr;
  DockNode* found = Find(root, node_);
  return found != nullptr && found->Serial() == serial_ ? found : nullptr;
}

}  // namespace zo::ui::dock
