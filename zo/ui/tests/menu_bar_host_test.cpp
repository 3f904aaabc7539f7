// The window's menu bar on Linux: in-place updates against rebuilds, the
// window's items and their key equivalents, single-entry updates, the strip
// and the test dump.

#include "zo/ui/menu_bar_host.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "zo/ui/menu_bar.h"

namespace zo::ui {
namespace {

MenuItem Item(int id, std::wstring text) {
  MenuItem item;
  item.id = id;
  item.text = std::move(text);
  return item;
}

MenuItem Parent(std::wstring text, std::vector<MenuItem> children) {
  MenuItem item;
  item.text = std::move(text);
  item.children = std::move(children);
  return item;
}

std::vector<MenuSpec> SampleMenus() {
  MenuItem colour = Item(500, L"Label Colour");
  colour.swatches = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
  colour.selectedSwatch = 2;
  return {
      MenuSpec{L"&File", {Item(1, L"&Open...\tCtrl+O"), Item(2, L"&Save\tCtrl+S"), MenuItem{},
                          Item(3, L"E&xit\tCtrl+Q")}},
      MenuSpec{L"&Edit", {Item(10, L"Undo\tCtrl+Z"), Parent(L"Mark", {Item(11, L"Flag\tShift+Ctrl+F"), colour})}},
      MenuSpec{L"&Help", {Item(20, L"About Reelmint")}},
  };
}

struct Fixture {
  bool nativeWindow = true;
  int rebuildRoots = 0;
  int redraws = 0;
  std::map<std::string, double> metrics;
  std::vector<int> commands;
  std::vector<std::pair<int, bool>> popups;
  MenuBarHost host{MenuBarHost::WindowHooks{
      [this] { return nativeWindow; }, [this] { ++rebuildRoots; }, [this] { ++redraws; },
      [this](std::string_view name, double value) { metrics[std::string(name)] = value; },
      [this](MenuBar&, int index, bool pressed) { popups.emplace_back(index, pressed); }}};

  void Install(std::vector<MenuSpec> menus) {
    host.SetMenuBar(std::move(menus), [this](int id) { commands.push_back(id); });
  }
};

TEST(MenuBarHost, StateOnlyChangesUpdateInPlaceAndOthersRebuild) {
  Fixture f;
  f.Install(SampleMenus());
  EXPECT_EQ(f.metrics["menu_bar_structure_rebuilds"], 1);
  EXPECT_EQ(f.metrics["menu_bar_in_place_updates"], 0);
  ASSERT_TRUE(f.host.MenuBarElement());
  EXPECT_EQ(f.host.MenuBarElement()->Menus().size(), 3u);

  std::vector<MenuSpec> states = SampleMenus();
  states[0].items[1].enabled = false;
  states[1].items[1].children[0].checked = true;
  states[1].items[1].children[1].selectedSwatch = 0;
  states[0].items[0].tooltip = L"new tooltip";
  f.Install(states);
  EXPECT_EQ(f.metrics["menu_bar_in_place_updates"], 1);
  EXPECT_EQ(f.metrics["menu_bar_structure_rebuilds"], 1);
  const NativeMenuTable& table = f.host.NativeItems();
  EXPECT_FALSE(table.items.at(2)->enabled);
  EXPECT_TRUE(table.items.at(11)->on);
  // Only "None" is on now; the item keeps its own checked state.
  const auto& swatches = table.swatchEntries.at(500);
  ASSERT_EQ(swatches.size(), 3u);
  EXPECT_TRUE(swatches[0]->on);
  EXPECT_FALSE(swatches[2]->on);
  EXPECT_FALSE(table.items.at(500)->on);
  EXPECT_EQ(f.host.MenuBarElement()->Menus()[0].items[1].enabled, false);

  // Text, an added item and the translate flag each rebuild.
  std::vector<MenuSpec> text = SampleMenus();
  text[0].items[0].text = L"&Open File...\tCtrl+O";
  f.Install(text);
  std::vector<MenuSpec> added = SampleMenus();
  added[2].items.push_back(Item(21, L"Help"));
  f.Install(added);
  std::vector<MenuSpec> verbatim = SampleMenus();
  verbatim[2].items[0].translateText = false;
  f.Install(verbatim);
  EXPECT_EQ(f.host.StructureRebuilds(), 4u);
  EXPECT_EQ(f.host.InPlaceUpdates(), 1u);
}

TEST(MenuBarHost, BuildsTheWindowItemsFromTheMenusAsTheyAre) {
  Fixture f;
  f.Install(SampleMenus());
  const MenuBarHost::NativeMenuBarDump dump = f.host.NativeMenuBarDumpForTests();
  EXPECT_EQ(dump.topLevelTitles, (std::vector<std::wstring>{L"File", L"Edit", L"Help"}));
  EXPECT_TRUE(dump.applicationMenuTitles.empty());
  const std::vector<std::pair<int, std::wstring>> expected = {
      {1, L"Open..."}, {2, L"Save"},        {3, L"Exit"},    {10, L"Undo"},        {11, L"Flag"},
      {500, L"Label Colour"}, {500, L"None"}, {501, L"Color 1"}, {502, L"Color 2"}, {20, L"About Reelmint"}};
  EXPECT_EQ(dump.commandItems, expected);

  const NativeMenuTable& table = f.host.NativeItems();
  EXPECT_EQ(table.items.at(1)->keyEquivalent, L"o");
  EXPECT_EQ(table.items.at(1)->keyMask, kKeyModPrimary);
  EXPECT_FALSE(table.items.at(500)->sendsCommand);  // swatch items choose through their entries
  EXPECT_TRUE(table.swatchEntries.at(500)[2]->on);
  const auto& edit = f.host.MainMenu()[1]->submenu;
  EXPECT_FALSE(edit[1]->sendsCommand);  // a parent chooses nothing
  EXPECT_TRUE(edit[1]->submenu[0]->sendsCommand);
  EXPECT_TRUE(f.host.MainMenu()[0]->submenu[2]->separator);
}

TEST(MenuBarHost, KeyEquivalentsRunEnabledCommandsBeforeTheElements) {
  Fixture f;
  f.Install(SampleMenus());
  EXPECT_TRUE(f.host.HandleKeyEquivalent(KeyEvent{83, 0, kKeyModPrimary, false}));
  EXPECT_TRUE(f.host.HandleKeyEquivalent(KeyEvent{70, 0, kKeyModPrimary | kKeyModShift, false}));
  EXPECT_EQ(f.commands, (std::vector<int>{2, 11}));
  EXPECT_FALSE(f.host.HandleKeyEquivalent(KeyEvent{83, 0, kKeyModNone, false}));
  EXPECT_FALSE(f.host.HandleKeyEquivalent(KeyEvent{87, 0, kKeyModPrimary, false}));

  f.host.SetMenuEnabled(2, false);
  EXPECT_FALSE(f.host.HandleKeyEquivalent(KeyEvent{83, 0, kKeyModPrimary, false}));
  EXPECT_FALSE(f.host.MenuBarElement()->Menus()[0].items[1].enabled);
  f.host.SetMenuEnabled(2, true);
  EXPECT_TRUE(f.host.HandleKeyEquivalent(KeyEvent{83, 0, kKeyModPrimary, false}));

  // A handler that installs new menus while it runs.
  f.host.SetMenuBar(SampleMenus(), [&f](int) { f.Install({MenuSpec{L"Only", {Item(7, L"Seven\tCtrl+7")}}}); });
  EXPECT_TRUE(f.host.HandleKeyEquivalent(KeyEvent{79, 0, kKeyModPrimary, false}));
  EXPECT_TRUE(f.host.HandleKeyEquivalent(KeyEvent{55, 0, kKeyModPrimary, false}));
  EXPECT_EQ(f.commands.back(), 7);
}

TEST(MenuBarHost, SingleEntryUpdates) {
  Fixture f;
  f.Install(SampleMenus());
  f.host.SetMenuChecked(11, true);
  EXPECT_TRUE(f.host.NativeItems().items.at(11)->on);
  EXPECT_TRUE(f.host.MenuSpecs()[1].items[1].children[0].checked);
  EXPECT_TRUE(f.host.MenuBarElement()->Menus()[1].items[1].children[0].checked);

  // The same text changes nothing; a new one retitles and keeps the key.
  f.host.SetMenuText(1, L"&Open...\tCtrl+O");
  EXPECT_EQ(f.host.NativeItems().items.at(1)->title, L"Open...");
  f.host.SetMenuText(1, L"&Open Project...\tCtrl+P");
  EXPECT_EQ(f.host.NativeItems().items.at(1)->title, L"Open Project...");
  EXPECT_EQ(f.host.NativeItems().items.at(1)->keyEquivalent, L"o");
  EXPECT_EQ(f.host.MenuBarElement()->Menus()[0].items[0].text, L"&Open Project...\tCtrl+P");

  // No record carries 99: nothing changes, and no item is made up.
  f.host.SetMenuChecked(99, true);
  f.host.SetMenuText(99, L"x");
  EXPECT_EQ(f.host.NativeItems().items.count(99), 0u);
  EXPECT_EQ(f.host.StructureRebuilds(), 1u);
}

TEST(MenuBarHost, NothingHappensWithoutANativeWindow) {
  Fixture f;
  f.nativeWindow = false;
  f.Install(SampleMenus());
  EXPECT_FALSE(f.host.MenuBarElement());
  EXPECT_TRUE(f.host.MenuSpecs().empty());
  EXPECT_TRUE(f.metrics.empty());
  f.host.SetInWindowMenuBarVisible(false);
  EXPECT_FALSE(f.host.InWindowMenuBarVisible());
  EXPECT_EQ(f.rebuildRoots, 0);
}

TEST(MenuBarHost, StripOpensThroughTheWindowAndHidesOnRequest) {
  Fixture f;
  f.Install(SampleMenus());
  const int roots = f.rebuildRoots;
  ASSERT_TRUE(f.host.MenuBarElement()->OpenMenu(1, true));
  EXPECT_EQ(f.popups, (std::vector<std::pair<int, bool>>{{1, true}}));
  f.host.MenuBarElement()->CommandCallback()(42);
  EXPECT_EQ(f.commands, (std::vector<int>{42}));
  f.host.SetInWindowMenuBarVisible(true);
  EXPECT_EQ(f.rebuildRoots, roots);
  f.host.SetInWindowMenuBarVisible(false);
  EXPECT_EQ(f.rebuildRoots, roots + 1);
}

}  // namespace
}  // namespace zo::ui
