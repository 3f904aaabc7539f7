#pragma once
// The arrangement of panels in a dock host: a binary tree whose inner nodes
// are splits (two children side by side or stacked, with the share of the
// first) and whose leaves are tab groups (an ordered list of panel ids with
// one active tab). The tree names panels only by id, so the same tree serves
// as live layout, saved workspace layout and built-in default.
//
// Invariants:
// - Every node is owned by one std::unique_ptr: a root slot or its parent
//   split's `first` or `second`. Destroying a node destroys its subtree; copies
//   are made only by Clone.
// - A tree edited only through MakeSplit, FromJson and the edits of
//   dock_layout_edits.h has no split with a missing child and no empty tab
//   group (unless MakeTabGroup was given no ids).
// - `active` stays within 0..size-1 (0 for an empty group).
// - Panel ids are not made unique here; users keep each id once per layout.
// - Each node has a serial number, unique for the life of the process, so a
//   DockNodeRef can tell a node from a later one at the same address.
//
// Readers of the JSON form never fail on content: unusable nodes are dropped
// and numbers clamped. A layout nested deeper than kMaxReadDepth or larger
// than kMaxReadItems is refused as a whole, so hostile or damaged files can
// neither exhaust the stack nor take unbounded time; FitsReadLimits lets a
// file reader reject such a document and fall back to its backup.
//
// UI thread only; nothing is locked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/geometry.h"

namespace zo::platform {
class Json;
}  // namespace zo::platform

namespace zo::ui::dock {

// Where a panel goes relative to a target node.
enum class DockZone : std::int32_t {
  None = 0,
  Left = 1,
  Top = 2,
  Right = 3,
  Bottom = 4,
  Center = 5,  // into the target's tab group
};

class DockNode {
 public:
  enum class Kind : std::int32_t { Split = 0, Tabs = 1 };
  enum class Orientation : std::int32_t {
    Horizontal = 0,  // side by side, `first` on the left
    Vertical = 1,    // stacked, `first` on top
  };

  // Deepest nesting of nodes FromJson reads (the root is at depth 1).
  static constexpr int kMaxReadDepth = 48;
  // Most nodes plus panel ids FromJson reads.
  static constexpr std::size_t kMaxReadItems = 4096;

  // An empty tab group with a fresh layout cache.
  DockNode();
  ~DockNode();
  DockNode(const DockNode&) = delete;
  DockNode& operator=(const DockNode&) = delete;

  // A tab group holding the ids as given; `active` clamped to 0..size-1.
  static std::unique_ptr<DockNode> MakeTabGroup(std::vector<std::wstring> ids, int active);
  // Without a first child the second (possibly null); without a second the
  // first; otherwise a split with the ratio clamped to 0.05..0.95 (NaN gives
  // 0.95).
  static std::unique_ptr<DockNode> MakeSplit(Orientation orientation, float ratio,
                                             std::unique_ptr<DockNode> first, std::unique_ptr<DockNode> second);
  // Deep copy of the arrangement; the copy's layout cache is fresh.
  std::unique_ptr<DockNode> Clone() const;

  // The first tab group in tree order whose panels hold `id` (exact match).
  DockNode* FindGroupWith(std::wstring_view id);
  const DockNode* FindGroupWith(std::wstring_view id) const;
  bool Contains(std::wstring_view id) const;
  // Appends every panel id in tree order; does not clear `out`.
  void CollectPanelIds(std::vector<std::wstring>& out) const;
  // Every tab group in tree order.
  void ForEachGroup(const std::function<void(DockNode&)>& fn);
  // Every node in pre-order: the node, its first subtree, its second.
  void ForEachNode(const std::function<void(DockNode&)>& fn);
  // 1 for a tab group; for a split the sum over its present children.
  std::size_t GroupCount() const;
  // The id at `active` (clamped) of a tab group with panels; a shared empty
  // string for a split or an empty group.
  const std::wstring& ActivePanelId() const;
  // Same kind; tab groups with equal ids in order and equal `active`; splits
  // with equal orientation, ratios within 0.001 and equal children. The
  // layout cache is ignored.
  bool StructurallyEquals(const DockNode& other) const;

  // The JSON object of the node and its subtree.
  platform::Json ToJson() const;
  // The tree read from a JSON object; null when nothing usable is found or
  // the value exceeds the read limits.
  static std::unique_ptr<DockNode> FromJson(const platform::Json& value);
  // Whether `value` stays within kMaxReadDepth and kMaxReadItems. Walks
  // without recursion, so it is safe on any value.
  static bool FitsReadLimits(const platform::Json& value);

  // Unique for the life of the process; never reused.
  std::uint64_t Serial() const { return serial_; }

  // --- The arrangement ---------------------------------------------------
  Kind kind = Kind::Tabs;
  Orientation orientation = Orientation::Horizontal;  // splits only
  float ratio = 0.5f;                                 // splits only: share of the first child
  std::unique_ptr<DockNode> first;                    // splits only
  std::unique_ptr<DockNode> second;                   // splits only
  std::vector<std::wstring> panels;                   // tab groups only, in tab order
  std::int32_t active = 0;                            // tab groups only

  // --- Layout cache, filled by the dock host; not saved, copied or compared --
  Rect bounds;
  Rect tabStrip;  // a tab group's strip along its top edge
  Rect content;   // a tab group's area below the strip
  Rect splitBar;  // a split's bar between its children
  std::vector<Rect> tabRects;
  float tabScroll = 0;
  Rect overflowButton;  // empty when all tabs fit
  float tabsWidth = 0;
  std::vector<float> tabWidths;
  bool revealActive = true;  // scroll the active tab into view at the next layout

 private:
  std::uint64_t serial_;
};

// The split ratio limits of MakeSplit and FromJson.
float ClampSplitRatio(float ratio);

}  // namespace zo::ui::dock
