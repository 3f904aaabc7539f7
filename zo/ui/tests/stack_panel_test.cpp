#include "zo/ui/stack_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/dock_panel.h"
#include "zo/ui/tests/panel_test_support.h"

namespace zo::ui {
namespace {

using testing::Box;
using testing::MakeBox;
using testing::RectIs;
using testing::ScaleGuard;
using Cross = StackPanel::CrossAlignment;

constexpr Constraints kLoose{0, 1000, 0, 1000};

std::shared_ptr<StackPanel> MakeStack(Orientation orientation,
                                      const std::vector<std::shared_ptr<Box>>& boxes) {
  auto panel = std::make_shared<StackPanel>(orientation);
  for (const auto& box : boxes) panel->AddChild(box);
  return panel;
}

TEST(StackPanelTest, MeasureAddsMainSizesAndGapsTakesLargestCrossAndSkipsHiddenChildren) {
  ScaleGuard scale(1.0f);
  struct Case {
    Orientation orientation;
    Size expected;
  } cases[] = {
      // Padding 2 and border 1 on each side: 6 per axis. Gaps 2 x 4.
      {Orientation::Vertical, {6 + 60, 6 + 35 + 8}},
      {Orientation::Horizontal, {6 + 130 + 8, 6 + 20}},
  };
  for (const Case& c : cases) {
    auto hidden = MakeBox(500, 500);
    hidden->visible = false;
    auto first = MakeBox(40, 10);
    auto panel = MakeStack(c.orientation, {first, MakeBox(60, 20), hidden, MakeBox(30, 5)});
    panel->style.padding = Thickness{2, 2, 2, 2};
    panel->style.borderWidth = 1;
    panel->SetSpacing(4);
    EXPECT_EQ(panel->Measure(kLoose), c.expected);
    EXPECT_EQ(first->lastConstraints.maxWidth, 994);
    EXPECT_EQ(first->lastConstraints.maxHeight, 994);
    EXPECT_EQ(hidden->measures, 0);
  }
}

TEST(StackPanelTest, EmptyPanelMeasuresToItsInsetsAndOneChildGetsNoGap) {
  ScaleGuard scale(1.0f);
  auto panel = std::make_shared<StackPanel>(Orientation::Vertical);
  panel->style.padding = Thickness{3, 3, 3, 3};
  panel->SetSpacing(50);
  EXPECT_EQ(panel->Measure(kLoose), (Size{6, 6}));
  // Clamped by the constraints: raised to the minimum width, cut to the maximum height.
  EXPECT_EQ(panel->Measure(Constraints{10, 1000, 0, 4}), (Size{10, 4}));
  panel->AddChild(MakeBox(40, 10));
  EXPECT_EQ(panel->Measure(kLoose), (Size{46, 16}));
}

TEST(StackPanelTest, GapComesFromFixedSpacingTimesScaleOrFromThemeRoles) {
  ScaleGuard scale(2.0f);
  const Theme& theme = GetTheme();
  auto panel = MakeStack(Orientation::Vertical, {MakeBox(10, 10), MakeBox(10, 10)});
  EXPECT_EQ(panel->EffectiveSpacing(), 0);
  panel->SetSpacing(3);
  EXPECT_EQ(panel->EffectiveSpacing(), 6);
  EXPECT_EQ(panel->Measure(kLoose).height, 26);
  // Theme metrics are scaled already and are not multiplied again.
  panel->SetSpacingRole(&Theme::spacingS);
  EXPECT_EQ(panel->EffectiveSpacing(), theme.spacingS);
  EXPECT_EQ(panel->Measure(kLoose).height, 20 + theme.spacingS);
  panel->SetSpacingRoles(&Theme::spacingS, &Theme::spacingXS);
  EXPECT_EQ(panel->EffectiveSpacing(), theme.spacingS + theme.spacingXS);
  // Setting one role drops the second; clearing it falls back to the fixed
  // spacing, which the roles left alone.
  panel->SetSpacingRole(&Theme::spacingXS);
  EXPECT_EQ(panel->EffectiveSpacing(), theme.spacingXS);
  panel->SetSpacingRole(nullptr);
  EXPECT_EQ(panel->EffectiveSpacing(), 6);
  panel->SetSpacingRoles(&Theme::spacingS, &Theme::spacingXS);
  panel->SetSpacing(1);
  EXPECT_EQ(panel->EffectiveSpacing(), 2);
}

TEST(StackPanelTest, HorizontalOverflowShrinksChildrenWhileMeasuringDownToTheirMinimum) {
  ScaleGuard scale(1.0f);
  auto wide = MakeBox(120, 10);
  auto limited = MakeBox(50, 20);  // 60 with its margins
  limited->style.margin = Thickness{5, 0, 5, 0};
  limited->minimumSize = Size{40, 0};
  auto rigid = MakeBox(20, 5);
  rigid->flexShrink = 0;
  auto panel = MakeStack(Orientation::Horizontal, {wide, limited, rigid});

  // 200 wanted, 140 available: 60 short, shared by width x shrink (120 and 60).
  EXPECT_EQ(panel->Measure(Constraints{0, 140, 0, 1000}), (Size{140, 20}));
  EXPECT_EQ(wide->measures, 2);
  EXPECT_FLOAT_EQ(wide->lastConstraints.maxWidth, 80);
  EXPECT_FLOAT_EQ(wide->desiredSize.width, 80);
  // 40 proposed, raised to its minimum 40 plus margins 10.
  EXPECT_EQ(limited->lastConstraints.maxWidth, 40);
  EXPECT_EQ(limited->desiredSize.width, 50);
  EXPECT_EQ(rigid->measures, 1);
  EXPECT_EQ(rigid->desiredSize.width, 20);
}

TEST(StackPanelTest, MeasureShrinksOnlyHorizontalPanelsBelowTheWidthLimit) {
  ScaleGuard scale(1.0f);
  struct Case {
    const char* what;
    Orientation orientation;
    Constraints constraints;
    Size big;
    int expectedMeasures;
  } cases[] = {
      {"horizontal, finite", Orientation::Horizontal, {0, 99999, 0, 1000}, {150000, 10}, 2},
      {"horizontal, at the limit", Orientation::Horizontal, {0, 100000, 0, 1000}, {150000, 10}, 1},
      {"vertical", Orientation::Vertical, {0, 1000, 0, 140}, {10, 200}, 1},
  };
  for (const Case& c : cases) {
    auto big = MakeBox(c.big.width, c.big.height);
    auto panel = MakeStack(c.orientation, {big, MakeBox(60, 60)});
    panel->Measure(c.constraints);
    EXPECT_EQ(big->measures, c.expectedMeasures) << c.what;
  }
}

TEST(StackPanelTest, ArrangeGivesSpareRoomOnlyToGrowingChildren) {
  ScaleGuard scale(1.0f);
  struct Case {
    const char* what;
    float grow[3];
    Rect expected[3];
  } cases[] = {
      // 120 wanted plus two gaps of 10 in 300: 160 spare, shared 1:3.
      {"grow 1, 3, 0", {1, 3, 0}, {{0, 0, 80, 50}, {90, 0, 180, 50}, {280, 0, 20, 50}}},
      {"no grow", {0, 0, 0}, {{0, 0, 40, 50}, {50, 0, 60, 50}, {120, 0, 20, 50}}},
  };
  for (const Case& c : cases) {
    std::vector<std::shared_ptr<Box>> boxes{MakeBox(40, 10), MakeBox(60, 20), MakeBox(20, 5)};
    for (int i = 0; i < 3; ++i) boxes[i]->flexGrow = c.grow[i];
    auto panel = MakeStack(Orientation::Horizontal, boxes);
    panel->SetSpacing(10);
    panel->Measure(kLoose);
    panel->Arrange(Rect{0, 0, 300, 50});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(RectIs(boxes[i]->bounds, c.expected[i])) << c.what << " #" << i;
  }
}

TEST(StackPanelTest, ArrangeInTooLittleRoomShrinksNoChildBelowItsMinimumAndRunsPastTheEnd) {
  ScaleGuard scale(1.0f);
  auto first = MakeBox(10, 100);
  auto second = MakeBox(10, 40);  // 50 with its margins
  second->style.margin = Thickness{0, 5, 0, 5};
  second->minimumSize = Size{0, 35};
  auto rigid = MakeBox(10, 30);
  rigid->flexShrink = 0;
  auto panel = MakeStack(Orientation::Vertical, {first, second, rigid});
  panel->Measure(kLoose);
  // 180 wanted in 120: 60 short, shared by height x shrink (100 and 50).
  panel->Arrange(Rect{0, 0, 20, 120});
  EXPECT_TRUE(RectIs(first->bounds, Rect{0, 0, 20, 60}));
  // 30 proposed, held at its minimum 35 plus margins 10; the bounds lose the margins.
  EXPECT_TRUE(RectIs(second->bounds, Rect{0, 65, 20, 35}));
  EXPECT_TRUE(RectIs(rigid->bounds, Rect{0, 105, 20, 30}));
}

TEST(StackPanelTest, CrossAlignmentPlacesEachChildAcrossTheMainAxis) {
  struct Case {
    Orientation orientation;
    Cross alignment;
    Rect expected;
  } cases[] = {
      {Orientation::Horizontal, Cross::Start, {0, 0, 40, 10}},
      {Orientation::Horizontal, Cross::Center, {0, 20, 40, 10}},
      {Orientation::Horizontal, Cross::End, {0, 40, 40, 10}},
      {Orientation::Horizontal, Cross::Stretch, {0, 0, 40, 50}},
      {Orientation::Horizontal, static_cast<Cross>(7), {0, 0, 40, 50}},
      {Orientation::Vertical, Cross::Center, {30, 0, 40, 10}},
      {Orientation::Vertical, Cross::Stretch, {0, 0, 100, 10}},
  };
  for (const Case& c : cases) {
    auto box = MakeBox(40, 10);
    auto panel = MakeStack(c.orientation, {box});
    panel->crossAlignment = c.alignment;
    panel->Measure(kLoose);
    panel->Arrange(Rect{0, 0, 100, 50});
    EXPECT_TRUE(RectIs(box->bounds, c.expected)) << static_cast<int>(c.alignment);
  }
}

TEST(StackPanelTest, RespectsTheWindowSafeArea) {
  ScaleGuard scale(1.0f);
  auto root = std::make_shared<DockPanel>();
  root->SetWindowSafeAreaInsets(Thickness{10, 30, 0, 20});
  auto top = MakeBox(40, 10);
  auto next = MakeBox(40, 20);
  auto stack = MakeStack(Orientation::Vertical, {top, next});
  stack->SetRespectsSafeArea(true);
  root->AddChild(stack);
  root->Measure(Constraints{200, 200, 100, 100});
  root->Arrange(Rect{0, 0, 200, 100});
  EXPECT_TRUE(RectIs(stack->bounds, Rect{0, 0, 200, 100}));
  EXPECT_TRUE(RectIs(top->bounds, Rect{10, 30, 190, 10}));
  EXPECT_TRUE(RectIs(next->bounds, Rect{10, 40, 190, 20}));
}

}  // namespace
}  // namespace zo::ui
