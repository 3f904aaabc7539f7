#include "zo/ui/dock_layout_ref.h"

#include <vector>

#include "zo/ui/dock_layout.h"

namespace zo::ui::dock {

DockNodeRef::DockNodeRef(DockNode* node) : node_(node), serial_(node != nullptr ? node->Serial() : 0) {}

DockNode* DockNodeRef::Resolve(DockNode* root) const {
  if (node_ == nullptr || root == nullptr) return nullptr;
  // Only nodes reached from the live root are dereferenced; the stored address
  // is merely compared with them.
  std::vector<DockNode*> pending{root};
  while (!pending.empty()) {
    DockNode* node = pending.back();
    pending.pop_back();
    if (node == node_) return node->Serial() == serial_ ? node : nullptr;
    if (node->second) pending.push_back(node->second.get());
    if (node->first) pending.push_back(node->first.get());
  }
  return nullptr;
}

}  // namespace zo::ui::dock
