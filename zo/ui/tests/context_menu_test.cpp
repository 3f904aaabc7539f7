// Context menus gathered from an element and its ancestors: merging,
// renumbering, guards, staleness, and handlers that do the worst thing while
// the menu is built, shown or chosen from.

#include "zo/ui/context_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/ui_text.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/menu_item.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using testing::FakeWindow;

MenuItem Item(int id, std::wstring text, bool enabled = true) {
  MenuItem item;
  item.id = id;
  item.text = std::move(text);
  item.enabled = enabled;
  return item;
}

MenuItem Separator() { return MenuItem{}; }

MenuItem Submenu(std::wstring text, std::vector<MenuItem> children, bool enabled = true) {
  MenuItem item;
  item.text = std::move(text);
  item.children = std::move(children);
  item.enabled = enabled;
  return item;
}

std::vector<std::wstring> Texts(const std::vector<MenuItem>& items) {
  std::vector<std::wstring> out;
  for (const MenuItem& item : items) out.push_back(item.text);
  return out;
}

// An element whose context-menu handler is supplied by the test.
class MenuElement : public Element {
 public:
  std::function<bool(MenuElement&, Point)> onMenu;
  std::function<bool(MenuElement&, Point)> onKeyboardMenu;
  int menuCalls = 0;
  bool sawCapture = false;

  bool OnContextMenu(Point p) override {
    ++menuCalls;
    sawCapture = ScopedContextMenuCapture::current_ != nullptr;
    if (!onMenu) return false;
    // Copied: the handler may destroy this element.
    const auto handler = onMenu;
    return handler(*this, p);
  }
  bool OnKeyboardContextMenu(Point p) override {
    if (onKeyboardMenu) {
      const auto handler = onKeyboardMenu;
      return handler(*this, p);
    }
    return Element::OnKeyboardContextMenu(p);
  }
};

// A window with root > panel > target; the root contributes.
struct Scene {
  Scene() {
    root->name = L"root";
    panel->name = L"panel";
    target->name = L"target";
    panel->AddChild(target);
    root->AddChild(panel);
    window.SetRoot(root);
  }
  // The target shows two items, "Cut" (7) and "Paste" (9), into `chosen`.
  void TargetShowsTwoItems() {
    target->onMenu = [this](MenuElement& self, Point p) {
      return self.ShowHostContextMenu(
          p, {Item(7, L"Cut"), Item(9, L"Paste")},
          [this](int id) { chosen.push_back(L"target " + std::to_wstring(id)); }, false, Rect{},
          [this] { dismissals.push_back(L"target"); });
    };
  }
  // The root contributes `items`, choosing into `chosen`.
  void RootContributes(std::vector<MenuItem> items) {
    root->contextMenuContributor = [this, items](Element&, const Element::ContextMenuRequest&,
                                                 ContextMenuBuilder& builder) {
      ++contributions;
      builder.Append(items, [this](int id) { chosen.push_back(L"root " + std::to_wstring(id)); });
    };
  }
  bool Dispatch() { return target->DispatchContextMenu({Point{5, 5}, false}); }

  FakeWindow window;
  std::shared_ptr<MenuElement> root = std::make_shared<MenuElement>();
  std::shared_ptr<MenuElement> panel = std::make_shared<MenuElement>();
  std::shared_ptr<MenuElement> target = std::make_shared<MenuElement>();
  std::vector<std::wstring> chosen;
  std::vector<std::wstring> dismissals;
  int contributions = 0;
};

const std::wstring kViewChanged = L"The view changed. Open the context menu again.";

TEST(ContextMenuTest, WithoutContributorTheHandlerAloneAnswers) {
  for (const bool handled : {false, true}) {
    Scene scene;
    scene.target->onMenu = [handled](MenuElement&, Point) { return handled; };
    EXPECT_EQ(scene.Dispatch(), handled);
    EXPECT_FALSE(scene.target->sawCapture) << "no builder without a contributor";
    EXPECT_EQ(scene.window.menuRequests, 0);
  }
  // The keyboard form goes to OnKeyboardContextMenu.
  Scene scene;
  Point seen{-1, -1};
  scene.target->onKeyboardMenu = [&seen](MenuElement&, Point p) {
    seen = p;
    return true;
  };
  EXPECT_TRUE(scene.target->DispatchContextMenu({Point{3, 4}, true}));
  EXPECT_EQ(seen, (Point{3, 4}));
  EXPECT_EQ(scene.target->menuCalls, 0);
}

TEST(ContextMenuTest, MergesHandlerAndContributorAndRoutesChoicesBack) {
  Scene scene;
  scene.TargetShowsTwoItems();
  scene.RootContributes({Separator(), Item(3, L"Inspect")});
  EXPECT_TRUE(scene.Dispatch());
  EXPECT_TRUE(scene.target->sawCapture);
  ASSERT_TRUE(scene.window.menuOpen);
  const auto& items = scene.window.menu.items;
  EXPECT_EQ(Texts(items), (std::vector<std::wstring>{L"Cut", L"Paste", L"", L"Inspect"}));
  EXPECT_EQ(items[0].id, 1);
  EXPECT_EQ(items[1].id, 2);
  EXPECT_EQ(items[2].id, 0);
  EXPECT_EQ(items[3].id, 3);
  EXPECT_FALSE(scene.window.menu.keyboard);
  EXPECT_EQ(scene.window.menu.point, (Point{5, 5}));

  EXPECT_TRUE(scene.window.Choose(3));
  EXPECT_EQ(scene.chosen, (std::vector<std::wstring>{L"root 3"}));
  EXPECT_EQ(scene.dismissals, (std::vector<std::wstring>{L"target"}));

  scene.chosen.clear();
  EXPECT_TRUE(scene.Dispatch());
  EXPECT_TRUE(scene.window.Choose(2));
  EXPECT_EQ(scene.chosen, (std::vector<std::wstring>{L"target 9"}));
  // Identifiers outside the commands choose nothing.
  EXPECT_TRUE(scene.Dispatch());
  EXPECT_TRUE(scene.window.Choose(99));
  EXPECT_EQ(scene.chosen.size(), 1u);
}

TEST(ContextMenuTest, RenumbersSubmenusDepthFirstAndKeepsHeaderIdentifiers) {
  ContextMenuBuilder builder;
  std::vector<int> first, second;
  builder.Append({Item(10, L"a"), Item(11, L"b"), Item(12, L"c")}, [&first](int id) { first.push_back(id); });
  MenuItem header = Submenu(L"More", {Item(20, L"d"), Separator(), Item(21, L"e")});
  header.id = 55;
  builder.Append({header, Item(22, L"off", false)}, [&second](int id) { second.push_back(id); });
  builder.Append({Item(30, L"no callback")}, nullptr);

  ASSERT_EQ(builder.items.size(), 6u);
  EXPECT_EQ(builder.items[3].id, 55) << "a submenu header keeps its identifier";
  EXPECT_EQ(builder.items[3].children[0].id, 4);
  EXPECT_EQ(builder.items[3].children[1].id, 0);
  EXPECT_EQ(builder.items[3].children[2].id, 5);
  EXPECT_EQ(builder.items[4].id, 6) << "a disabled command still takes a number";
  EXPECT_EQ(builder.items[5].id, 7);
  ASSERT_EQ(builder.commands.size(), 7u);
  EXPECT_FALSE(builder.commands[5]);
  EXPECT_FALSE(builder.commands[6]);
  builder.commands[3]();
  builder.commands[1]();
  EXPECT_EQ(second, (std::vector<int>{20}));
  EXPECT_EQ(first, (std::vector<int>{11}));
}

TEST(ContextMenuTest, TrailingSeparatorsAreTrimmedAndSeparatorsAloneShowNothing) {
  Scene scene;
  scene.TargetShowsTwoItems();
  scene.RootContributes({Separator(), Separator()});
  EXPECT_TRUE(scene.Dispatch());
  EXPECT_EQ(Texts(scene.window.menu.items), (std::vector<std::wstring>{L"Cut", L"Paste"}));

  Scene bare;
  bare.RootContributes({Separator()});
  bare.target->onMenu = [&bare](MenuElement& self, Point p) {
    return self.ShowHostContextMenu(p, std::vector<MenuItem>{Separator()}, nullptr, false, Rect{},
                                    [&bare] { bare.dismissals.push_back(L"target"); });
  };
  EXPECT_FALSE(bare.Dispatch());
  EXPECT_EQ(bare.window.menuRequests, 0);
  EXPECT_FALSE(bare.window.menuOpen);
  // Whoever asked to hear of the dismissal still hears of it.
  EXPECT_EQ(bare.dismissals, (std::vector<std::wstring>{L"target"}));
}

TEST(ContextMenuTest, ChoosingAfterTheViewChangedOnlyAnnounces) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
    bool announced;  // the element still has a host to speak through
  };
  const std::vector<Case> cases = {
      {"target removed and re-added",
       [](Scene& s) {
         s.panel->RemoveChild(s.target.get());
         s.panel->AddChild(s.target);
       },
       true},
      {"target moved to the root", [](Scene& s) { s.root->AddChild(s.target); }, true},
      {"ancestor disabled", [](Scene& s) { s.panel->SetEnabled(false); }, true},
      {"ancestor hidden", [](Scene& s) { s.panel->SetVisible(false); }, true},
      {"target hidden", [](Scene& s) { s.target->SetVisible(false); }, true},
      {"root replaced in the window", [](Scene& s) { s.window.SetRoot(std::make_shared<Element>()); }, false},
      {"target dropped",
       [](Scene& s) {
         s.panel->RemoveChild(s.target.get());
         s.target.reset();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    scene.TargetShowsTwoItems();
    scene.RootContributes({Item(3, L"Inspect")});
    ASSERT_TRUE(scene.Dispatch());
    c.change(scene);
    scene.window.announcements.clear();
    EXPECT_TRUE(scene.window.Choose(1));
    EXPECT_TRUE(scene.chosen.empty());
    EXPECT_TRUE(scene.dismissals.empty()) << "dismiss handlers of a stale menu do not run";
    EXPECT_EQ(scene.window.announcements,
              c.announced ? std::vector<std::wstring>{kViewChanged} : std::vector<std::wstring>{});
  }
}

TEST(ContextMenuTest, ReEnablingBeforeTheChoiceIsNotAChange) {
  Scene scene;
  scene.TargetShowsTwoItems();
  scene.RootContributes({});
  ASSERT_TRUE(scene.Dispatch());
  scene.panel->SetEnabled(false);
  scene.panel->SetEnabled(true);
  EXPECT_TRUE(scene.window.Choose(1));
  EXPECT_EQ(scene.chosen, (std::vector<std::wstring>{L"target 7"}));
  EXPECT_TRUE(scene.window.announcements.empty());
}

std::wstring FakeTranslation(std::wstring_view text) {
  if (text == L"The view changed. Open the context menu again.") return L"[translated notice]";
  return std::wstring(text);
}

TEST(ContextMenuTest, TheStaleNoticeIsTranslated) {
  const std::wstring previousLanguage = RequestedUiLanguage();
  SetUiTranslationLookup(&FakeTranslation);
  SetUiLanguage(L"de");
  Scene scene;
  scene.TargetShowsTwoItems();
  scene.RootContributes({});
  ASSERT_TRUE(scene.Dispatch());
  scene.panel->RemoveChild(scene.target.get());
  scene.root->AddChild(scene.target);
  scene.window.Choose(1);
  SetUiTranslationLookup(nullptr);
  SetUiLanguage(previousLanguage);
  EXPECT_EQ(scene.window.announcements, (std::vector<std::wstring>{L"[translated notice]"}));
}

TEST(ContextMenuTest, GuardsRunInOrderAndAFailingOneStopsTheChoiceSilently) {
  Scene scene;
  scene.TargetShowsTwoItems();
  scene.RootContributes({});
  std::vector<std::string> order;
  bool panelAllows = true;
  scene.target->contextMenuGuard = [&order] {
    return std::function<bool()>([&order] {
      order.push_back("target");
      return true;
    });
  };
  scene.panel->contextMenuGuard = [&order, &panelAllows] {
    return std::function<bool()>([&order, &panelAllows] {
      order.push_back("panel");
      return panelAllows;
    });
  };
  scene.root->contextMenuGuard = [] { return std::function<bool()>(); };  // no guard this time

  ASSERT_TRUE(scene.Dispatch());
  scene.window.Choose(1);
  EXPECT_EQ(order, (std::vector<std::string>{"target", "panel"}));
  EXPECT_EQ(scene.chosen, (std::vector<std::wstring>{L"target 7"}));

  panelAllows = false;
  order.clear();
  scene.chosen.clear();
  ASSERT_TRUE(scene.Dispatch());
  scene.window.Choose(1);
  EXPECT_EQ(order, (std::vector<std::string>{"target", "panel"}));
  EXPECT_TRUE(scene.chosen.empty());
  EXPECT_TRUE(scene.window.announcements.empty());
}

TEST(ContextMenuTest, DisabledEntriesKeepTheirPlaceButNeverRun) {
  Scene scene;
  scene.RootContributes(
      {Item(1, L"Off", false), Submenu(L"Sub", {Item(2, L"Inside")}, false), Item(3, L"On")});
  scene.target->onMenu = [](MenuElement&, Point) { return false; };
  ASSERT_TRUE(scene.Dispatch());
  ASSERT_EQ(Texts(scene.window.menu.items), (std::vector<std::wstring>{L"Off", L"Sub", L"On"}));
  const int off = scene.window.menu.items[0].id;
  const int inside = scene.window.menu.items[1].children[0].id;
  const int on = scene.window.menu.items[2].id;
  for (const int id : {off, inside}) {
    ASSERT_TRUE(scene.Dispatch());
    scene.window.Choose(id);
  }
  EXPECT_TRUE(scene.chosen.empty());
  ASSERT_TRUE(scene.Dispatch());
  scene.window.Choose(on);
  EXPECT_EQ(scene.chosen, (std::vector<std::wstring>{L"root 3"}));
}

TEST(ContextMenuTest, KeyboardMenuOpensAtTheVisiblePartOfTheSelectedRow) {
  class List : public Element {
   public:
    std::size_t AccessibleVirtualCount() const override { return 3; }
    bool AccessibleVirtualSelected(std::size_t i) const override { return i == 1; }
    Rect AccessibleVirtualRect(std::size_t i) const override {
      return Rect{0, 80.0f + 20.0f * static_cast<float>(i), 100, 20};  // row 1 is 100..120
    }
  };
  List list;
  list.bounds = Rect{0, 0, 100, 110};  // row 1 half scrolled out
  EXPECT_EQ(list.KeyboardContextMenuPoint(), (Point{50, 105}));

  // DispatchKeyboardContextMenu offers the request at that point, up the chain.
  Scene scene;
  scene.target->bounds = Rect{10, 20, 40, 60};
  Point seen{-1, -1};
  scene.panel->onKeyboardMenu = [&seen](MenuElement&, Point p) {
    seen = p;
    return true;
  };
  EXPECT_TRUE(DispatchKeyboardContextMenu(scene.target.get()));
  EXPECT_EQ(seen, (Point{30, 50}));
  EXPECT_FALSE(DispatchKeyboardContextMenu(nullptr));
}

TEST(ContextMenuTest, ShowingWithoutHostReportsFalseAndDismissesAtOnce) {
  auto lone = std::make_shared<Element>();
  int dismissed = 0;
  EXPECT_FALSE(lone->ShowHostContextMenu(
      Point{}, {{1, L"One"}}, [](int) {}, [&dismissed] { ++dismissed; }));
  EXPECT_EQ(dismissed, 1);
}

TEST(ContextMenuTest, SimpleMenusBecomePlainEnabledItems) {
  FakeWindow window;
  auto root = std::make_shared<Element>();
  window.SetRoot(root);
  EXPECT_TRUE(
      root->ShowHostContextMenu(Point{1, 2}, {{4, L"Four"}, {0, L""}, {5, L"Five"}}, nullptr, nullptr));
  ASSERT_TRUE(window.menuOpen);
  ASSERT_EQ(window.menu.items.size(), 3u);
  EXPECT_EQ(window.menu.items[0].id, 4);
  EXPECT_TRUE(window.menu.items[2].enabled);
  EXPECT_TRUE(window.menu.items[2].translateText);
  EXPECT_FALSE(window.menu.keyboard);
  EXPECT_EQ(window.menu.anchor.width, 0);
}

TEST(ContextMenuTest, CallbacksOfAMenuOutlivingItsElementDoNothing) {
  FakeWindow window;
  auto root = std::make_shared<Element>();
  window.SetRoot(root);
  auto child = std::make_shared<Element>();
  root->AddChild(child);
  int calls = 0;
  child->ShowHostContextMenu(
      Point{}, {{1, L"One"}}, [&calls](int) { ++calls; }, [&calls] { ++calls; });
  root->RemoveChild(child.get());
  child.reset();
  window.Choose(1);
  EXPECT_EQ(calls, 0);
}

// --- Handlers that do the worst thing ---------------------------------------

TEST(ContextMenuReentrancyTest, RemovalInsideTheHandlerSkipsTheContributor) {
  struct Case {
    const char* name;
    std::function<void(Scene&, MenuElement&)> act;
  };
  const std::vector<Case> cases = {
      {"removed from its parent", [](Scene& s, MenuElement& self) { s.panel->RemoveChild(&self); }},
      {"removed and its last reference dropped",
       [](Scene& s, MenuElement& self) {
         s.panel->RemoveChild(&self);
         s.target.reset();
       }},
      {"its panel removed", [](Scene& s, MenuElement&) { s.root->RemoveChild(s.panel.get()); }},
      {"the window's root replaced",
       [](Scene& s, MenuElement&) { s.window.SetRoot(std::make_shared<Element>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    scene.RootContributes({Item(3, L"Inspect")});
    scene.target->onMenu = [&scene, &c](MenuElement& self, Point p) {
      self.ShowHostContextMenu(p, {{1, L"One"}}, nullptr, nullptr);
      c.act(scene, self);
      return false;
    };
    MenuElement* raw = scene.target.get();
    EXPECT_TRUE(raw->DispatchContextMenu({Point{5, 5}, false}));
    EXPECT_EQ(scene.contributions, 0);
    EXPECT_FALSE(scene.window.menuOpen);
  }
}

TEST(ContextMenuReentrancyTest, ContributorAndGuardFactoriesThatTearTheTreeApart) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> arrange;
    bool shown;
    std::vector<std::wstring> chosen;  // after choosing 1
  };
  const std::vector<Case> cases = {
      {"contributor clears itself while running",
       [](Scene& s) {
         s.root->contextMenuContributor = [&s](Element&, const Element::ContextMenuRequest&,
                                               ContextMenuBuilder& b) {
           s.root->contextMenuContributor = nullptr;
           b.Append({Item(1, L"Once")}, [&s](int) { s.chosen.push_back(L"once"); });
         };
       },
       true,
       {L"once"}},
      {"contributor removes and drops the target",
       [](Scene& s) {
         s.root->contextMenuContributor = [&s](Element& e, const Element::ContextMenuRequest&,
                                               ContextMenuBuilder& b) {
           b.Append({Item(1, L"Gone")}, [&s](int) { s.chosen.push_back(L"gone"); });
           s.panel->RemoveChild(&e);
           s.target.reset();
         };
       },
       false,
       {}},
      {"contributor replaces the window's root",
       [](Scene& s) {
         s.root->contextMenuContributor = [&s](Element&, const Element::ContextMenuRequest&,
                                               ContextMenuBuilder& b) {
           b.Append({Item(1, L"Gone")}, [&s](int) { s.chosen.push_back(L"gone"); });
           s.window.SetRoot(std::make_shared<Element>());
         };
       },
       false,
       {}},
      {"guard factory drops the panel and clears itself",
       [](Scene& s) {
         s.RootContributes({Item(1, L"One")});
         s.panel->contextMenuGuard = [&s] {
           s.panel->contextMenuGuard = nullptr;
           s.root->RemoveChild(s.panel.get());
           s.panel.reset();
           return std::function<bool()>([] { return true; });
         };
       },
       false,
       {}},
      {"guard removes the target when the choice comes",
       [](Scene& s) {
         s.RootContributes({Item(1, L"One")});
         s.target->contextMenuGuard = [&s] {
           return std::function<bool()>([&s] {
             s.panel->ClearChildren();
             s.target.reset();
             return true;
           });
         };
       },
       true,
       {L"root 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    c.arrange(scene);
    MenuElement* raw = scene.target.get();
    EXPECT_EQ(raw->DispatchContextMenu({Point{5, 5}, false}), c.shown);
    EXPECT_EQ(scene.window.menuOpen, c.shown);
    if (scene.window.menuOpen) scene.window.Choose(1);
    EXPECT_EQ(scene.chosen, c.chosen);
  }
}

TEST(ContextMenuReentrancyTest, CommandsThatDestroyTheirElementAndWindow) {
  auto scene = std::make_unique<Scene>();
  scene->RootContributes({});
  std::vector<std::wstring> log;
  Scene* s = scene.get();
  s->target->onMenu = [&log, &scene](MenuElement& self, Point p) {
    return self.ShowHostContextMenu(
        p, {{1, L"Destroy everything"}},
        [&log, &scene](int) {
          log.push_back(L"chosen");
          scene.reset();  // the window, the tree and the element go
        },
        [&log] { log.push_back(L"dismissed"); });
  };
  ASSERT_TRUE(s->Dispatch());
  // Choosing through a copy of the callbacks, as a host that outlives its
  // window would.
  auto choose = s->window.menu.onChoose;
  auto dismiss = s->window.menu.onDismiss;
  s->window.menuOpen = false;
  choose(1);
  EXPECT_EQ(scene, nullptr);
  dismiss();  // after the window is gone: a stale menu dismisses nothing
  EXPECT_EQ(log, (std::vector<std::wstring>{L"chosen"}));
}

TEST(ContextMenuReentrancyTest, NestedDispatchInsideAHandlerMergesIntoTheOuterMenu) {
  Scene scene;
  scene.RootContributes({Item(3, L"Inspect")});
  auto sibling = std::make_shared<MenuElement>();
  scene.panel->AddChild(sibling);
  sibling->onMenu = [&scene](MenuElement& self, Point p) {
    return self.ShowHostContextMenu(
        p, {{8, L"Sibling"}}, [&scene](int id) { scene.chosen.push_back(L"sibling " + std::to_wstring(id)); },
        nullptr);
  };
  scene.target->onMenu = [&scene, sibling](MenuElement& self, Point p) {
    self.ShowHostContextMenu(
        p, {{7, L"Own"}}, [&scene](int id) { scene.chosen.push_back(L"target " + std::to_wstring(id)); },
        nullptr);
    sibling->DispatchContextMenu({p, false});  // opens a menu mid-dispatch
    EXPECT_NE(ScopedContextMenuCapture::current_, nullptr) << "the outer capture is restored";
    return true;
  };
  ASSERT_TRUE(scene.Dispatch());
  EXPECT_EQ(ScopedContextMenuCapture::current_, nullptr);
  EXPECT_EQ(scene.window.menuRequests, 1) << "one merged menu, not two";
  EXPECT_EQ(Texts(scene.window.menu.items),
            (std::vector<std::wstring>{L"Own", L"Sibling", L"Inspect", L"Inspect"}));
  EXPECT_EQ(scene.contributions, 2);
  scene.window.Choose(2);
  EXPECT_EQ(scene.chosen, (std::vector<std::wstring>{L"sibling 8"}));
}

// --- The headless host records the menu --------------------------------------

struct HeadlessScene {
  HeadlessScene() {
    root->AddChild(target);
    host.root = root;
    root->headlessHost = &host;
    root->contextMenuContributor = [this](Element&, const Element::ContextMenuRequest&,
                                          ContextMenuBuilder& b) {
      b.Append({Item(1, L"Copy\tCtrl+C")}, [this](int id) { log.push_back(L"copy " + std::to_wstring(id)); });
    };
  }
  HeadlessHost host;
  std::shared_ptr<MenuElement> root = std::make_shared<MenuElement>();
  std::shared_ptr<MenuElement> target = std::make_shared<MenuElement>();
  std::vector<std::wstring> log;
};

TEST(ContextMenuHeadlessTest, RecordsTheMenuAndInvokesItsCommands) {
  HeadlessScene scene;
  scene.target->onMenu = [&scene](MenuElement& self, Point p) {
    return self.ShowHostContextMenu(
        p, {Item(4, L"Rename")}, [&scene](int id) { scene.log.push_back(L"rename " + std::to_wstring(id)); },
        false, Rect{}, [&scene] { scene.log.push_back(L"dismissed"); });
  };
  ASSERT_TRUE(scene.target->DispatchContextMenu({Point{2, 3}, false}));
  ASSERT_TRUE(scene.host.shownMenu.shown);
  EXPECT_EQ(scene.host.shownMenu.position, (Point{2, 3}));
  EXPECT_EQ(Texts(scene.host.shownMenu.items), (std::vector<std::wstring>{L"Rename", L"Copy\tCtrl+C"}));
  EXPECT_FALSE(scene.host.InvokeMenuCommand(0)) << "0 names no command of a menu with a dismissal";
  EXPECT_TRUE(scene.host.InvokeMenuCommand(2));
  EXPECT_FALSE(scene.host.shownMenu.shown);
  EXPECT_EQ(scene.log, (std::vector<std::wstring>{L"dismissed", L"copy 1"}));
}

TEST(ContextMenuHeadlessTest, ACommandThatOpensTheNextMenuAndADismissalThatRecordsOne) {
  std::vector<std::wstring> order;  // outlives the host, whose last dismissal writes to it
  HeadlessScene scene;
  scene.root->contextMenuContributor = [&scene](Element& e, const Element::ContextMenuRequest& r,
                                                ContextMenuBuilder& b) {
    b.Append({Item(1, L"Again")}, [&scene, &e, r](int) {
      scene.log.push_back(L"again");
      e.DispatchContextMenu(r);  // opens a menu while the choice runs
    });
  };
  ASSERT_TRUE(scene.target->DispatchContextMenu({Point{1, 1}, false}));
  const std::uint64_t before = scene.host.menuGeneration;
  EXPECT_TRUE(scene.host.InvokeMenuCommand(1));
  EXPECT_TRUE(scene.host.shownMenu.shown) << "the menu opened by the command stays";
  EXPECT_GT(scene.host.menuGeneration, before);

  // A dismissal that records a menu of its own wins over the menu being
  // recorded; the loser is dismissed at once.
  scene.host.ClearMenu();
  scene.host.RecordMenu(Point{}, {Item(1, L"First")}, nullptr, false, Rect{}, [&scene, &order] {
    order.push_back(L"first dismissed");
    scene.host.RecordMenu(Point{}, {Item(2, L"From dismissal")}, nullptr, false, Rect{},
                          [&order] { order.push_back(L"inner dismissed"); });
  });
  scene.host.RecordMenu(Point{}, {Item(3, L"Second")}, nullptr, false, Rect{},
                        [&order] { order.push_back(L"second dismissed"); });
  EXPECT_EQ(order, (std::vector<std::wstring>{L"first dismissed", L"second dismissed"}));
  ASSERT_TRUE(scene.host.shownMenu.shown);
  EXPECT_EQ(scene.host.shownMenu.items[0].text, L"From dismissal");
}

TEST(ContextMenuHeadlessTest, EmptyMenusAndDestroyedHostsDismissWithoutRecording) {
  HeadlessHost host;
  int dismissed = 0;
  host.RecordMenu(Point{}, {}, nullptr, false, Rect{}, [&dismissed] { ++dismissed; });
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(host.shownMenu.shown);

  // A host destroyed with a menu open: the stale menu's handlers stay quiet.
  auto scene = std::make_unique<HeadlessScene>();
  std::vector<std::wstring> log;
  scene->target->onMenu = [&log](MenuElement& self, Point p) {
    return self.ShowHostContextMenu(p, {Item(4, L"Rename")}, nullptr, false, Rect{},
                                    [&log] { log.push_back(L"dismissed"); });
  };
  ASSERT_TRUE(scene->target->DispatchContextMenu({Point{}, false}));
  scene.reset();
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace zo::ui
