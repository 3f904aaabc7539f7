#include <gtest/gtest.h>

#include <memory>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/element.h"
#include "zo/ui/safe_area.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using testing::FakeWindow;
using testing::SameRect;

// Content of a fixed size, counting its measure calls.
class Box : public Element {
 public:
  Box(float w, float h) : content_{w, h} {}
  Size OnMeasure(const Constraints& c) override {
    ++measures;
    lastConstraints = c;
    return content_;
  }
  int measures = 0;
  Constraints lastConstraints;

 private:
  Size content_;
};

class ScaleGuard {
 public:
  explicit ScaleGuard(float scale) : previous_(UiScale()) { SetUiScale(scale); }
  ~ScaleGuard() { SetUiScale(previous_); }

 private:
  float previous_;
};

constexpr Constraints kLoose{0, 1000, 0, 1000};

TEST(ElementLayoutTest, MeasureAppliesFixedMaximumMinimumConstraintsAndMargin) {
  struct Case {
    const char* what;
    Size fixed;
    Size maximum;
    Size minimum;
    Constraints constraints;
    float margin;
    Size expected;
  } cases[] = {
      {"content", {}, {1e9f, 1e9f}, {}, kLoose, 0, {40, 30}},
      {"fixed width", {120, 0}, {1e9f, 1e9f}, {}, kLoose, 0, {120, 30}},
      {"fixed width, max 100", {120, 0}, {100, 1e9f}, {}, kLoose, 0, {100, 30}},
      {"own minimum under constraint max", {}, {1e9f, 1e9f}, {50, 0}, {0, 30, 0, 1000}, 0, {30, 30}},
      {"constraint min above max wins", {}, {1e9f, 1e9f}, {50, 0}, {40, 30, 0, 1000}, 0, {40, 30}},
      {"margin 4", {}, {1e9f, 1e9f}, {}, kLoose, 4, {48, 38}},
  };
  for (const Case& c : cases) {
    auto e = std::make_shared<Box>(40, 30);
    e->fixedSize = c.fixed;
    e->maximumSize = c.maximum;
    e->minimumSize = c.minimum;
    e->style.margin = Thickness{c.margin, c.margin, c.margin, c.margin};
    const Size s = e->Measure(c.constraints);
    EXPECT_EQ(s, c.expected) << c.what;
    EXPECT_EQ(e->desiredSize, c.expected) << c.what;
    EXPECT_EQ(e->dirty & kDirtyMeasure, kDirtyNone) << c.what;
  }
}

TEST(ElementLayoutTest, HiddenElementMeasuresNothingAndArrangesToEmpty) {
  auto e = std::make_shared<Box>(40, 30);
  e->Measure(kLoose);
  e->bounds = Rect{5, 5, 10, 10};
  e->visible = false;
  e->dirty = kDirtyAll;
  EXPECT_EQ(e->Measure(kLoose), Size{});
  EXPECT_EQ(e->measures, 1);
  e->Arrange(Rect{0, 0, 100, 100});
  EXPECT_TRUE(SameRect(e->bounds, Rect{}));
  EXPECT_EQ(e->dirty, kDirtyPaint);  // only the bits that measure and arrange clear
}

TEST(ElementLayoutTest, DefaultLayoutStacksVisibleChildren) {
  auto parent = std::make_shared<Element>();
  std::shared_ptr<Box> kids[] = {std::make_shared<Box>(40, 10), std::make_shared<Box>(60, 20),
                                 std::make_shared<Box>(50, 30)};
  for (auto& k : kids) parent->AddChild(k);
  auto hidden = std::make_shared<Box>(500, 500);
  hidden->visible = false;
  parent->AddChild(hidden);
  auto anchored = std::make_shared<Box>(10, 5);
  anchored->anchors.anchored = true;
  anchored->anchors.maxX = anchored->anchors.maxY = 0;
  parent->InsertChild(1, anchored);

  // The anchored child counts in the measure (width max, height sum).
  EXPECT_EQ(parent->Measure(kLoose), (Size{60, 65}));
  EXPECT_EQ(hidden->measures, 0);

  parent->Arrange(Rect{10, 100, 200, 300});
  EXPECT_TRUE(SameRect(kids[0]->bounds, Rect{10, 100, 200, 10}));
  EXPECT_TRUE(SameRect(kids[1]->bounds, Rect{10, 110, 200, 20}));  // the anchored child does not advance
  EXPECT_TRUE(SameRect(kids[2]->bounds, Rect{10, 130, 200, 30}));
  EXPECT_TRUE(SameRect(anchored->bounds, Rect{10, 100, 10, 5}));
  EXPECT_EQ(parent->dirty, kDirtyPaint);
  EXPECT_EQ(kids[0]->dirty, kDirtyPaint);
}

TEST(ElementLayoutTest, ArrangeRemovesMarginPaddingBorderAndRemeasuresDirtyChildren) {
  auto parent = std::make_shared<Element>();
  parent->style.margin = Thickness{4, 4, 4, 4};
  parent->style.padding = Thickness{3, 2, 1, 0};
  parent->style.borderWidth = 1;
  auto child = std::make_shared<Box>(20, 10);
  parent->AddChild(child);
  ScaleGuard scale(1.0f);
  EXPECT_EQ(parent->Measure(kLoose), (Size{20 + 4 + 2 + 8, 10 + 2 + 2 + 8}));
  EXPECT_EQ(child->lastConstraints.maxWidth, 1000 - 6);

  child->Invalidate(kDirtyMeasure);
  parent->Arrange(Rect{0, 0, 100, 50});
  EXPECT_TRUE(SameRect(parent->bounds, Rect{4, 4, 92, 42}));
  EXPECT_EQ(child->measures, 2);  // its measure bit survived, so arrange measured it
  EXPECT_TRUE(SameRect(child->bounds, Rect{4 + 3 + 1, 4 + 2 + 1, 92 - 4 - 2, 10}));
}

TEST(ElementLayoutTest, HugeMaximaMeasureChildrenAgainstTheCap) {
  auto parent = std::make_shared<Element>();
  auto child = std::make_shared<Box>(5, 5);
  parent->AddChild(child);
  parent->Measure(Constraints{0, 1e30f, 0, 1e30f});
  EXPECT_EQ(child->lastConstraints.maxWidth, 1e8f);
  EXPECT_EQ(child->lastConstraints.maxHeight, 1e8f);
}

TEST(ElementLayoutTest, AnchorsResolve) {
  struct Case {
    const char* what;
    Anchors anchors;
    Size measured;
    Rect expected;
  } cases[] = {
      {"centred point",
       {.minX = 0.5f, .minY = 0, .maxX = 0.5f, .maxY = 0, .pivotX = 0.5f},
       {100, 20},
       {150, 10, 100, 20}},
      {"stretched with offsets", {.left = 10, .right = 10}, {100, 20}, {10, 10, 380, 200}},
      {"explicit width, right offset",
       {.maxX = 0, .maxY = 0, .right = 5, .width = 30, .height = 0},
       {100, 20},
       {-5, 10, 30, 0}},
      {"inverted stretch clamps to 0", {.left = 300, .right = 200}, {1, 1}, {300, 10, 0, 200}},
  };
  const Rect container{0, 10, 400, 200};
  for (const Case& c : cases) {
    const Rect r = c.anchors.Resolve(container, c.measured);
    EXPECT_TRUE(SameRect(r, c.expected))
        << c.what << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

TEST(ElementLayoutTest, AnchoredChildIsMeasuredExactlyAndRespectsItsAnchoredMinimum) {
  class MinBox : public Box {
   public:
    using Box::Box;
    Size OnAnchoredMinimumSize() const override { return Size{70, 0}; }
  };
  auto parent = std::make_shared<Element>();
  auto child = std::make_shared<MinBox>(100, 20);
  child->anchors = Anchors{
      .minX = 0.5f, .minY = 0, .maxX = 0.5f, .maxY = 0, .pivotX = 0.5f, .anchored = true, .width = 50};
  parent->AddChild(child);
  parent->Measure(kLoose);
  parent->Arrange(Rect{0, 0, 400, 300});
  EXPECT_TRUE(SameRect(child->bounds, Rect{165, 0, 70, 20}));
  EXPECT_EQ(child->lastConstraints.minWidth, 70);
  EXPECT_EQ(child->lastConstraints.maxWidth, 70);
}

TEST(ElementLayoutTest, ResolvedPaddingUsesRolesOnlyWhenAFirstRoleIsSet) {
  ScaleGuard scale(1.5f);
  const Theme& theme = GetTheme();
  Element e;
  e.style.padding = Thickness{2, 4, 6, 8};
  EXPECT_EQ(e.ResolvedPadding(), (Thickness{3, 6, 9, 12}));

  e.style.paddingRoles = {nullptr, &Theme::spacingS, nullptr, &Theme::spacingS};
  EXPECT_EQ(e.ResolvedPadding(), (Thickness{3, 6, 9, 12}));  // second roles alone are ignored

  e.style.paddingRoles = {&Theme::spacingS, nullptr, &Theme::spacingXS, nullptr};
  EXPECT_EQ(e.ResolvedPadding(),
            (Thickness{theme.spacingS, theme.spacingXS, theme.spacingS, theme.spacingXS}));
  EXPECT_EQ(theme.spacingS, 8 * 1.5f);  // roles are read scaled, not scaled again

  e.style.paddingRoles = {nullptr, nullptr, &Theme::spacingXS, &Theme::spacingXXS};
  const float v = theme.spacingXS + theme.spacingXXS;
  EXPECT_EQ(e.ResolvedPadding(), (Thickness{0, v, 0, v}));
}

TEST(ElementLayoutTest, InvalidationRisesAndStopsMeasureAtABoundary) {
  auto top = std::make_shared<Element>();
  auto boundary = std::make_shared<Element>();
  auto leaf = std::make_shared<Element>();
  boundary->measureBoundary = true;
  top->AddChild(boundary);
  boundary->AddChild(leaf);
  auto reset = [&] { top->dirty = boundary->dirty = leaf->dirty = kDirtyNone; };

  reset();
  leaf->Invalidate(kDirtyMeasure);
  EXPECT_EQ(leaf->dirty, kDirtyMeasure);
  EXPECT_EQ(boundary->dirty, kDirtyAll);
  EXPECT_EQ(top->dirty, kDirtyArrange | kDirtyPaint);

  reset();
  boundary->Invalidate(kDirtyMeasure);
  EXPECT_EQ(top->dirty, kDirtyAll);

  reset();
  leaf->Invalidate(kDirtyArrange);
  EXPECT_EQ(boundary->dirty, kDirtyArrange | kDirtyPaint);
  EXPECT_EQ(top->dirty, kDirtyArrange | kDirtyPaint);

  reset();
  leaf->Invalidate(kDirtyPaint);
  EXPECT_EQ(boundary->dirty, kDirtyPaint);
  EXPECT_EQ(top->dirty, kDirtyPaint);
}

TEST(ElementLayoutTest, InvalidationAsksTheWindowOncePerElementNamingTheOrigin) {
  FakeWindow window;
  auto root = std::make_shared<Element>();
  auto leaf = std::make_shared<Element>();
  root->AddChild(leaf);
  window.SetRoot(root);
  window.redrawOrigins.clear();
  leaf->Invalidate(kDirtyPaint);
  EXPECT_EQ(window.redrawOrigins, (std::vector<const Element*>{leaf.get(), leaf.get()}));
}

TEST(ElementLayoutTest, SafeAreaInsetsAreKeptOnTheRootAndInsetRespectingContent) {
  auto root = std::make_shared<Element>();
  auto panel = std::make_shared<Element>();
  auto child = std::make_shared<Box>(10, 10);
  root->AddChild(panel);
  panel->AddChild(child);
  root->Measure(Constraints{800, 800, 600, 600});
  root->Arrange(Rect{0, 0, 800, 600});
  root->dirty = kDirtyNone;

  const Thickness insets{0, 30, 0, 20};
  panel->SetWindowSafeAreaInsets(insets);
  EXPECT_EQ(root->windowSafeArea, insets);
  EXPECT_EQ(panel->WindowSafeAreaInsets(), insets);
  EXPECT_EQ(root->dirty, kDirtyMeasure | kDirtyArrange);
  root->dirty = kDirtyNone;
  panel->SetWindowSafeAreaInsets(insets);
  EXPECT_EQ(root->dirty, kDirtyNone);  // the same insets again change nothing

  panel->SetRespectsSafeArea(true);
  EXPECT_EQ(panel->dirty & kDirtyArrange, kDirtyArrange);
  root->Arrange(Rect{0, 0, 800, 600});
  // The panel spans the top 10 units, all of it under the top inset: the
  // child lands below the inset.
  EXPECT_TRUE(SameRect(panel->bounds, Rect{0, 0, 800, 10}));
  EXPECT_EQ(panel->SafeAreaInset(), (Thickness{0, 10, 0, 0}));
  EXPECT_EQ(root->SafeAreaInset(), insets);

  root->respectsSafeArea = true;
  root->Arrange(Rect{0, 0, 800, 600});
  EXPECT_TRUE(SameRect(panel->bounds, Rect{0, 30, 800, 10}));
}

TEST(ElementLayoutTest, RootArrangesOverlaysOverItsWholeBounds) {
  auto root = std::make_shared<Element>();
  root->style.padding = Thickness{10, 10, 10, 10};
  auto content = std::make_shared<Box>(10, 10);
  auto overlay = std::make_shared<Box>(10, 10);
  overlay->rootOverlay = true;
  root->AddChild(content);
  root->AddChild(overlay);
  ScaleGuard scale(1.0f);
  root->Measure(Constraints{200, 200, 100, 100});
  root->Arrange(Rect{0, 0, 200, 100});
  EXPECT_TRUE(SameRect(content->bounds, Rect{10, 10, 180, 10}));
  EXPECT_TRUE(SameRect(overlay->bounds, Rect{0, 0, 200, 100}));

  // Below the root the flag means nothing.
  auto holder = std::make_shared<Element>();
  holder->AddChild(root);
  holder->Measure(Constraints{200, 200, 100, 100});
  holder->Arrange(Rect{0, 0, 200, 100});
  EXPECT_TRUE(SameRect(overlay->bounds, Rect{10, 20, 180, 10}));
}

TEST(SafeAreaTest, InsetForAnElement) {
  struct Case {
    Rect bounds;
    Thickness expected;
  } cases[] = {
      {{0, 0, 100, 100}, {10, 20, 0, 0}},
      {{50, 50, 50, 50}, {0, 0, 0, 0}},
      {{150, 50, 50, 50}, {0, 0, 40, 0}},  // reaches 40 past the safe area's right edge at 160
      {{5, 0, 10, 300}, {5, 20, 0, 30}},
      {{0, 0, 4, 300}, {4, 20, 0, 30}},    // 10 left over a 4-wide element: clipped to 4
      {{0, 0, 180, 10}, {10, 10, 20, 0}},  // top 20 over 10 high
  };
  const Size root{180, 300};
  const Thickness insets{10, 20, 20, 30};
  for (const Case& c : cases) {
    EXPECT_EQ(SafeAreaInsetFor(c.bounds, root, insets), c.expected)
        << c.bounds.x << "," << c.bounds.y << " " << c.bounds.width << "x" << c.bounds.height;
  }
}

}  // namespace
}  // namespace zo::ui
