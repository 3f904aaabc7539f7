#pragma once
// A non-owning reference to a node of a dock layout tree that notices when the
// node is gone. Edits of the tree destroy and collapse nodes, and a later node
// may take a freed node's address; a reference resolves only while a node
// with the same address and serial number is still part of the tree it is
// resolved against, and the stored address is never followed before that.
//
// UI thread only.

#include <cstdint>

namespace zo::ui::dock {

class DockNode;

class DockNodeRef {
 public:
  DockNodeRef() = default;
  // Refers to `node` (null gives an empty reference).
  explicit DockNodeRef(DockNode* node);

  // The node when it is `root` or part of its subtree; null otherwise.
  DockNode* Resolve(DockNode* root) const;
  bool IsSet() const { return node_ != nullptr; }
  void Reset() { *this = DockNodeRef(); }

 private:
  const DockNode* node_ = nullptr;  // compared, never followed
  std::uint64_t serial_ = 0;
};

}  // namespace zo::ui::dock
