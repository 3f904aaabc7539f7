#include "zo/ui/dock_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zo/ui/constraints.h"
#include "zo/ui/tests/panel_test_support.h"

namespace zo::ui {
namespace {

using testing::Box;
using testing::MakeBox;
using testing::RectIs;
using testing::ScaleGuard;
using Dock = DockPanel::Dock;

// Records the rectangles handed to the overlay hook and places its overlays
// in the top-right corner.
class OverlayDock : public DockPanel {
 public:
  void OnArrangeOverlay(const Rect& content) override {
    overlayRects.push_back(content);
    for (const auto& child : children) {
      if (GetChildDock(child.get()) == Dock::Overlay) {
        child->Arrange(Rect{content.x + content.width - 10, content.y, 10, 10});
      }
    }
  }
  std::vector<Rect> overlayRects;
};

std::shared_ptr<Box> AddDocked(DockPanel& panel, float width, float height, Dock dock) {
  auto box = MakeBox(width, height);
  panel.AddChild(box);
  panel.SetChildDock(box.get(), dock);
  return box;
}

TEST(DockPanelTest, DocksToTheEdgesInChildOrderAndFillsTheRest) {
  ScaleGuard scale(1.0f);
  auto panel = std::make_shared<DockPanel>();
  panel->style.padding = Thickness{5, 5, 5, 5};
  auto left = AddDocked(*panel, 30, 999, Dock::Left);
  auto top = AddDocked(*panel, 999, 20, Dock::Top);
  auto right = AddDocked(*panel, 40, 1, Dock::Right);
  auto bottom = AddDocked(*panel, 1, 10, Dock::Bottom);
  auto fill = MakeBox(1, 1);
  panel->AddChild(fill);
  panel->Measure(Constraints{0, 210, 0, 110});
  panel->Arrange(Rect{0, 0, 210, 110});
  // Content (5, 5, 200, 100).
  EXPECT_TRUE(RectIs(left->bounds, Rect{5, 5, 30, 100}));
  EXPECT_TRUE(RectIs(top->bounds, Rect{35, 5, 170, 20}));
  EXPECT_TRUE(RectIs(right->bounds, Rect{165, 25, 40, 80}));
  EXPECT_TRUE(RectIs(bottom->bounds, Rect{35, 95, 130, 10}));
  EXPECT_TRUE(RectIs(fill->bounds, Rect{35, 25, 130, 70}));
  // Docked children are offered what remains; the fill child gets exactly it.
  EXPECT_EQ(right->lastConstraints.maxWidth, 170);
  EXPECT_EQ(right->lastConstraints.maxHeight, 80);
  EXPECT_EQ(fill->lastConstraints.minWidth, 130);
  EXPECT_EQ(fill->lastConstraints.maxWidth, 130);
  EXPECT_EQ(fill->lastConstraints.minHeight, 70);
  EXPECT_EQ(fill->lastConstraints.maxHeight, 70);
}

TEST(DockPanelTest, EdgeChildrenNeverTakeMoreThanRemainsAndLaterOnesGetNothing) {
  auto panel = std::make_shared<DockPanel>();
  auto greedy = AddDocked(*panel, 500, 10, Dock::Left);
  auto late = AddDocked(*panel, 30, 10, Dock::Right);
  auto fill = MakeBox(1, 1);
  panel->AddChild(fill);
  panel->Measure(Constraints{0, 100, 0, 50});
  panel->Arrange(Rect{0, 0, 100, 50});
  EXPECT_TRUE(RectIs(greedy->bounds, Rect{0, 0, 100, 50}));
  EXPECT_TRUE(RectIs(late->bounds, Rect{100, 0, 0, 50}));
  EXPECT_TRUE(RectIs(fill->bounds, Rect{100, 0, 0, 50}));
}

TEST(DockPanelTest, OnlyTheLastFillChildIsArrangedAndOverlaysAreLeftToTheDerivedClass) {
  auto panel = std::make_shared<OverlayDock>();
  auto earlierFill = MakeBox(1, 1);
  earlierFill->bounds = Rect{1, 2, 3, 4};
  auto overlay = MakeBox(5, 5);
  auto hidden = MakeBox(5, 5);
  hidden->visible = false;
  auto lastFill = MakeBox(1, 1);
  panel->AddChild(earlierFill);
  panel->AddChild(overlay);
  panel->SetChildDock(overlay.get(), Dock::Overlay);
  panel->AddChild(hidden);
  panel->SetChildDock(hidden.get(), Dock::Left);
  panel->AddChild(lastFill);
  panel->style.margin = Thickness{2, 2, 2, 2};
  panel->Measure(Constraints{0, 104, 0, 54});
  panel->Arrange(Rect{0, 0, 104, 54});

  EXPECT_TRUE(RectIs(lastFill->bounds, Rect{2, 2, 100, 50}));
  EXPECT_TRUE(RectIs(earlierFill->bounds, Rect{1, 2, 3, 4}));  // untouched
  EXPECT_EQ(earlierFill->measures, 0);
  EXPECT_EQ(hidden->measures, 0);
  // The dock layout never measured the overlay; the hook placed it.
  EXPECT_EQ(overlay->measures, 0);
  EXPECT_TRUE(RectIs(overlay->bounds, Rect{92, 2, 10, 10}));
  ASSERT_EQ(panel->overlayRects.size(), 1u);
  EXPECT_TRUE(RectIs(panel->overlayRects[0], Rect{2, 2, 100, 50}));
}

TEST(DockPanelTest, AnUnknownDockCoversWhatRemainsWithoutUsingItUp) {
  auto panel = std::make_shared<DockPanel>();
  auto top = AddDocked(*panel, 10, 10, Dock::Top);
  auto odd = AddDocked(*panel, 10, 10, static_cast<Dock>(9));
  auto bottom = AddDocked(*panel, 10, 10, Dock::Bottom);
  panel->Measure(Constraints{0, 100, 0, 50});
  panel->Arrange(Rect{0, 0, 100, 50});
  EXPECT_TRUE(RectIs(top->bounds, Rect{0, 0, 100, 10}));
  EXPECT_TRUE(RectIs(odd->bounds, Rect{0, 10, 100, 40}));
  EXPECT_TRUE(RectIs(bottom->bounds, Rect{0, 40, 100, 10}));
}

TEST(DockPanelTest, MeasureTakesAllTheRoomOrOnlyItsInsetsWhenUnboundedAndMeasuresNoChild) {
  ScaleGuard scale(1.0f);
  struct Case {
    Constraints constraints;
    Size expected;
  } cases[] = {
      {{0, 300, 0, 200}, {300, 200}},
      {{0, 1e8f, 0, 1e8f}, {8, 6}},  // padding 3 and 2, border 1
      {{0, 2e8f, 0, 200}, {8, 200}},
  };
  for (const Case& c : cases) {
    auto panel = std::make_shared<DockPanel>();
    panel->style.padding = Thickness{3, 2, 3, 2};
    panel->style.borderWidth = 1;
    auto child = AddDocked(*panel, 500, 500, Dock::Left);
    EXPECT_EQ(panel->Measure(c.constraints), c.expected);
    EXPECT_EQ(child->measures, 0);
  }
}

TEST(DockPanelTest, DocksAreRememberedPerChildUntilTheChildIsGone) {
  auto panel = std::make_shared<DockPanel>();
  auto child = MakeBox(10, 10);
  EXPECT_EQ(panel->GetChildDock(child.get()), Dock::Fill);
  EXPECT_EQ(panel->GetChildDock(nullptr), Dock::Fill);
  panel->SetChildDock(nullptr, Dock::Left);  // ignored
  panel->AddChild(child);
  panel->SetChildDock(child.get(), Dock::Left);
  panel->SetChildDock(child.get(), Dock::Bottom);
  EXPECT_EQ(panel->GetChildDock(child.get()), Dock::Bottom);
  // Taken out and put back, the child keeps its edge.
  panel->RemoveChild(child.get());
  EXPECT_EQ(panel->GetChildDock(child.get()), Dock::Bottom);
  panel->AddChild(child);
  EXPECT_EQ(panel->GetChildDock(child.get()), Dock::Bottom);
  // Once destroyed, its entry no longer speaks for whatever is made at that
  // address later. The address is only compared, never followed.
  const Element* address = child.get();
  panel->ClearChildren();
  child.reset();
  EXPECT_EQ(panel->GetChildDock(address), Dock::Fill);
}

TEST(DockPanelTest, RespectsTheWindowSafeArea) {
  auto panel = std::make_shared<DockPanel>();
  panel->SetWindowSafeAreaInsets(Thickness{10, 20, 0, 30});
  panel->SetRespectsSafeArea(true);
  auto bar = AddDocked(*panel, 10, 15, Dock::Top);
  auto fill = MakeBox(1, 1);
  panel->AddChild(fill);
  panel->Measure(Constraints{200, 200, 100, 100});
  panel->Arrange(Rect{0, 0, 200, 100});
  EXPECT_TRUE(RectIs(bar->bounds, Rect{10, 20, 190, 15}));
  EXPECT_TRUE(RectIs(fill->bounds, Rect{10, 35, 190, 35}));
}

}  // namespace
}  // namespace zo::ui
