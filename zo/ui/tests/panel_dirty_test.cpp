// What the panels and their ancestors must redo after the panels' own setters
// and after their children change, and that a relayout then reflects the
// change.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/anchor_panel.h"
#include "zo/ui/constraints.h"
#include "zo/ui/dock_panel.h"
#include "zo/ui/stack_panel.h"
#include "zo/ui/tests/panel_test_support.h"

namespace zo::ui {
namespace {

using testing::Box;
using testing::MakeBox;
using testing::RectIs;
using testing::ScaleGuard;

// root -> panel -> first, second, laid out once and then marked clean.
struct Tree {
  std::shared_ptr<Element> root = std::make_shared<Element>();
  std::shared_ptr<Element> panel;
  std::shared_ptr<Box> first = MakeBox(40, 10);
  std::shared_ptr<Box> second = MakeBox(40, 10);

  explicit Tree(std::shared_ptr<Element> p) : panel(std::move(p)) {
    root->AddChild(panel);
    panel->AddChild(first);
    panel->AddChild(second);
    Layout();
    for (Element* e :
         {root.get(), panel.get(), static_cast<Element*>(first.get()), static_cast<Element*>(second.get())}) {
      e->dirty = kDirtyNone;
    }
  }
  void Layout() {
    root->Measure(Constraints{200, 200, 100, 100});
    root->Arrange(Rect{0, 0, 200, 100});
  }
};

struct PanelKind {
  const char* name;
  std::function<std::shared_ptr<Element>()> make;
};

std::vector<PanelKind> Kinds() {
  return {
      {"stack", [] { return std::make_shared<StackPanel>(Orientation::Vertical); }},
      {"anchor", [] { return std::make_shared<AnchorPanel>(); }},
      {"dock", [] { return std::make_shared<DockPanel>(); }},
  };
}

TEST(PanelDirtyTest, LayoutCleansThePanelAndChildChangesDirtyItAndItsAncestors) {
  ScaleGuard scale(1.0f);
  struct Change {
    const char* what;
    std::function<void(Tree&)> apply;
    DirtyFlags panel;
    DirtyFlags root;
  } changes[] = {
      {"child hidden", [](Tree& t) { t.first->SetVisible(false); }, kDirtyAll, kDirtyAll},
      {"child measure", [](Tree& t) { t.first->Invalidate(kDirtyMeasure); }, kDirtyAll, kDirtyAll},
      {"child arrange", [](Tree& t) { t.first->Invalidate(kDirtyArrange); }, kDirtyArrange | kDirtyPaint,
       kDirtyArrange | kDirtyPaint},
      {"child paint", [](Tree& t) { t.first->Invalidate(kDirtyPaint); }, kDirtyPaint, kDirtyPaint},
      {"child removed", [](Tree& t) { t.panel->RemoveChild(t.second.get()); }, kDirtyAll, kDirtyAll},
      {"child added", [](Tree& t) { t.panel->AddChild(MakeBox(5, 5)); }, kDirtyAll, kDirtyAll},
  };
  for (const PanelKind& kind : Kinds()) {
    for (const Change& change : changes) {
      Tree tree(kind.make());
      change.apply(tree);
      EXPECT_EQ(tree.panel->dirty, change.panel) << kind.name << ": " << change.what;
      EXPECT_EQ(tree.root->dirty, change.root) << kind.name << ": " << change.what;
      tree.Layout();
      EXPECT_EQ(tree.panel->dirty & (kDirtyMeasure | kDirtyArrange), kDirtyNone)
          << kind.name << ": " << change.what;
    }
  }
}

TEST(PanelDirtyTest, PanelSettersInvalidateEverythingEvenWithoutAChange) {
  struct Setter {
    const char* what;
    std::function<std::shared_ptr<Element>()> make;
    std::function<void(Element&)> apply;
  } setters[] = {
      {"same orientation", [] { return std::make_shared<StackPanel>(Orientation::Vertical); },
       [](Element& e) { static_cast<StackPanel&>(e).SetOrientation(Orientation::Vertical); }},
      {"spacing", [] { return std::make_shared<StackPanel>(Orientation::Vertical); },
       [](Element& e) { static_cast<StackPanel&>(e).SetSpacing(0); }},
      {"spacing role", [] { return std::make_shared<StackPanel>(Orientation::Vertical); },
       [](Element& e) { static_cast<StackPanel&>(e).SetSpacingRole(&Theme::spacingS); }},
      {"spacing roles", [] { return std::make_shared<StackPanel>(Orientation::Vertical); },
       [](Element& e) { static_cast<StackPanel&>(e).SetSpacingRoles(&Theme::spacingS, &Theme::spacingXS); }},
      {"child dock", [] { return std::make_shared<DockPanel>(); },
       [](Element& e) {
         static_cast<DockPanel&>(e).SetChildDock(e.children[0].get(), DockPanel::Dock::Fill);
       }},
  };
  for (const Setter& setter : setters) {
    Tree tree(setter.make());
    setter.apply(*tree.panel);
    EXPECT_EQ(tree.panel->dirty, kDirtyAll) << setter.what;
    EXPECT_EQ(tree.root->dirty, kDirtyAll) << setter.what;
  }
}

TEST(PanelDirtyTest, HiddenChildrenLeaveNoRoomInAStackOrADock) {
  ScaleGuard scale(1.0f);
  auto stack = std::make_shared<StackPanel>(Orientation::Vertical);
  stack->SetSpacing(5);
  Tree stacked(stack);
  EXPECT_TRUE(RectIs(stacked.second->bounds, Rect{0, 15, 200, 10}));
  stacked.first->SetVisible(false);
  stacked.Layout();
  EXPECT_TRUE(RectIs(stacked.second->bounds, Rect{0, 0, 200, 10}));
  EXPECT_EQ(stack->desiredSize, (Size{40, 10}));

  auto dock = std::make_shared<DockPanel>();
  Tree docked(dock);
  dock->SetChildDock(docked.first.get(), DockPanel::Dock::Top);
  docked.Layout();
  EXPECT_TRUE(RectIs(docked.second->bounds, Rect{0, 10, 200, 90}));
  docked.first->SetVisible(false);
  docked.Layout();
  EXPECT_TRUE(RectIs(docked.second->bounds, Rect{0, 0, 200, 100}));
}

}  // namespace
}  // namespace zo::ui
