#include "zo/ui/dock_layout_edits.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zo::ui::dock::tree {
namespace {

std::unique_ptr<DockNode>* FindSlot(std::unique_ptr<DockNode>& slot, const DockNode* node) {
  if (!slot) return nullptr;
  if (slot.get() == node) return &slot;
  if (slot->kind != DockNode::Kind::Split) return nullptr;
  if (std::unique_ptr<DockNode>* found = FindSlot(slot->first, node)) return found;
  return FindSlot(slot->second, node);
}

DockNode* FindParent(DockNode* split, const DockNode* node) {
  if (split == nullptr || split->kind != DockNode::Kind::Split) return nullptr;
  if (split->first.get() == node || split->second.get() == node) return split;
  if (DockNode* found = FindParent(split->first.get(), node)) return found;
  return FindParent(split->second.get(), node);
}

bool RemoveFrom(std::unique_ptr<DockNode>& slot, std::wstring_view id) {
  if (!slot) return false;
  DockNode& node = *slot;
  if (node.kind == DockNode::Kind::Tabs) {
    const auto it = std::find(node.panels.begin(), node.panels.end(), id);
    if (it == node.panels.end()) return false;
    const auto erased = static_cast<std::int32_t>(it - node.panels.begin());
    node.panels.erase(it);
    if (node.panels.empty()) {
      slot.reset();
      return true;
    }
    // The removed tab hands the activation to its left neighbour (or to the
    // new first tab); tabs further right shift one place left.
    if (node.active >= erased) node.active = std::max(node.active - 1, 0);
    node.active = std::clamp(node.active, 0, static_cast<std::int32_t>(node.panels.size()) - 1);
    return true;
  }
  if (!RemoveFrom(node.first, id) && !RemoveFrom(node.second, id)) return false;
  if (node.first && node.second) return true;
  // Collapse: the survivor (if any) takes the split's place as it is.
  std::unique_ptr<DockNode> survivor = node.first ? std::move(node.first) : std::move(node.second);
  slot = std::move(survivor);
  return true;
}

}  // namespace

std::unique_ptr<DockNode>* SlotOf(std::unique_ptr<DockNode>& root, const DockNode* node) {
  if (node == nullptr) return nullptr;
  return FindSlot(root, node);
}

DockNode* ParentOf(DockNode* root, const DockNode* node) {
  if (root == nullptr || node == nullptr || root == node) return nullptr;
  return FindParent(root, node);
}

bool Remove(std::unique_ptr<DockNode>& root, std::wstring_view id) { return RemoveFrom(root, id); }

bool Insert(std::unique_ptr<DockNode>& root, std::wstring_view id, DockNode* target, DockZone zone) {
  if (id.empty() || zone == DockZone::None) return false;
  if (!root) {
    root = DockNode::MakeTabGroup({std::wstring(id)}, 0);
    return true;
  }
  std::unique_ptr<DockNode>* slot = target == nullptr ? &root : SlotOf(root, target);
  if (slot == nullptr) return false;
  if (zone == DockZone::Center) {
    if ((*slot)->kind == DockNode::Kind::Tabs) {
      DockNode& group = **slot;
      group.panels.emplace_back(id);
      group.active = static_cast<std::int32_t>(group.panels.size()) - 1;
      return true;
    }
    zone = DockZone::Left;
  }
  auto added = DockNode::MakeTabGroup({std::wstring(id)}, 0);
  std::unique_ptr<DockNode> old = std::move(*slot);
  const bool addedFirst = zone == DockZone::Left || zone == DockZone::Top;
  auto split = std::make_unique<DockNode>();
  split->kind = DockNode::Kind::Split;
  split->orientation = (zone == DockZone::Left || zone == DockZone::Right) ? DockNode::Orientation::Horizontal
                                                                           : DockNode::Orientation::Vertical;
  split->ratio = 0.5f;
  split->first = addedFirst ? std::move(added) : std::move(old);
  split->second = addedFirst ? std::move(old) : std::move(added);
  *slot = std::move(split);
  return true;
}

bool Activate(DockNode* root, std::wstring_view id) {
  if (root == nullptr) return false;
  DockNode* group = root->FindGroupWith(id);
  if (group == nullptr) return false;
  const auto it = std::find(group->panels.begin(), group->panels.end(), id);
  group->active = static_cast<std::int32_t>(it - group->panels.begin());
  group->revealActive = true;
  return true;
}

bool Move(std::unique_ptr<DockNode>& root, std::wstring_view id, DockNode* target, DockZone zone) {
  if (zone == DockZone::None || !root) return false;
  DockNode* group = root->FindGroupWith(id);
  if (group == nullptr) return false;
  if (zone == DockZone::Center && target == group) return Activate(root.get(), id);
  if (target == group && group->panels.size() == 1) return false;

  std::wstring anchor;
  const bool anchored = target != nullptr;
  if (anchored) {
    std::vector<std::wstring> ids;
    target->CollectPanelIds(ids);
    const auto it = std::find_if(ids.begin(), ids.end(), [&](const std::wstring& other) { return other != id; });
    if (it == ids.end()) return false;
    anchor = std::move(*it);
  }
  // From here on `target` and `group` may be gone: the removal can destroy or
  // collapse them. The anchor's group stands in for the target.
  Remove(root, id);
  DockNode* newTarget = nullptr;
  if (anchored && root) newTarget = root->FindGroupWith(anchor);
  return Insert(root, id, newTarget, zone);
}

}  // namespace zo::ui::dock::tree
