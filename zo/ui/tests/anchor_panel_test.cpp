#include "zo/ui/anchor_panel.h"

#include <gtest/gtest.h>

#include <memory>

#include "zo/ui/constraints.h"
#include "zo/ui/tests/panel_test_support.h"

namespace zo::ui {
namespace {

using testing::MakeBox;
using testing::RectIs;

TEST(AnchorPanelTest, IsNamedAndFoundByName) {
  auto root = std::make_shared<Element>();
  auto panel = std::make_shared<AnchorPanel>();
  root->AddChild(panel);
  EXPECT_EQ(panel->name, L"AnchorPanel");
  EXPECT_EQ(root->FindByName(L"AnchorPanel"), panel);
}

TEST(AnchorPanelTest, MeasureTakesAllTheRoomOrItsMinimumWhenUnbounded) {
  struct Case {
    const char* what;
    Constraints constraints;
    Size minimum;
    Size expected;
    float childMaxWidth;
    float childMaxHeight;
  } cases[] = {
      {"bounded", {0, 300, 0, 200}, {50, 50}, {300, 200}, 300, 200},
      {"unbounded", {0, 2e8f, 0, 2e8f}, {}, {1, 1}, 0, 0},
      {"unbounded, with a minimum", {0, 2e8f, 0, 2e8f}, {40, 0.5f}, {40, 1}, 0, 0},
      {"unbounded width only", {0, 2e8f, 0, 200}, {}, {1, 200}, 0, 200},
  };
  for (const Case& c : cases) {
    auto panel = std::make_shared<AnchorPanel>();
    panel->minimumSize = c.minimum;
    auto child = MakeBox(30, 30);
    auto hidden = MakeBox(30, 30);
    hidden->visible = false;
    panel->AddChild(child);
    panel->AddChild(hidden);
    EXPECT_EQ(panel->Measure(c.constraints), c.expected) << c.what;
    EXPECT_EQ(child->measures, 1) << c.what;
    EXPECT_EQ(child->lastConstraints.maxWidth, c.childMaxWidth) << c.what;
    EXPECT_EQ(child->lastConstraints.maxHeight, c.childMaxHeight) << c.what;
    EXPECT_EQ(hidden->measures, 0) << c.what;
  }
}

TEST(AnchorPanelTest, PlacesAnchoredChildrenByTheirAnchorsInsideTheSafeArea) {
  auto panel = std::make_shared<AnchorPanel>();
  panel->SetWindowSafeAreaInsets(Thickness{0, 20, 10, 30});
  panel->SetRespectsSafeArea(true);
  // Bottom-right corner, 5 in from both edges, pivot on its own corner.
  auto corner = MakeBox(40, 10);
  corner->anchors = Anchors{1, 1, 1, 1, 0, 0, 5, 5, 1, 1, true};
  // Stretched across the whole width.
  auto band = MakeBox(0, 12);
  band->anchors = Anchors{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, true};
  panel->AddChild(corner);
  panel->AddChild(band);
  panel->Measure(Constraints{300, 300, 200, 200});
  panel->Arrange(Rect{0, 0, 300, 200});
  // The safe content is (0, 20, 290, 150).
  EXPECT_TRUE(RectIs(corner->bounds, Rect{245, 155, 40, 10}));
  EXPECT_TRUE(RectIs(band->bounds, Rect{0, 20, 290, 12}));
}

}  // namespace
}  // namespace zo::ui
