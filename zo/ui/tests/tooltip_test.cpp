#include "zo/ui/tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zo/ui/element.h"

namespace zo::ui {
namespace {

std::shared_ptr<Element> Box(Rect bounds, std::wstring tooltip = {}) {
  auto e = std::make_shared<Element>();
  e->bounds = bounds;
  e->tooltip = std::move(tooltip);
  return e;
}

// window (0,0,200,100) > toolbar (0,0,200,30) > button (10,5,40,20)
struct Toolbar {
  Toolbar() {
    toolbar->AddChild(button);
    window->AddChild(toolbar);
    window->AddChild(panel);
    panel->AddChild(field);
  }
  std::shared_ptr<Element> window = Box(Rect{0, 0, 200, 100}, L"window tip");
  std::shared_ptr<Element> toolbar = Box(Rect{0, 0, 200, 30}, L"toolbar tip");
  std::shared_ptr<Element> button = Box(Rect{10, 5, 40, 20});
  std::shared_ptr<Element> panel = Box(Rect{0, 40, 200, 60});
  std::shared_ptr<Element> field = Box(Rect{10, 50, 50, 20}, L"field tip");
};

TEST(TooltipTest, DisabledElementsExplainThemselves) {
  {
    Toolbar t;
    t.button->SetEnabled(false, L"Select a clip first.");
    const TooltipQueryResult r = ResolveTooltipQuery(t.window.get(), nullptr, Point{20, 10});
    EXPECT_EQ(r.text, L"Select a clip first.") << "the button's reason, not the toolbar's tooltip";
    EXPECT_EQ(r.image, 0u);
  }
  {
    Toolbar t;
    t.field->tooltipImage = 9;
    t.panel->SetEnabled(false, L"Panel is locked.");
    EXPECT_EQ(ResolveTooltip(t.window.get(), nullptr, Point{20, 55}), L"Panel is locked.")
        << "a disabled field without a reason inside a disabled panel shows the panel's reason";
  }
  {
    // A reason stored on an element that is enabled again is not shown.
    Toolbar t;
    t.button->disabledReason = L"stale";
    EXPECT_EQ(ResolveTooltip(t.window.get(), nullptr, Point{20, 10}), L"toolbar tip");
  }
}

TEST(TooltipTest, NearestTooltipWithItsImageAndEdges) {
  Toolbar t;
  t.field->tooltipImage = 7;
  TooltipQueryResult r =
      ResolveTooltipQuery(t.window.get(), nullptr, Point{10, 50});  // top-left corner inside
  EXPECT_EQ(r.text, L"field tip");
  EXPECT_EQ(r.image, 7u);
  // Right and bottom edges are outside the field: the window's tooltip.
  EXPECT_EQ(ResolveTooltip(t.window.get(), nullptr, Point{60, 55}), L"window tip");
  EXPECT_EQ(ResolveTooltip(t.window.get(), nullptr, Point{20, 70}), L"window tip");
  // Hidden or not hit-test-visible elements are passed over.
  t.field->hitTestVisible = false;
  EXPECT_EQ(ResolveTooltip(t.window.get(), nullptr, Point{20, 55}), L"window tip");
  t.field->hitTestVisible = true;
  t.panel->visible = false;
  EXPECT_EQ(ResolveTooltip(t.window.get(), nullptr, Point{20, 55}), L"window tip");
}

TEST(TooltipTest, FallsBackToTheHoveredChain) {
  Toolbar t;
  t.window->tooltip.clear();
  t.toolbar->tooltip.clear();
  // Over nothing at all: the fallback's chain answers.
  EXPECT_EQ(ResolveTooltip(t.window.get(), t.field.get(), Point{500, 500}), L"field tip");
  // Over an element whose chain has nothing: the fallback too.
  EXPECT_EQ(ResolveTooltip(t.window.get(), t.field.get(), Point{20, 10}), L"field tip");
  // Neither has anything.
  const TooltipQueryResult none = ResolveTooltipQuery(t.window.get(), t.button.get(), Point{20, 10});
  EXPECT_TRUE(none.text.empty());
  EXPECT_EQ(none.image, 0u);
  EXPECT_TRUE(ResolveTooltip(nullptr, nullptr, Point{}).empty());
}

TEST(TooltipTest, OverridesAnswerForThePoint) {
  class Ruler : public Element {
   public:
    std::wstring_view OnQueryTooltip(Point p) const override { return p.x < 50 ? L"left" : L""; }
    std::uint32_t OnQueryTooltipImage(Point) const override { return 3; }
  };
  auto root = Box(Rect{0, 0, 100, 100}, L"root");
  auto ruler = std::make_shared<Ruler>();
  ruler->bounds = Rect{0, 0, 100, 100};
  root->AddChild(ruler);
  const TooltipQueryResult left = ResolveTooltipQuery(root.get(), nullptr, Point{10, 10});
  EXPECT_EQ(left.text, L"left");
  EXPECT_EQ(left.image, 3u);
  EXPECT_EQ(ResolveTooltip(root.get(), nullptr, Point{80, 10}), L"root");
}

}  // namespace
}  // namespace zo::ui
