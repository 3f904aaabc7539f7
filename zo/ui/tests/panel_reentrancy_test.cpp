// Children that change the panel from inside their own measure or arrange:
// remove themselves, remove a sibling that is still to come, empty the panel
// or take the panel out of the tree. Run under the sanitize preset these also
// prove that no panel touches a freed child.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "zo/ui/anchor_panel.h"
#include "zo/ui/constraints.h"
#include "zo/ui/dock_panel.h"
#include "zo/ui/stack_panel.h"
#include "zo/ui/tests/panel_test_support.h"

namespace zo::ui {
namespace {

using testing::Box;
using testing::MakeBox;

enum class Phase { Measure, Arrange };

struct PanelKind {
  const char* name;
  std::function<std::shared_ptr<Element>()> make;
};

TEST(PanelReentrancyTest, ChildrenMayRemoveThemselvesSiblingsOrThePanelDuringLayout) {
  const PanelKind kinds[] = {
      {"horizontal stack", [] { return std::make_shared<StackPanel>(Orientation::Horizontal); }},
      {"vertical stack", [] { return std::make_shared<StackPanel>(Orientation::Vertical); }},
      {"anchor", [] { return std::make_shared<AnchorPanel>(); }},
      {"dock", [] { return std::make_shared<DockPanel>(); }},
  };
  struct Action {
    const char* what;
    // Run by the first child; gets the root, the panel and the three children.
    std::function<void(Element& root, Element& panel, std::vector<std::shared_ptr<Box>>& boxes)> run;
  } actions[] = {
      {"removes itself", [](Element&, Element& panel, auto& boxes) { panel.RemoveChild(boxes[0].get()); }},
      {"removes the next child and drops it",
       [](Element&, Element& panel, auto& boxes) {
         panel.RemoveChild(boxes[1].get());
         boxes[1].reset();
       }},
      {"clears the panel and drops everyone",
       [](Element&, Element& panel, auto& boxes) {
         panel.ClearChildren();
         boxes.clear();
       }},
      {"takes the panel out of the tree",
       [](Element& root, Element& panel, auto&) { root.RemoveChild(&panel); }},
      {"moves itself to the end", [](Element&, Element& panel, auto& boxes) { panel.AddChild(boxes[0]); }},
  };
  for (const PanelKind& kind : kinds) {
    for (const Action& action : actions) {
      for (const Phase phase : {Phase::Measure, Phase::Arrange}) {
        auto root = std::make_shared<Element>();
        std::shared_ptr<Element> panel = kind.make();
        root->AddChild(panel);
        std::vector<std::shared_ptr<Box>> boxes{MakeBox(300, 30), MakeBox(300, 20), MakeBox(300, 10)};
        for (const auto& box : boxes) box->flexShrink = 1;
        // Wider than the room, so a horizontal stack measures its children twice.
        for (const auto& box : boxes) panel->AddChild(box);
        if (auto* dock = dynamic_cast<DockPanel*>(panel.get())) {
          dock->SetChildDock(boxes[0].get(), DockPanel::Dock::Left);
          dock->SetChildDock(boxes[1].get(), DockPanel::Dock::Top);
        }
        Element& rootRef = *root;
        Element* panelRaw = panel.get();
        bool ran = false;
        std::function<void()> hook = [&rootRef, panelRaw, &boxes, &action, &ran] {
          ran = true;
          action.run(rootRef, *panelRaw, boxes);
        };
        // The panel is held only by the tree, so taking it out frees it once
        // the layout call that keeps it alive returns.
        panel.reset();
        (phase == Phase::Measure ? boxes[0]->onMeasure : boxes[0]->onArrange) = hook;
        root->Measure(Constraints{200, 200, 100, 100});
        root->Arrange(Rect{0, 0, 200, 100});
        // A second pass over whatever is left settles normally.
        root->Measure(Constraints{200, 200, 100, 100});
        root->Arrange(Rect{0, 0, 200, 100});
        for (const auto& box : boxes) {
          if (box && box->parent == nullptr) {
            EXPECT_EQ(box->hostWindow, nullptr);
          }
        }
        EXPECT_TRUE(ran) << kind.name << ": " << action.what;
        EXPECT_LE(root->children.size(), 1u) << kind.name << ": " << action.what;
      }
    }
  }
}

}  // namespace
}  // namespace zo::ui
