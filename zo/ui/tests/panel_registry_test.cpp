#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zo/ui/dockable_panel.h"
#include "zo/ui/panel_registry.h"

namespace zo::ui::dock {
namespace {

PanelRegistry::Factory MakeFactory(std::wstring id, int* calls = nullptr) {
  return [id = std::move(id), calls]() {
    if (calls != nullptr) ++*calls;
    return std::make_shared<DockablePanel>(id, L"made");
  };
}

std::vector<std::wstring> EntryIds(const PanelRegistry& registry) {
  std::vector<std::wstring> ids;
  for (const PanelRegistry::Entry& entry : registry.Entries()) ids.push_back(entry.id);
  return ids;
}

TEST(PanelRegistryTest, RegistersReplacesInPlaceAndUnregisters) {
  PanelRegistry registry;
  registry.Register(L"viewer", L"Viewer", MakeFactory(L"viewer"));
  registry.Register(L"bins", L"Bins", MakeFactory(L"bins"));
  const PanelRegistry::Entry* viewer = registry.Find(L"viewer");
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->capabilities.movable && viewer->capabilities.floatable && viewer->capabilities.closable &&
              viewer->capabilities.tabbable);
  EXPECT_FALSE(viewer->titleAlreadyTranslated);

  // The same id again: one entry, first position, second everything.
  registry.Register(L"viewer", L"Program", {}, PanelCapabilities{true, false, false, true}, true);
  EXPECT_EQ(EntryIds(registry), (std::vector<std::wstring>{L"viewer", L"bins"}));
  viewer = registry.Find(L"viewer");
  EXPECT_EQ(viewer->title, L"Program");
  EXPECT_FALSE(viewer->factory);
  EXPECT_FALSE(viewer->capabilities.floatable);
  EXPECT_FALSE(viewer->capabilities.closable);
  EXPECT_TRUE(viewer->titleAlreadyTranslated);

  EXPECT_EQ(registry.TitleOf(L"bins"), L"Bins");
  EXPECT_EQ(registry.TitleOf(L"Bins"), L"Bins");  // unknown (case differs): the id itself
  EXPECT_EQ(registry.TitleOf(L"never"), L"never");
  EXPECT_FALSE(registry.Unregister(L"never"));
  EXPECT_EQ(EntryIds(registry), (std::vector<std::wstring>{L"viewer", L"bins"}));
  EXPECT_TRUE(registry.Unregister(L"viewer"));
  EXPECT_EQ(EntryIds(registry), std::vector<std::wstring>{L"bins"});
  EXPECT_EQ(registry.TitleOf(L"viewer"), L"viewer");
}

TEST(PanelRegistryTest, CreateBuildsPanelsWithTheTitleFlagSet) {
  PanelRegistry registry;
  int calls = 0;
  registry.Register(L"timeline.1", L"Sequence 1", MakeFactory(L"timeline.1", &calls), PanelCapabilities{}, true);
  registry.Register(L"empty", L"Empty", {});
  registry.Register(L"null", L"Null", [] { return std::shared_ptr<DockablePanel>(); });

  std::shared_ptr<DockablePanel> panel = registry.Create(L"timeline.1");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(panel->titleAlreadyTranslated);
  EXPECT_TRUE(panel->accessibleNameTranslated);
  // The registry keeps nothing: each call builds a new panel.
  EXPECT_NE(registry.Create(L"timeline.1"), panel);
  EXPECT_EQ(calls, 2);

  EXPECT_EQ(registry.Create(L"unknown"), nullptr);
  EXPECT_EQ(registry.Create(L"empty"), nullptr);
  EXPECT_EQ(registry.Create(L"null"), nullptr);
}

TEST(PanelRegistryTest, AFactoryMayUnregisterItsOwnKind) {
  PanelRegistry registry;
  registry.Register(L"once", L"Once", [&registry] {
    registry.Unregister(L"once");
    return std::make_shared<DockablePanel>(L"once", L"Once");
  }, PanelCapabilities{}, true);
  std::shared_ptr<DockablePanel> panel = registry.Create(L"once");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->titleAlreadyTranslated);
  EXPECT_TRUE(registry.Entries().empty());
}

}  // namespace
}  // namespace zo::ui::dock
