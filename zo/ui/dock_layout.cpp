#include "zo/ui/dock_layout.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zo::ui::dock {
namespace {

constexpr float kMinRatio = 0.05f;
constexpr float kMaxRatio = 0.95f;
constexpr float kRatioTolerance = 0.001f;

// Layouts may be read off the UI thread (workspace loading), so serials are
// handed out atomically.
std::atomic<std::uint64_t> gNextSerial{1};

std::int32_t ClampActive(std::int32_t active, std::size_t count) {
  if (count == 0 || active < 0) return 0;
  const auto last = static_cast<std::int64_t>(count) - 1;
  return static_cast<std::int32_t>(std::min<std::int64_t>(active, last));
}

}  // namespace

float ClampSplitRatio(float ratio) {
  // fmin/fmax prefer the number, so NaN lands on the upper limit.
  return std::fmax(std::fmin(ratio, kMaxRatio), kMinRatio);
}

DockNode::DockNode() : serial_(gNextSerial.fetch_add(1, std::memory_order_relaxed)) {}

DockNode::~DockNode() = default;

std::unique_ptr<DockNode> DockNode::MakeTabGroup(std::vector<std::wstring> ids, int active) {
  auto node = std::make_unique<DockNode>();
  node->kind = Kind::Tabs;
  node->panels = std::move(ids);
  node->active = ClampActive(active, node->panels.size());
  return node;
}

std::unique_ptr<DockNode> DockNode::MakeSplit(Orientation orientation, float ratio, std::unique_ptr<DockNode> first,
                                              std::unique_ptr<DockNode> second) {
  if (!first) return second;
  if (!second) return first;
  auto node = std::make_unique<DockNode>();
  node->kind = Kind::Split;
  node->orientation = orientation;
  node->ratio = ClampSplitRatio(ratio);
  node->first = std::move(first);
  node->second = std::move(second);
  return node;
}

std::unique_ptr<DockNode> DockNode::Clone() const {
  auto copy = std::make_unique<DockNode>();
  copy->kind = kind;
  copy->orientation = orientation;
  copy->ratio = ratio;
  copy->panels = panels;
  copy->active = active;
  if (first) copy->first = first->Clone();
  if (second) copy->second = second->Clone();
  return copy;
}

DockNode* DockNode::FindGroupWith(std::wstring_view id) {
  return const_cast<DockNode*>(static_cast<const DockNode*>(this)->FindGroupWith(id));
}

const DockNode* DockNode::FindGroupWith(std::wstring_view id) const {
  if (kind == Kind::Tabs) {
    return std::find(panels.begin(), panels.end(), id) != panels.end() ? this : nullptr;
  }
  if (first) {
    if (const DockNode* found = first->FindGroupWith(id)) return found;
  }
  if (second) return second->FindGroupWith(id);
  return nullptr;
}

bool DockNode::Contains(std::wstring_view id) const { return FindGroupWith(id) != nullptr; }

void DockNode::CollectPanelIds(std::vector<std::wstring>& out) const {
  if (kind == Kind::Tabs) {
    out.insert(out.end(), panels.begin(), panels.end());
    return;
  }
  if (first) first->CollectPanelIds(out);
  if (second) second->CollectPanelIds(out);
}

void DockNode::ForEachGroup(const std::function<void(DockNode&)>& fn) {
  if (kind == Kind::Tabs) {
    fn(*this);
    return;
  }
  if (first) first->ForEachGroup(fn);
  if (second) second->ForEachGroup(fn);
}

void DockNode::ForEachNode(const std::function<void(DockNode&)>& fn) {
  fn(*this);
  if (first) first->ForEachNode(fn);
  if (second) second->ForEachNode(fn);
}

std::size_t DockNode::GroupCount() const {
  if (kind == Kind::Tabs) return 1;
  return (first ? first->GroupCount() : 0) + (second ? second->GroupCount() : 0);
}

const std::wstring& DockNode::ActivePanelId() const {
  static const std::wstring kEmpty;
  if (kind != Kind::Tabs || panels.empty()) return kEmpty;
  return panels[static_cast<std::size_t>(ClampActive(active, panels.size()))];
}

bool DockNode::StructurallyEquals(const DockNode& other) const {
  if (kind != other.kind) return false;
  if (kind == Kind::Tabs) return panels == other.panels && active == other.active;
  if (orientation != other.orientation) return false;
  if (std::fabs(ratio - other.ratio) > kRatioTolerance) return false;
  if (static_cast<bool>(first) != static_cast<bool>(other.first)) return false;
  if (static_cast<bool>(second) != static_cast<bool>(other.second)) return false;
  if (first && !first->StructurallyEquals(*other.first)) return false;
  if (second && !second->StructurallyEquals(*other.second)) return false;
  return true;
}

}  // namespace zo::ui::dock
