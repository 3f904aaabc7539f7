// Which elements a host may hover, press and bubble input to.

#include "zo/ui/accessibility_scope.h"

#include <gtest/gtest.h>

#include <memory>

#include "zo/ui/element.h"

namespace zo::ui {
namespace {

// root holds `panel` (holding `button`) and `dialog` (holding `field`).
struct Tree {
  Tree() {
    panel->AddChild(button);
    dialog->AddChild(field);
    root->AddChild(panel);
    root->AddChild(dialog);
  }
  std::shared_ptr<Element> root = std::make_shared<Element>();
  std::shared_ptr<Element> panel = std::make_shared<Element>();
  std::shared_ptr<Element> button = std::make_shared<Element>();
  std::shared_ptr<Element> dialog = std::make_shared<Element>();
  std::shared_ptr<Element> field = std::make_shared<Element>();
};

TEST(AccessibilityScopeTest, VisibleEnabledAndInsideTheTopmostScope) {
  struct Case {
    const char* name;
    void (*setUp)(Tree&);
    bool buttonInteracts, buttonInScope, fieldInteracts;
  };
  const Case cases[] = {
      {"plain tree", [](Tree&) {}, true, true, true},
      {"hidden root", [](Tree& t) { t.root->visible = false; }, false, false, false},
      {"hidden parent", [](Tree& t) { t.panel->visible = false; }, false, false, true},
      {"disabled parent", [](Tree& t) { t.panel->enabled = false; }, false, true, true},
      {"modal dialog", [](Tree& t) { t.dialog->focusScope = true; }, false, false, true},
      {"hidden modal dialog",
       [](Tree& t) {
         t.dialog->focusScope = true;
         t.dialog->visible = false;
       },
       true, true, false},
      {"the root is the scope", [](Tree& t) { t.root->focusScope = true; }, true, true, true},
      {"the later scope is on top",
       [](Tree& t) {
         t.dialog->focusScope = true;
         t.field->focusScope = true;
       },
       false, false, true},
      {"an earlier scope lies under", [](Tree& t) { t.panel->focusScope = true; }, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t;
    c.setUp(t);
    EXPECT_EQ(CanInteractAccessibly(t.root.get(), t.button.get()), c.buttonInteracts);
    EXPECT_EQ(IsInAccessibleInputScope(t.root.get(), t.button.get()), c.buttonInScope);
    EXPECT_EQ(CanInteractAccessibly(t.root.get(), t.field.get()), c.fieldInteracts);
  }
}

TEST(AccessibilityScopeTest, NullsAndElementsOutsideTheRoot) {
  Tree t;
  auto stranger = std::make_shared<Element>();
  EXPECT_FALSE(CanInteractAccessibly(nullptr, t.button.get()));
  EXPECT_FALSE(CanInteractAccessibly(t.root.get(), nullptr));
  EXPECT_FALSE(CanInteractAccessibly(t.root.get(), stranger.get()));
  EXPECT_FALSE(IsInAccessibleInputScope(t.root.get(), stranger.get()));
  // Asked from a subtree root, only that subtree counts.
  EXPECT_FALSE(CanInteractAccessibly(t.panel.get(), t.field.get()));
  EXPECT_TRUE(CanInteractAccessibly(t.panel.get(), t.button.get()));
  // Enabled matters above the root as well.
  t.root->enabled = false;
  EXPECT_FALSE(CanInteractAccessibly(t.panel.get(), t.button.get()));
  EXPECT_TRUE(IsInAccessibleInputScope(t.panel.get(), t.button.get()));
}

}  // namespace
}  // namespace zo::ui
