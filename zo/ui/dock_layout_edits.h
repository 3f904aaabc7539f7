#pragma once
// Edits of a dock layout tree made through its owning root slot: insert a
// panel at a zone of a target node, move a panel, remove a panel (collapsing
// emptied nodes), activate a tab, and the slot and parent look-ups.
//
// Removal and moves destroy or collapse nodes: a raw DockNode* into the tree
// may dangle after them. Holders of node pointers across edits keep a
// DockNodeRef (zo/ui/dock_layout_ref.h) instead.
//
// UI thread only.

#include <memory>
#include <string_view>

#include "zo/ui/dock_layout.h"

namespace zo::ui::dock::tree {

// The owning pointer that holds `node` (the root or a split's `first` or
// `second`); null when the root is empty or `node` is not in the tree.
std::unique_ptr<DockNode>* SlotOf(std::unique_ptr<DockNode>& root, const DockNode* node);
// The split whose child is `node`; null when `node` is the root or absent.
DockNode* ParentOf(DockNode* root, const DockNode* node);
// Removes the first occurrence of `id` in tree order, passing the activation
// to the left neighbour and replacing emptied groups and one-child splits.
bool Remove(std::unique_ptr<DockNode>& root, std::wstring_view id);
// Inserts `id` at `zone` of `target` (null: the whole tree). Does not check
// whether the id is already in the tree.
bool Insert(std::unique_ptr<DockNode>& root, std::wstring_view id, DockNode* target, DockZone zone);
// Makes `id` the active tab of its group and asks for it to be revealed.
bool Activate(DockNode* root, std::wstring_view id);
// Moves `id` to `zone` of `target` (null: the whole tree). `target` is not
// used once the panel has been removed; a split given as target stands for
// the group of its first other panel. True when the tree changed or the tab
// was activated.
bool Move(std::unique_ptr<DockNode>& root, std::wstring_view id, DockNode* target, DockZone zone);

}  // namespace zo::ui::dock::tree
