#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/automation_metrics.h"
#include "zo/ui/dock_host.h"
#include "zo/ui/dock_layout_edits.h"
#include "zo/ui/dock_manager.h"
#include "zo/ui/dockable_panel.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/panel_registry.h"
#include "zo/ui/renderer.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui::dock {
namespace {

using testing::FakeWindow;
using Orientation = DockNode::Orientation;

// Records what the host tells it.
class ProbePanel : public DockablePanel {
 public:
  ProbePanel(std::wstring id, std::wstring title, std::vector<std::wstring>* log)
      : DockablePanel(std::move(id), std::move(title)), log_(log) {
    focusable = true;
  }
  void OnPanelActivated() override { log_->push_back(L"activated " + id); }
  void OnPanelDeactivated() override { log_->push_back(L"deactivated " + id); }
  void OnHostWindowChanged(DockWindowHost*) override { log_->push_back(L"window " + id); }
  Size DockMinSize() const override { return minSize; }

  Size minSize;

 private:
  std::vector<std::wstring>* log_;
};

std::unique_ptr<DockNode> Group(std::vector<std::wstring> ids, int active = 0) {
  return DockNode::MakeTabGroup(std::move(ids), active);
}

std::string Text(const Rect& r) { return testing::RecordingRenderer::RectText(r); }

class DockHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SelectTheme("dark"));
    for (const wchar_t* id : {L"a", L"b", L"c", L"d", L"e"}) {
      registry.Register(id, std::wstring(L"Panel ") + id, [this, id] {
        return std::make_shared<ProbePanel>(id, std::wstring(L"Panel ") + id, &log);
      });
    }
    host = std::make_shared<DockHost>();
    host->manager->registry = &registry;
  }
  void TearDown() override {
    AutomationTestModeStorage() = false;
    SelectTheme("dark");
  }

  std::shared_ptr<ProbePanel> Probe(const wchar_t* id) const {
    return std::dynamic_pointer_cast<ProbePanel>(host->Panel(id));
  }
  void ArrangeHost(float width, float height) {
    host->Measure(Constraints{width, width, height, height});
    host->Arrange(Rect{0, 0, width, height});
  }

  PanelRegistry registry;
  std::vector<std::wstring> log;
  std::shared_ptr<DockHost> host;
};

TEST_F(DockHostTest, ConstructionWiresTheManagerAndTheChromeLayer) {
  EXPECT_NE(host->ownedManager, nullptr);
  EXPECT_EQ(host->manager->mainHost, host.get());
  EXPECT_EQ(host->name, L"DockHost");
  EXPECT_EQ(host->style.backgroundRole, &Theme::windowBackground);
  ASSERT_EQ(host->children.size(), 1u);
  EXPECT_EQ(host->children.back(), host->chromeLayer);
  EXPECT_EQ(host->chromeLayer->name, L"DockChrome");
  EXPECT_FALSE(host->chromeLayer->hitTestVisible);
  EXPECT_TRUE(host->chromeLayer->overlapsSiblings);

  // A floating host shares the manager; a main host that does not own its
  // manager is forgotten by it when it goes.
  auto floating = std::make_shared<DockHost>(host->manager);
  EXPECT_EQ(floating->ownedManager, nullptr);
  EXPECT_EQ(floating->manager, host->manager);
  EXPECT_EQ(host->manager->mainHost, host.get());
  DockManager external;
  {
    auto first = std::make_shared<DockHost>(&external);
    EXPECT_EQ(external.mainHost, first.get());
  }
  EXPECT_EQ(external.mainHost, nullptr);
  auto own = std::make_shared<DockHost>(nullptr);
  EXPECT_NE(own->ownedManager, nullptr);
  EXPECT_EQ(own->manager->mainHost, own.get());
}

TEST_F(DockHostTest, MeasureTakesTheConstraintsOrAFallbackWhenUnbounded) {
  const Size unbounded = host->OnMeasure(Constraints{0, 1e9f, 0, 1e9f});
  EXPECT_EQ(unbounded.width, 800);
  EXPECT_EQ(unbounded.height, 600);
  const Size bounded = host->OnMeasure(Constraints{0, 1200, 0, 900});
  EXPECT_EQ(bounded.width, 1200);
  EXPECT_EQ(bounded.height, 900);
}

TEST_F(DockHostTest, SyncPanelsAdoptsAndShowsOnlyActivePanels) {
  int layoutCalls = 0;
  std::vector<std::string> order;
  host->SetLayoutChangedHandler([&] { order.push_back("layout"); ++layoutCalls; });
  host->SetPanelVisibilityChangedHandler([&] { order.push_back("visibility"); });

  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a", L"b"}, 1), Group({L"c"})));
  EXPECT_EQ(order, std::vector<std::string>{"visibility"});  // SetLayout calls only this one
  ASSERT_EQ(host->children.size(), 4u);
  EXPECT_EQ(host->children.back(), host->chromeLayer);
  EXPECT_FALSE(Probe(L"a")->visible);
  EXPECT_TRUE(Probe(L"b")->visible);
  EXPECT_TRUE(Probe(L"c")->visible);
  EXPECT_EQ(Probe(L"b")->parent, host.get());
  EXPECT_EQ(host->Panel(L"d"), nullptr);  // never created by asking

  log.clear();
  order.clear();
  ASSERT_TRUE(tree::Activate(host->layout.get(), L"a"));
  host->NotifyLayoutChanged();
  EXPECT_EQ(order, (std::vector<std::string>{"layout", "visibility"}));
  EXPECT_EQ(log, std::vector<std::wstring>{L"deactivated b"});
  EXPECT_TRUE(Probe(L"a")->visible);
  EXPECT_FALSE(Probe(L"b")->visible);

  // An id the registry cannot build is skipped; the rest still shows.
  ASSERT_TRUE(tree::Insert(host->layout, L"ghost", nullptr, DockZone::Right));
  host->NotifyLayoutChanged();
  EXPECT_EQ(host->Panel(L"ghost"), nullptr);
  EXPECT_TRUE(Probe(L"c")->visible);
  EXPECT_EQ(host->children.back(), host->chromeLayer);
}

TEST_F(DockHostTest, SplitsShareTheSpaceLeftAfterTheBar) {
  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.3f, Group({L"a"}), Group({L"b"})));
  ArrangeHost(1005, 700);
  const DockNode& root = *host->layout;
  EXPECT_EQ(Text(root.first->bounds), "(0,0,300,700)");
  EXPECT_EQ(Text(root.splitBar), "(300,0,5,700)");
  EXPECT_EQ(Text(root.second->bounds), "(305,0,700,700)");
  // Panels fill their group's content, below the 26-high strip.
  EXPECT_EQ(Text(Probe(L"a")->bounds), "(0,26,300,674)");
  EXPECT_EQ(Text(Probe(L"b")->bounds), "(305,26,700,674)");
  EXPECT_EQ(Text(host->chromeLayer->bounds), "(0,0,1005,700)");

  // Stacked, and narrower than the bar itself.
  host->SetLayout(DockNode::MakeSplit(Orientation::Vertical, 0.5f, Group({L"a"}), Group({L"b"})));
  host->LayoutTree(host->layout.get(), Rect{10, 20, 100, 3});
  EXPECT_EQ(Text(host->layout->first->bounds), "(10,20,100,0)");
  EXPECT_EQ(Text(host->layout->splitBar), "(10,20,100,5)");
  EXPECT_EQ(host->layout->second->bounds.height, 0);
}

TEST_F(DockHostTest, ADockGapInsetsTheWholeTree) {
  Theme theme;
  theme.dockGap = 6;
  SetBaseTheme(theme);
  host->SetLayout(Group({L"a"}));
  ArrangeHost(1000, 700);
  EXPECT_EQ(Text(host->layout->bounds), "(6,6,988,688)");
}

TEST_F(DockHostTest, TabStripsAndContent) {
  auto group = Group({L"a", L"b"});
  host->LayoutTree(group.get(), Rect{0, 0, 400, 20});
  EXPECT_EQ(Text(group->tabStrip), "(0,0,400,20)");
  EXPECT_EQ(Text(group->content), "(0,20,400,0)");

  host->LayoutTree(group.get(), Rect{0, 0, 400, 300});
  EXPECT_EQ(Text(group->content), "(0,26,400,274)");
  // Without a window the widths are estimated from the labels ("Panel a":
  // 7 characters x 7 + 38).
  ASSERT_EQ(group->tabRects.size(), 2u);
  EXPECT_EQ(Text(group->tabRects[0]), "(0,0,87,26)");
  EXPECT_EQ(Text(group->tabRects[1]), "(87,0,87,26)");
  EXPECT_EQ(group->tabsWidth, 174);

  // Widths the painting pass measured win over the estimate, one per panel.
  group->tabWidths = {120, 90};
  host->LayoutTree(group.get(), Rect{0, 0, 400, 300});
  EXPECT_EQ(group->tabsWidth, 210);
  group->tabWidths = {120};
  host->LayoutTree(group.get(), Rect{0, 0, 400, 300});
  EXPECT_EQ(group->tabsWidth, 174);
  EXPECT_TRUE(group->tabWidths.empty());
}

TEST_F(DockHostTest, ALoneTabShrinksToItsStripAndNeverOverflows) {
  const struct {
    float strip;
    float tab;
  } cases[] = {{150, 150}, {222, 222}, {400, 200}};
  for (const auto& c : cases) {
    auto group = Group({L"a"});
    group->tabWidths = {200};
    host->LayoutTree(group.get(), Rect{0, 0, c.strip, 300});
    ASSERT_EQ(group->tabRects.size(), 1u);
    EXPECT_EQ(group->tabRects[0].width, c.tab) << c.strip;
    EXPECT_EQ(group->overflowButton.width, 0) << c.strip;
    EXPECT_EQ(group->tabScroll, 0) << c.strip;
  }
}

TEST_F(DockHostTest, OverflowingTabsScrollTheActiveTabIntoView) {
  auto group = Group({L"a", L"b", L"c", L"d"});
  group->tabWidths = {100, 100, 100, 100};
  host->LayoutTree(group.get(), Rect{0, 0, 250, 300});
  EXPECT_EQ(Text(group->overflowButton), "(228,0,22,26)");
  EXPECT_EQ(host->TabAreaVisibleWidth(*group), 228);
  EXPECT_EQ(group->tabScroll, 0);
  EXPECT_FALSE(group->revealActive);

  ASSERT_TRUE(tree::Activate(group.get(), L"d"));
  host->LayoutTree(group.get(), Rect{0, 0, 250, 300});
  EXPECT_EQ(group->tabScroll, 172);
  EXPECT_EQ(group->tabRects[3].x + group->tabRects[3].width, group->overflowButton.x);
  EXPECT_EQ(group->tabRects[0].x, -172);

  // Back to the first: its left edge meets the strip's start again; a wider
  // strip clamps a stale scroll.
  ASSERT_TRUE(tree::Activate(group.get(), L"a"));
  host->LayoutTree(group.get(), Rect{0, 0, 250, 300});
  EXPECT_EQ(group->tabScroll, 0);
  group->tabScroll = 500;
  host->LayoutTree(group.get(), Rect{0, 0, 1000, 300});
  EXPECT_EQ(group->tabScroll, 0);
  EXPECT_EQ(group->overflowButton.width, 0);
}

TEST_F(DockHostTest, BareStripsInsetTheTabs) {
  Theme theme;
  theme.dockGap = 8;
  theme.dockPanelInset = 6;
  theme.dockTabStripBare = true;
  SetBaseTheme(theme);
  auto group = Group({L"a", L"b", L"c", L"d"});
  group->tabWidths = {100, 100, 100, 100};
  host->LayoutTree(group.get(), Rect{0, 0, 262, 300});
  EXPECT_EQ(host->TabAreaInset(*group), 6);
  EXPECT_EQ(group->tabRects[0].x, 6);
  EXPECT_EQ(Text(group->overflowButton), "(234,0,22,26)");
  EXPECT_EQ(host->TabAreaVisibleWidth(*group), 228);
}

TEST_F(DockHostTest, HiddenSingleTabStrips) {
  host->SetHideSingleTabStrip(true);
  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a"}), Group({L"b", L"c"})));
  ArrangeHost(505, 400);
  const DockNode& root = *host->layout;
  EXPECT_EQ(Text(root.first->tabStrip), "(0,0,250,0)");
  EXPECT_EQ(Text(root.first->content), "(0,0,250,400)");
  EXPECT_TRUE(root.first->tabRects.empty());
  EXPECT_EQ(Text(Probe(L"a")->bounds), "(0,0,250,400)");
  EXPECT_EQ(root.second->tabStrip.height, 26);

  host->dirty = kDirtyNone;
  host->SetHideSingleTabStrip(true);
  EXPECT_EQ(host->dirty, kDirtyNone);
  host->SetHideSingleTabStrip(false);
  EXPECT_EQ(host->dirty & kDirtyMeasure, kDirtyMeasure);
}

TEST_F(DockHostTest, CachedTabWidthsLastUntilTheThemeChanges) {
  host->SetLayout(Group({L"a", L"b"}));
  ArrangeHost(600, 400);
  host->layout->tabWidths = {111, 99};
  ArrangeHost(600, 400);
  EXPECT_EQ(host->layout->tabWidths.size(), 2u);
  EXPECT_EQ(host->layout->tabsWidth, 210);

  ASSERT_TRUE(SelectTheme("light"));
  ArrangeHost(600, 400);
  EXPECT_TRUE(host->layout->tabWidths.empty());

  // The tab title size alone counts too.
  host->layout->tabWidths = {111, 99};
  Theme theme = BaseTheme();
  theme.smallFontSize = 12;
  SetBaseTheme(theme);
  ArrangeHost(600, 400);
  EXPECT_TRUE(host->layout->tabWidths.empty());
}

TEST_F(DockHostTest, TabsAreMeasuredWithTheWindowsRenderer) {
  Renderer renderer;
  FakeWindow window;
  window.renderer = &renderer;
  window.SetRoot(host);
  registry.Register(L"mixer", L"Audio Track Mixer", [this] {
    return std::make_shared<ProbePanel>(L"mixer", L"Audio Track Mixer", &log);
  });
  registry.Register(L"seq", L"Sequence 01 \u2014 final", [this] {
    return std::make_shared<ProbePanel>(L"seq", L"Sequence 01 \u2014 final", &log);
  }, PanelCapabilities{}, true);
  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"mixer", L"a", L"seq"}),
                                      Group({L"b"})));
  ArrangeHost(1400, 500);

  const Theme& theme = GetTheme();
  const float mixer =
      renderer.MeasureText(L"Audio Track Mixer", theme.smallFontSize, true, 1000000, kUiFontFamily, false,
                           TextKind::Interface)
          .width;
  ASSERT_GT(mixer, 40);
  const float seq = renderer
                        .MeasureText(L"Sequence 01 \u2014 final", theme.smallFontSize, true, 1000000,
                                     kUiFontFamily, false, TextKind::Verbatim)
                        .width;
  const DockNode& group = *host->layout->first;
  ASSERT_EQ(group.tabRects.size(), 3u);
  EXPECT_FLOAT_EQ(group.tabRects[0].width, mixer + 42);
  EXPECT_FLOAT_EQ(group.tabRects[1].width, std::max(60.0f, host->TabWidth(renderer, L"a")));
  EXPECT_FLOAT_EQ(group.tabRects[2].width, seq + 42);
  EXPECT_NE(group.tabRects[0].width, host->EstimatedTabWidth(L"mixer"));
  EXPECT_TRUE(host->TabLabelAlreadyTranslated(L"seq"));
  EXPECT_FALSE(host->TabLabelAlreadyTranslated(L"mixer"));

  // The single-tab floor: a lone tab's width; a horizontal split adds up.
  EXPECT_FLOAT_EQ(host->SingleTabFloor(host->layout->second.get()), host->TabWidth(renderer, L"b"));
  EXPECT_EQ(host->SingleTabFloor(host->layout->first.get()), 0);
  EXPECT_FLOAT_EQ(host->SingleTabFloor(host->layout.get()), host->TabWidth(renderer, L"b") + 5);
  window.SetRoot(nullptr);
}

TEST_F(DockHostTest, LabelsComeFromPanelsThenTheRegistryThenTheId) {
  EXPECT_EQ(host->TabLabel(L"c"), L"Panel c");  // registry, not created
  EXPECT_EQ(host->Panel(L"c"), nullptr);
  host->SetLayout(Group({L"c"}));
  Probe(L"c")->SetTitle(L"Renamed");
  EXPECT_EQ(host->TabLabel(L"c"), L"Renamed");
  EXPECT_EQ(host->TabLabel(L"stray"), L"stray");
  host->manager->registry = nullptr;
  EXPECT_EQ(host->TabLabel(L"d"), L"d");
  EXPECT_FALSE(host->TabLabelAlreadyTranslated(L"d"));
}

TEST_F(DockHostTest, MinimumPaneSizes) {
  const float bar = DockSplitBarSize();
  auto wide = DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a", L"b"}), Group({L"c", L"d"}));
  EXPECT_EQ(host->PaneMinWidth(wide.get()), 80 + bar + 80);
  EXPECT_EQ(host->PaneMinHeight(wide.get()), 80);
  auto tall = DockNode::MakeSplit(Orientation::Vertical, 0.5f, Group({L"a", L"b"}), Group({L"c", L"d"}));
  EXPECT_EQ(host->PaneMinWidth(tall.get()), 80);
  EXPECT_EQ(host->PaneMinHeight(tall.get()), 80 + bar + 80);
  EXPECT_EQ(host->PaneMinWidth(nullptr), 0);

  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a"}), Group({L"b", L"c"})));
  Probe(L"a")->minSize = Size{320, 0};
  Probe(L"b")->minSize = Size{500, 500};
  EXPECT_EQ(host->PaneMinWidth(host->layout->first.get()), 320);
  EXPECT_EQ(host->PaneMinHeight(host->layout->first.get()), 80);
  EXPECT_EQ(host->PaneMinWidth(host->layout->second.get()), 80);  // shared group: no effect
  EXPECT_EQ(host->PaneMinWidth(host->layout.get()), 320 + bar + 80);
}

TEST_F(DockHostTest, SetLayoutGivesFocusBackThroughTheGroupThatHoldsIt) {
  FakeWindow window;
  window.SetRoot(host);
  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a"}), Group({L"b"})));
  window.SetFocusElement(Probe(L"b").get());
  ASSERT_EQ(host->FocusedPanelId(), L"b");

  // b is in the new layout, behind c: its group's active panel takes over.
  log.clear();
  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a"}), Group({L"c", L"b"}, 0)));
  EXPECT_EQ(std::count(log.begin(), log.end(), L"activated c"), 1);
  EXPECT_EQ(window.FocusElement(), Probe(L"c").get());

  // c is not in the next layout: the first group's active panel.
  log.clear();
  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"d", L"e"}, 1), Group({L"a"})));
  EXPECT_EQ(std::count(log.begin(), log.end(), L"activated e"), 1);
  EXPECT_EQ(host->FocusedPanelId(), L"e");

  // No focus: nobody is activated.
  window.SetFocusElement(nullptr);
  log.clear();
  host->SetLayout(Group({L"a", L"b"}));
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::wstring& l) { return l.rfind(L"activated", 0) == 0; }),
            0);
  window.SetRoot(nullptr);
}

TEST_F(DockHostTest, FocusedPanelIdWithoutAWindowAndOutsideTheHost) {
  host->SetLayout(Group({L"a"}));
  EXPECT_EQ(host->FocusedPanelId(), L"");
  auto inner = std::make_shared<Element>();
  Probe(L"a")->AddChild(inner);
  inner->focused = true;
  EXPECT_EQ(host->FocusedPanelId(), L"a");
  inner->focused = false;

  // A window whose focus is outside this host.
  auto root = std::make_shared<Element>();
  auto outside = std::make_shared<Element>();
  outside->focusable = true;
  root->AddChild(outside);
  root->AddChild(host);
  FakeWindow window;
  window.SetRoot(root);
  window.SetFocusElement(outside.get());
  ASSERT_EQ(window.FocusElement(), outside.get());
  EXPECT_EQ(host->FocusedPanelId(), L"");
  window.SetRoot(nullptr);
}

TEST_F(DockHostTest, ClosingAPanelMidDragLeavesNoDanglingNodes) {
  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.4f, Group({L"a"}),
                                      DockNode::MakeSplit(Orientation::Vertical, 0.5f, Group({L"b"}), Group({L"c"}))));
  ArrangeHost(800, 600);
  // A drag of the inner split's bar, a drop preview on [c], the pointer over [b].
  host->splitDrag = DockNodeRef(host->layout->second.get());
  host->dropTarget = DockNodeRef(host->layout->second->second.get());
  host->dropZone = DockZone::Left;
  host->hoverOverflowGroup = DockNodeRef(host->layout->second->first.get());

  // c closes: the inner split collapses into [b] and [c] is destroyed.
  ASSERT_TRUE(tree::Remove(host->layout, L"c"));
  EXPECT_EQ(host->Resolve(host->splitDrag), nullptr);
  EXPECT_EQ(host->Resolve(host->dropTarget), nullptr);
  EXPECT_NE(host->Resolve(host->hoverOverflowGroup), nullptr);  // [b] survives as it was
  host->NotifyLayoutChanged();
  EXPECT_FALSE(host->splitDrag.IsSet());
  EXPECT_FALSE(host->dropTarget.IsSet());
  EXPECT_EQ(host->dropZone, DockZone::None);
  EXPECT_FALSE(host->hoverOverflowGroup.IsSet());  // hover is cleared on every change
  ArrangeHost(800, 600);

  // A drag on a split that survives the edit goes on.
  host->splitDrag = DockNodeRef(host->layout.get());
  host->dropTarget.Reset();
  host->dropZone = DockZone::Right;  // the whole host
  ASSERT_TRUE(tree::Insert(host->layout, L"d", host->layout->second.get(), DockZone::Bottom));
  host->NotifyLayoutChanged();
  EXPECT_EQ(host->Resolve(host->splitDrag), host->layout.get());
  EXPECT_EQ(host->dropZone, DockZone::Right);

  // Replacing the layout drops every reference and gesture.
  host->SetLayout(Group({L"a"}));
  EXPECT_FALSE(host->splitDrag.IsSet());
  EXPECT_EQ(host->dropZone, DockZone::None);
  ArrangeHost(800, 600);
}

TEST_F(DockHostTest, APanelDragLosesItsTargetWhenTheTargetGroupGoes) {
  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a", L"b"}), Group({L"c"})));
  auto floating = std::make_shared<DockHost>(host->manager);
  floating->SetLayout(Group({L"d"}));
  DockManager::PanelDragState& drag = host->manager->drag;
  drag.active = true;
  drag.sourceHost = floating.get();
  drag.panelId = L"d";
  drag.targetHost = host.get();
  drag.targetGroup = DockNodeRef(host->layout->second.get());
  drag.targetZone = DockZone::Center;
  drag.targetTabIndex = 1;

  // An edit that keeps the group keeps the target.
  ASSERT_TRUE(tree::Activate(host->layout.get(), L"a"));
  host->NotifyLayoutChanged();
  EXPECT_EQ(host->Resolve(drag.targetGroup), host->layout->second.get());
  EXPECT_EQ(drag.targetZone, DockZone::Center);

  // c closes mid-drag: its group is destroyed and the target goes with it;
  // the drag itself runs on.
  ASSERT_TRUE(tree::Remove(host->layout, L"c"));
  host->NotifyLayoutChanged();
  EXPECT_EQ(drag.targetHost, nullptr);
  EXPECT_FALSE(drag.targetGroup.IsSet());
  EXPECT_EQ(drag.targetZone, DockZone::None);
  EXPECT_EQ(drag.targetTabIndex, -1);
  EXPECT_TRUE(drag.active);

  // A host that goes away takes the drag's references to it along.
  drag.targetHost = host.get();
  drag.targetGroup = DockNodeRef(host->layout.get());
  floating.reset();
  EXPECT_FALSE(drag.active);
  EXPECT_EQ(drag.sourceHost, nullptr);
  EXPECT_EQ(drag.targetHost, nullptr);
  auto target = std::make_shared<DockHost>(host->manager);
  drag.active = true;
  drag.sourceHost = host.get();
  drag.targetHost = target.get();
  target.reset();
  EXPECT_TRUE(drag.active);
  EXPECT_EQ(drag.targetHost, nullptr);
}

TEST_F(DockHostTest, SetLayoutCancelsAPanelDragAndLeavesMaximisedMode) {
  host->SetLayout(Group({L"a"}));
  host->manager->drag.active = true;
  host->maximized = true;
  host->savedLayout = Group({L"a", L"b"});
  host->maximizedPanelId = L"a";
  host->closePressed = true;
  host->closePanelId = L"a";
  host->tabPressed = true;
  host->tabDragPanelId = L"a";
  host->SetLayout(Group({L"b"}));
  EXPECT_FALSE(host->manager->drag.active);
  EXPECT_FALSE(host->maximized);
  EXPECT_EQ(host->savedLayout, nullptr);
  EXPECT_TRUE(host->maximizedPanelId.empty());
  EXPECT_FALSE(host->closePressed);
  EXPECT_TRUE(host->closePanelId.empty());
  // A pressed tab is left to the input code.
  EXPECT_TRUE(host->tabPressed);
  EXPECT_EQ(host->tabDragPanelId, L"a");
}

TEST_F(DockHostTest, CloneLayoutCopiesTheFullLayout) {
  EXPECT_EQ(host->CloneLayout(), nullptr);
  host->SetLayout(Group({L"a", L"b"}, 1));
  auto copy = host->CloneLayout();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->StructurallyEquals(*host->layout));
  EXPECT_NE(copy.get(), host->layout.get());

  host->maximized = true;
  host->savedLayout = DockNode::MakeSplit(Orientation::Horizontal, 0.5f, Group({L"a"}), Group({L"b"}));
  copy = host->CloneLayout();
  EXPECT_TRUE(copy->StructurallyEquals(*host->savedLayout));
}

TEST_F(DockHostTest, WindowChangesReachEachPanelOnce) {
  host->SetLayout(Group({L"a", L"b"}));
  int token = 0;
  auto* window = reinterpret_cast<DockWindowHost*>(&token);
  log.clear();
  host->SetDockWindowHost(window);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"window a", L"window b"}));
  EXPECT_EQ(Probe(L"a")->dockWindowHost, window);
  log.clear();
  host->SetDockWindowHost(window);
  EXPECT_TRUE(log.empty());
  // A panel adopted later is told as well.
  ASSERT_TRUE(tree::Insert(host->layout, L"c", nullptr, DockZone::Left));
  host->NotifyLayoutChanged();
  EXPECT_EQ(log, std::vector<std::wstring>{L"window c"});
  EXPECT_EQ(Probe(L"c")->dockWindowHost, window);
}

TEST_F(DockHostTest, PublishesRootSplitMetricsInAutomationTestMode) {
  FakeWindow window;
  window.SetRoot(host);
  host->SetLayout(DockNode::MakeSplit(Orientation::Vertical, 0.25f, Group({L"a"}), Group({L"b"})));
  ArrangeHost(800, 605);
  EXPECT_EQ(window.AutomationMetric("dock_root_split_ratio"), nullptr);  // off: nothing recorded

  AutomationTestModeStorage() = true;
  ArrangeHost(800, 605);
  const struct {
    const char* name;
    double value;
  } expected[] = {{"dock_root_split_ratio", 0.25}, {"dock_root_split_x", 0},       {"dock_root_split_y", 150},
                  {"dock_root_split_width", 800},  {"dock_root_split_height", 5}, {"dock_root_split_vertical", 1}};
  for (const auto& e : expected) {
    const double* value = window.AutomationMetric(e.name);
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_DOUBLE_EQ(*value, e.value) << e.name;
  }
  host->SetLayout(Group({L"a"}));
  ArrangeHost(800, 605);
  EXPECT_DOUBLE_EQ(*window.AutomationMetric("dock_root_split_ratio"), -1);
  EXPECT_DOUBLE_EQ(*window.AutomationMetric("dock_root_split_vertical"), 0);
  window.SetRoot(nullptr);
}

TEST_F(DockHostTest, LaysOutAndPaintsAsTheRootOfAHeadlessHost) {
  HeadlessHost headless;
  ASSERT_TRUE(headless.Create(640, 480, 96, nullptr));
  headless.SetRoot(host);
  host->SetLayout(DockNode::MakeSplit(Orientation::Horizontal, 0.25f, Group({L"a", L"b"}), Group({L"c"})));
  ASSERT_TRUE(headless.Render());
  EXPECT_EQ(Text(host->bounds), "(0,0,640,480)");
  EXPECT_EQ(Text(Probe(L"a")->bounds), "(0,26,158.75,454)");
  EXPECT_EQ(Text(Probe(L"c")->bounds), "(163.75,26,476.25,454)");
  EXPECT_EQ(Probe(L"b")->bounds.width, 0);  // hidden behind a
  EXPECT_EQ(headless.HitTest(Point{300, 200}), Probe(L"c").get());
  headless.SetRoot(nullptr);
}

}  // namespace
}  // namespace zo::ui::dock
