#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "zo/ui/dock_layout.h"
#include "zo/ui/dock_layout_edits.h"
#include "zo/ui/dock_layout_ref.h"

namespace zo::ui::dock {
namespace {

using Kind = DockNode::Kind;
using Orientation = DockNode::Orientation;

std::unique_ptr<DockNode> Group(std::vector<std::wstring> ids, int active = 0) {
  return DockNode::MakeTabGroup(std::move(ids), active);
}

std::vector<std::wstring> Ids(const DockNode* root) {
  std::vector<std::wstring> ids;
  if (root != nullptr) root->CollectPanelIds(ids);
  return ids;
}

// [a b] | ([c] / [d e])
std::unique_ptr<DockNode> Sample() {
  return DockNode::MakeSplit(
      Orientation::Horizontal, 0.3f, Group({L"a", L"b"}, 1),
      DockNode::MakeSplit(Orientation::Vertical, 0.6f, Group({L"c"}), Group({L"d", L"e"})));
}

TEST(DockLayoutTest, MakeSplitTakesOverLoneChildrenAndClampsTheRatio) {
  DockNode* lone = nullptr;
  auto only = Group({L"a"});
  lone = only.get();
  EXPECT_EQ(DockNode::MakeSplit(Orientation::Vertical, 0.2f, nullptr, std::move(only)).get(), lone);
  only = Group({L"b"});
  lone = only.get();
  EXPECT_EQ(DockNode::MakeSplit(Orientation::Vertical, 0.2f, std::move(only), nullptr).get(), lone);
  EXPECT_EQ(DockNode::MakeSplit(Orientation::Vertical, 0.2f, nullptr, nullptr), nullptr);

  const struct {
    float in;
    float out;
  } cases[] = {{1.5f, 0.95f},  {-1.0f, 0.05f}, {std::nanf(""), 0.95f}, {0.3f, 0.3f},
               {0.05f, 0.05f}, {0.95f, 0.95f}, {std::numeric_limits<float>::infinity(), 0.95f}};
  for (const auto& c : cases) {
    auto split = DockNode::MakeSplit(Orientation::Horizontal, c.in, Group({L"a"}), Group({L"b"}));
    ASSERT_EQ(split->kind, Kind::Split);
    EXPECT_FLOAT_EQ(split->ratio, c.out) << c.in;
  }
}

TEST(DockLayoutTest, MakeTabGroupClampsActiveAndEmptyGroupsHaveNoActiveId) {
  auto empty = Group({}, 3);
  EXPECT_EQ(empty->active, 0);
  EXPECT_EQ(empty->ActivePanelId(), L"");
  auto two = Group({L"a", L"b"}, 7);
  EXPECT_EQ(two->active, 1);
  EXPECT_EQ(two->ActivePanelId(), L"b");
  EXPECT_EQ(Group({L"a", L"b"}, -4)->active, 0);
  EXPECT_TRUE(two->revealActive);
  // A split has no active id even when its children do.
  EXPECT_EQ(Sample()->ActivePanelId(), L"");
}

TEST(DockLayoutTest, QueriesWalkInTreeOrder) {
  auto root = Sample();
  EXPECT_EQ(Ids(root.get()), (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e"}));
  EXPECT_EQ(root->GroupCount(), 3u);
  EXPECT_EQ(root->FindGroupWith(L"e"), root->second->second.get());
  EXPECT_EQ(root->FindGroupWith(L"E"), nullptr);  // exact, case-sensitive
  EXPECT_TRUE(root->Contains(L"c"));
  EXPECT_FALSE(root->Contains(L"x"));

  std::vector<Kind> kinds;
  root->ForEachNode([&](DockNode& node) { kinds.push_back(node.kind); });
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Split, Kind::Tabs, Kind::Split, Kind::Tabs, Kind::Tabs}));
  std::vector<std::wstring> actives;
  root->ForEachGroup([&](DockNode& group) { actives.push_back(group.ActivePanelId()); });
  EXPECT_EQ(actives, (std::vector<std::wstring>{L"b", L"c", L"d"}));

  // CollectPanelIds appends.
  std::vector<std::wstring> out{L"z"};
  root->first->CollectPanelIds(out);
  EXPECT_EQ(out, (std::vector<std::wstring>{L"z", L"a", L"b"}));
}

TEST(DockLayoutTest, SlotAndParentLookUps) {
  auto root = Sample();
  DockNode* right = root->second.get();
  DockNode* d = right->second.get();
  EXPECT_EQ(tree::SlotOf(root, root.get()), &root);
  EXPECT_EQ(tree::SlotOf(root, d), &right->second);
  EXPECT_EQ(tree::ParentOf(root.get(), d), right);
  EXPECT_EQ(tree::ParentOf(root.get(), right), root.get());
  EXPECT_EQ(tree::ParentOf(root.get(), root.get()), nullptr);

  auto stranger = Group({L"x"});
  EXPECT_EQ(tree::SlotOf(root, stranger.get()), nullptr);
  EXPECT_EQ(tree::ParentOf(root.get(), stranger.get()), nullptr);
  std::unique_ptr<DockNode> none;
  EXPECT_EQ(tree::SlotOf(none, d), nullptr);
  EXPECT_EQ(tree::ParentOf(nullptr, d), nullptr);
  EXPECT_EQ(tree::ParentOf(stranger.get(), d), nullptr);  // a tab group root has no children
}

TEST(DockLayoutTest, RemovePassesTheActivationLeft) {
  const struct {
    int active;
    std::wstring removed;
    int expectedActive;
    std::wstring expectedId;
  } cases[] = {
      {2, L"p2", 1, L"p1"},  // the active tab hands over to its left neighbour
      {0, L"p0", 0, L"p1"},  // the first tab hands over to the new first tab
      {1, L"p3", 1, L"p1"},  // a tab to the right changes nothing
      {3, L"p1", 2, L"p3"},  // a tab to the left keeps the same panel active
  };
  for (const auto& c : cases) {
    std::unique_ptr<DockNode> root = Group({L"p0", L"p1", L"p2", L"p3", L"p4"}, c.active);
    ASSERT_TRUE(tree::Remove(root, c.removed));
    EXPECT_EQ(root->active, c.expectedActive) << c.removed;
    EXPECT_EQ(root->ActivePanelId(), c.expectedId) << c.removed;
  }
  std::unique_ptr<DockNode> root = Group({L"a"});
  EXPECT_FALSE(tree::Remove(root, L"b"));
  EXPECT_TRUE(tree::Remove(root, L"a"));
  EXPECT_EQ(root, nullptr);
  EXPECT_FALSE(tree::Remove(root, L"a"));
}

TEST(DockLayoutTest, RemoveCollapsesASplitIntoItsSurvivorAsItIs) {
  auto root = Sample();
  // Emptying [c] (first child of the inner split) leaves [d e] in its place.
  ASSERT_TRUE(tree::Remove(root, L"c"));
  EXPECT_EQ(root->second->kind, Kind::Tabs);
  EXPECT_EQ(Ids(root->second.get()), (std::vector<std::wstring>{L"d", L"e"}));

  // Emptying the second child of the root keeps the first child untouched.
  auto inner = DockNode::MakeSplit(Orientation::Vertical, 0.7f, Group({L"x"}), Group({L"y"}));
  root = DockNode::MakeSplit(Orientation::Horizontal, 0.2f, std::move(inner), Group({L"z"}));
  DockNode* survivor = root->first.get();
  ASSERT_TRUE(tree::Remove(root, L"z"));
  EXPECT_EQ(root.get(), survivor);
  EXPECT_EQ(root->orientation, Orientation::Vertical);
  EXPECT_FLOAT_EQ(root->ratio, 0.7f);

  // Only the first occurrence goes.
  root = DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a", L"q"}), Group({L"q"}));
  ASSERT_TRUE(tree::Remove(root, L"q"));
  EXPECT_EQ(Ids(root.get()), (std::vector<std::wstring>{L"a", L"q"}));
}

TEST(DockLayoutTest, InsertBuildsSplitsOnEdgesAndAppendsInTheCentre) {
  const struct {
    DockZone zone;
    Orientation orientation;
    bool addedFirst;
  } cases[] = {
      {DockZone::Left, Orientation::Horizontal, true},
      {DockZone::Top, Orientation::Vertical, true},
      {DockZone::Right, Orientation::Horizontal, false},
      {DockZone::Bottom, Orientation::Vertical, false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<DockNode> root = Group({L"g"});
    DockNode* g = root.get();
    ASSERT_TRUE(tree::Insert(root, L"x", g, c.zone));
    ASSERT_EQ(root->kind, Kind::Split);
    EXPECT_EQ(root->orientation, c.orientation);
    EXPECT_FLOAT_EQ(root->ratio, 0.5f);
    const DockNode* added = c.addedFirst ? root->first.get() : root->second.get();
    const DockNode* old = c.addedFirst ? root->second.get() : root->first.get();
    EXPECT_EQ(old, g);
    EXPECT_EQ(added->panels, std::vector<std::wstring>{L"x"});
  }

  // Centre of a group appends and activates without asking to reveal.
  std::unique_ptr<DockNode> root = Group({L"a", L"b"}, 0);
  root->revealActive = false;
  ASSERT_TRUE(tree::Insert(root, L"c", root.get(), DockZone::Center));
  EXPECT_EQ(root->panels, (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(root->active, 2);
  EXPECT_FALSE(root->revealActive);

  // Centre of a split behaves like Left; a null target means the whole tree.
  root = Sample();
  DockNode* whole = root.get();
  ASSERT_TRUE(tree::Insert(root, L"x", nullptr, DockZone::Center));
  EXPECT_EQ(root->orientation, Orientation::Horizontal);
  EXPECT_EQ(root->first->panels, std::vector<std::wstring>{L"x"});
  EXPECT_EQ(root->second.get(), whole);

  // An empty root ignores target and zone.
  std::unique_ptr<DockNode> empty;
  auto stranger = Group({L"s"});
  ASSERT_TRUE(tree::Insert(empty, L"x", stranger.get(), DockZone::Bottom));
  EXPECT_EQ(empty->panels, std::vector<std::wstring>{L"x"});

  // Refusals change nothing.
  root = Group({L"a"});
  EXPECT_FALSE(tree::Insert(root, L"x", nullptr, DockZone::None));
  EXPECT_FALSE(tree::Insert(root, L"", nullptr, DockZone::Left));
  EXPECT_FALSE(tree::Insert(root, L"x", stranger.get(), DockZone::Left));
  EXPECT_EQ(root->kind, Kind::Tabs);
  EXPECT_EQ(root->panels, std::vector<std::wstring>{L"a"});
}

TEST(DockLayoutTest, ActivateSelectsAndAsksToReveal) {
  auto root = Sample();
  DockNode* de = root->second->second.get();
  de->revealActive = false;
  EXPECT_TRUE(tree::Activate(root.get(), L"e"));
  EXPECT_EQ(de->active, 1);
  EXPECT_TRUE(de->revealActive);
  EXPECT_FALSE(tree::Activate(root.get(), L"x"));
  EXPECT_FALSE(tree::Activate(nullptr, L"e"));
}

TEST(DockLayoutTest, MoveWithinItsOwnGroup) {
  // Onto the centre of its own group: only activation.
  std::unique_ptr<DockNode> root = Group({L"a", L"b", L"c"}, 0);
  DockNode* g = root.get();
  EXPECT_TRUE(tree::Move(root, L"c", g, DockZone::Center));
  EXPECT_EQ(root.get(), g);
  EXPECT_EQ(g->active, 2);
  EXPECT_EQ(g->panels.size(), 3u);

  // Onto an edge of its own group of several: the group splits.
  EXPECT_TRUE(tree::Move(root, L"b", g, DockZone::Right));
  ASSERT_EQ(root->kind, Kind::Split);
  EXPECT_EQ(root->first->panels, (std::vector<std::wstring>{L"a", L"c"}));
  EXPECT_EQ(root->second->panels, std::vector<std::wstring>{L"b"});

  // Onto an edge of its own group of one: refused, unchanged.
  DockNode* lone = root->second.get();
  const auto before = root->Clone();
  EXPECT_FALSE(tree::Move(root, L"b", lone, DockZone::Left));
  EXPECT_TRUE(root->StructurallyEquals(*before));

  // Refusals: no zone, unknown panel, empty root.
  EXPECT_FALSE(tree::Move(root, L"a", nullptr, DockZone::None));
  EXPECT_FALSE(tree::Move(root, L"x", nullptr, DockZone::Left));
  std::unique_ptr<DockNode> empty;
  EXPECT_FALSE(tree::Move(empty, L"a", nullptr, DockZone::Left));
}

TEST(DockLayoutTest, MoveToAnotherGroupSurvivesTheCollapseOfItsTarget) {
  // [a] | ([b] / [c]): moving b to the bottom of the inner split collapses
  // that split; the target stands for the group of its first other panel.
  auto root = DockNode::MakeSplit(Orientation::Horizontal, 0.4f, Group({L"a"}),
                                  DockNode::MakeSplit(Orientation::Vertical, 0.5f, Group({L"b"}), Group({L"c"})));
  DockNode* inner = root->second.get();
  ASSERT_TRUE(tree::Move(root, L"b", inner, DockZone::Bottom));
  ASSERT_EQ(root->second->kind, Kind::Split);
  EXPECT_EQ(root->second->orientation, Orientation::Vertical);
  EXPECT_EQ(root->second->first->panels, std::vector<std::wstring>{L"c"});
  EXPECT_EQ(root->second->second->panels, std::vector<std::wstring>{L"b"});

  // A target whose only panel is the moved one: refused, untouched.
  auto solo = DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a"}), Group({L"b", L"c"}));
  DockNode* a = solo->first.get();
  const auto soloBefore = solo->Clone();
  EXPECT_FALSE(tree::Move(solo, L"a", a, DockZone::Top));
  EXPECT_TRUE(solo->StructurallyEquals(*soloBefore));

  // Into the centre of another group; the emptied group collapses away.
  ASSERT_TRUE(tree::Move(solo, L"a", solo->second.get(), DockZone::Center));
  EXPECT_EQ(solo->kind, Kind::Tabs);
  EXPECT_EQ(solo->panels, (std::vector<std::wstring>{L"b", L"c", L"a"}));
  EXPECT_EQ(solo->active, 2);
}

TEST(DockLayoutTest, StructuralEqualityIgnoresTheCacheAndSmallRatioDrift) {
  auto a = Sample();
  auto b = a->Clone();
  EXPECT_TRUE(a->StructurallyEquals(*b));
  b->bounds = Rect{1, 2, 3, 4};
  b->tabScroll = 9;
  EXPECT_TRUE(a->StructurallyEquals(*b));
  b->ratio = a->ratio + 0.0005f;
  EXPECT_TRUE(a->StructurallyEquals(*b));
  b->ratio = a->ratio + 0.002f;
  EXPECT_FALSE(a->StructurallyEquals(*b));
  b->ratio = a->ratio;
  b->first->active = 0;
  EXPECT_FALSE(a->StructurallyEquals(*b));
  b->first->active = a->first->active;
  b->second->orientation = Orientation::Horizontal;
  EXPECT_FALSE(a->StructurallyEquals(*b));
  EXPECT_FALSE(Group({L"a"})->StructurallyEquals(*a));
}

TEST(DockLayoutTest, CloneIsDeepWithAFreshCache) {
  auto original = Sample();
  original->first->tabWidths = {10, 20};
  original->first->revealActive = false;
  auto copy = original->Clone();
  EXPECT_TRUE(copy->StructurallyEquals(*original));
  EXPECT_NE(copy->first.get(), original->first.get());
  EXPECT_TRUE(copy->first->tabWidths.empty());
  EXPECT_TRUE(copy->first->revealActive);
  EXPECT_NE(copy->Serial(), original->Serial());
}

TEST(DockLayoutTest, NodeRefsStopResolvingOnceTheirNodeLeavesTheTree) {
  auto root = Sample();
  DockNode* inner = root->second.get();
  DockNodeRef split(inner);
  DockNodeRef group(root->first.get());
  EXPECT_EQ(split.Resolve(root.get()), inner);
  EXPECT_EQ(group.Resolve(root.get()), root->first.get());

  // Closing [c] collapses the inner split: the reference no longer resolves,
  // and the stored address is never followed.
  ASSERT_TRUE(tree::Remove(root, L"c"));
  EXPECT_EQ(split.Resolve(root.get()), nullptr);
  EXPECT_NE(group.Resolve(root.get()), nullptr);

  // New nodes may take the freed addresses; the reference still does not
  // resolve to them.
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(tree::Insert(root, L"n" + std::to_wstring(i), nullptr, DockZone::Right));
    ASSERT_EQ(split.Resolve(root.get()), nullptr) << i;
  }

  // A copy of a node is a different node.
  auto copy = root->Clone();
  EXPECT_EQ(group.Resolve(copy.get()), nullptr);
  EXPECT_EQ(DockNodeRef().Resolve(root.get()), nullptr);
  EXPECT_EQ(group.Resolve(nullptr), nullptr);
  group.Reset();
  EXPECT_FALSE(group.IsSet());
}

}  // namespace
}  // namespace zo::ui::dock
