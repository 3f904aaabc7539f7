#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/platform/json.h"
#include "zo/ui/dockable_panel.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui::dock {
namespace {

using testing::FakeWindow;
using testing::RecordingRenderer;

class DockablePanelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SelectTheme("dark")); }
  void TearDown() override { SelectTheme("dark"); }

  static void UseDockLook(float gap, float radius, bool bare) {
    Theme theme;
    theme.dockGap = gap;
    theme.dockPanelInset = radius;
    theme.dockTabStripBare = bare;
    SetBaseTheme(theme);
  }

  std::shared_ptr<DockablePanel> Placed() {
    auto panel = std::make_shared<DockablePanel>(L"viewer", L"Viewer");
    panel->bounds = Rect{10, 40, 200, 100};
    return panel;
  }
};

TEST_F(DockablePanelTest, ConstructionSetsUpTheElement) {
  auto panel = std::make_shared<DockablePanel>(L"timeline.3", L"Timeline");
  EXPECT_EQ(panel->id, L"timeline.3");
  EXPECT_EQ(panel->name, L"timeline.3");
  EXPECT_EQ(panel->accessibleName, L"Timeline");
  EXPECT_TRUE(panel->clipChildren);
  EXPECT_EQ(panel->style.backgroundRole, &Theme::panelBackground);
  EXPECT_TRUE(panel->subtitle.empty());
  EXPECT_FALSE(panel->titleAlreadyTranslated);
  EXPECT_FALSE(panel->tabTitleLive);
  EXPECT_EQ(panel->dockWindowHost, nullptr);
  EXPECT_TRUE(panel->SaveWorkspaceState().IsNull());
  EXPECT_EQ(panel->DockMinSize().width, 0);
  EXPECT_EQ(panel->DockMinSize().height, 0);

  // Found by id in a tree.
  auto root = std::make_shared<Element>();
  root->AddChild(panel);
  EXPECT_EQ(root->FindByName(L"timeline.3"), panel);
}

TEST_F(DockablePanelTest, SettersRepaintOnlyWhenTheyMust) {
  auto panel = Placed();
  const struct {
    const char* what;
    std::function<void()> change;
    bool repaints;
  } steps[] = {
      {"same title", [&] { panel->SetTitle(L"Viewer"); }, true},
      {"new title", [&] { panel->SetTitle(L"Program"); }, true},
      {"same translated flag", [&] { panel->SetTitleAlreadyTranslated(false); }, false},
      {"new translated flag", [&] { panel->SetTitleAlreadyTranslated(true); }, true},
      {"same live flag", [&] { panel->SetTabTitleLive(false); }, false},
      {"new live flag", [&] { panel->SetTabTitleLive(true); }, true},
      {"same subtitle", [&] { panel->SetSubtitle(L""); }, false},
      {"new subtitle", [&] { panel->SetSubtitle(L"A001"); }, true},
  };
  for (const auto& step : steps) {
    panel->dirty = kDirtyNone;
    step.change();
    EXPECT_EQ(panel->dirty, step.repaints ? kDirtyPaint : kDirtyNone) << step.what;
  }
  EXPECT_EQ(panel->title, L"Program");
  EXPECT_EQ(panel->accessibleName, L"Program");
  EXPECT_TRUE(panel->accessibleNameTranslated);
  EXPECT_TRUE(panel->tabTitleLive);
  EXPECT_EQ(panel->subtitle, L"A001");
}

TEST_F(DockablePanelTest, BackgroundRoundsOnlyWithAGapAndARadius) {
  const struct {
    float gap;
    float radius;
    bool bare;
    std::vector<std::string> calls;
  } cases[] = {
      {0, 6, true, {"FillRect (10,40,200,100) a=1"}},
      {8, 0.5f, false, {"FillRect (10,40,200,100) a=1"}},
      {8, 6, false,
       {"PushClip (10,40,200,100)", "FillRoundedRect (10,34,200,106) a=1 r=6", "PopClip"}},
      {8, 6, true, {"FillRoundedRect (10,40,200,100) a=1 r=6"}},
  };
  for (const auto& c : cases) {
    UseDockLook(c.gap, c.radius, c.bare);
    auto panel = Placed();
    RecordingRenderer renderer;
    panel->OnPaintBackground(renderer);
    EXPECT_EQ(renderer.calls, c.calls) << c.gap << " " << c.radius << " " << c.bare;
  }
}

TEST_F(DockablePanelTest, FocusRingOnlyWhileKeyboardFocusShows) {
  auto panel = Placed();
  panel->focusable = true;
  FakeWindow window;
  window.SetRoot(panel);
  window.SetFocusElement(panel.get());
  ASSERT_TRUE(panel->focused);

  window.focusVisible = false;
  RecordingRenderer hidden;
  panel->OnPaintForeground(hidden);
  EXPECT_TRUE(hidden.calls.empty());

  window.focusVisible = true;
  RecordingRenderer shown;
  panel->OnPaintForeground(shown);
  EXPECT_EQ(shown.calls, std::vector<std::string>{"DrawRoundedRect (10.75,40.75,198.5,98.5) a=1 r=4 w=1.5"});

  window.SetFocusElement(nullptr);
  RecordingRenderer unfocused;
  panel->OnPaintForeground(unfocused);
  EXPECT_TRUE(unfocused.calls.empty());
}

}  // namespace
}  // namespace zo::ui::dock
