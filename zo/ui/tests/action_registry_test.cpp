#include "zo/ui/action_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zo {
namespace {

enum class Ctx { Global = 0, Timeline = 1, Monitor = 2 };
using Registry = ActionRegistry<Ctx, std::string>;
using Action = Registry::Action;

constexpr std::int32_t kKeyJ = 74;
constexpr std::int32_t kKeyK = 75;
constexpr std::int32_t kKeyL = 76;
constexpr Shortcut kCtrlJ{kKeyJ, kShortcutPrimary};
constexpr Shortcut kCtrlK{kKeyK, kShortcutPrimary};
constexpr Shortcut kCtrlL{kKeyL, kShortcutPrimary};

ui::KeyEvent Press(Shortcut shortcut) {
  return ui::KeyEvent{shortcut.keyCode, 0, static_cast<ui::KeyMod>(shortcut.modifiers), false};
}

Action MakeAction(std::string id, std::wstring title, Shortcut shortcut, Ctx context = Ctx::Global) {
  Action action;
  action.id = std::move(id);
  action.title = std::move(title);
  action.shortcut = shortcut;
  action.context = context;
  action.handler = [] {};
  return action;
}

TEST(ActionRegistryTest, RegisteringAnIdAgainReplacesItInPlace) {
  Registry registry;
  registry.Register(MakeAction("a", L"First", kCtrlJ));
  registry.Register(MakeAction("b", L"Second", kCtrlK));
  registry.Register(MakeAction("a", L"Replaced", kCtrlL, Ctx::Timeline));
  ASSERT_EQ(registry.actions.size(), 2u);
  EXPECT_EQ(registry.actions[0].id, "a");
  EXPECT_EQ(registry.actions[0].title, L"Replaced");
  EXPECT_EQ(registry.actions[0].shortcut, kCtrlL);
  EXPECT_EQ(registry.actions[0].context, Ctx::Timeline);
  EXPECT_EQ(registry.actions[1].id, "b");
}

TEST(ActionRegistryTest, MatchPrefersTheGivenContextThenRegistrationOrder) {
  Registry registry;
  registry.Register(MakeAction("global.cut", L"Global Cut", kCtrlK, Ctx::Global));
  registry.Register(MakeAction("timeline.cut", L"Timeline Cut", kCtrlK, Ctx::Timeline));
  registry.Register(MakeAction("timeline.other", L"Other", kCtrlK, Ctx::Timeline));

  const Action* inTimeline = registry.Match(Press(kCtrlK), Ctx::Timeline);
  ASSERT_NE(inTimeline, nullptr);
  EXPECT_EQ(inTimeline->id, "timeline.cut");
  for (Ctx context : {Ctx::Global, Ctx::Monitor}) {
    const Action* elsewhere = registry.Match(Press(kCtrlK), context);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->id, "global.cut");
  }
  EXPECT_EQ(registry.Match(Press(kCtrlL), Ctx::Timeline), nullptr);
  EXPECT_EQ(registry.Match(Press(Shortcut{kKeyK, 0}), Ctx::Timeline), nullptr);
}

TEST(ActionRegistryTest, MatchSkipsActionsThatCannotRunWithoutSwallowingTheKey) {
  bool enabled = false;
  bool available = false;
  Registry registry;
  Action disabled = MakeAction("disabled", L"Disabled", kCtrlK);
  disabled.enabled = [&] { return enabled; };
  Action unavailable = MakeAction("unavailable", L"Unavailable", kCtrlK);
  unavailable.available = [&] { return available; };
  Action noHandler = MakeAction("nohandler", L"No Handler", kCtrlK);
  noHandler.handler = nullptr;
  registry.Register(disabled);
  registry.Register(unavailable);
  registry.Register(noHandler);
  registry.Register(MakeAction("last", L"Last", kCtrlK));

  EXPECT_EQ(registry.Match(Press(kCtrlK), Ctx::Global)->id, "last");
  available = true;
  EXPECT_EQ(registry.Match(Press(kCtrlK), Ctx::Global)->id, "unavailable");
  enabled = true;
  EXPECT_EQ(registry.Match(Press(kCtrlK), Ctx::Global)->id, "disabled");
}

TEST(ActionRegistryTest, MatchFollowsOverridesAndUnbinding) {
  Registry registry;
  registry.Register(MakeAction("a", L"A", kCtrlK));
  std::wstring error;
  ASSERT_TRUE(registry.SetShortcut("a", kCtrlJ, error));
  EXPECT_EQ(registry.Match(Press(kCtrlK), Ctx::Global), nullptr);
  EXPECT_EQ(registry.Match(Press(kCtrlJ), Ctx::Global)->id, "a");
  ASSERT_TRUE(registry.SetShortcut("a", std::nullopt, error));
  EXPECT_EQ(registry.Match(Press(kCtrlJ), Ctx::Global), nullptr);
  EXPECT_EQ(registry.Match(Press(kCtrlK), Ctx::Global), nullptr);
}

TEST(ActionRegistryTest, ContextMatchesCallbackReplacesEquality) {
  Registry registry;
  registry.Register(MakeAction("monitor.play", L"Play", kCtrlK, Ctx::Monitor));
  std::vector<std::pair<Ctx, Ctx>> asked;
  registry.contextMatches = [&](const Ctx& action, const Ctx& other) {
    asked.emplace_back(action, other);
    return action == other || (action == Ctx::Monitor && other == Ctx::Timeline);
  };
  const Action* found = registry.Match(Press(kCtrlK), Ctx::Timeline);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, "monitor.play");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), std::make_pair(Ctx::Monitor, Ctx::Timeline));
}

TEST(ActionRegistryTest, InvokeRunsOnlyRunnableActions) {
  int runs = 0;
  bool enabled = false;
  bool available = true;
  Registry registry;
  Action action = MakeAction("edit.cut", L"Cut", kCtrlK);
  action.handler = [&] { ++runs; };
  action.enabled = [&] { return enabled; };
  action.available = [&] { return available; };
  registry.Register(action);
  Action noHandler = MakeAction("edit.none", L"None", Shortcut{});
  noHandler.handler = nullptr;
  registry.Register(noHandler);

  EXPECT_FALSE(registry.Invoke("edit.missing"));
  EXPECT_FALSE(registry.Invoke("edit.none"));
  EXPECT_FALSE(registry.Invoke("edit.cut"));  // disabled
  enabled = true;
  available = false;
  EXPECT_FALSE(registry.Invoke("edit.cut"));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(registry.lastInvokedId, "");
  available = true;
  EXPECT_TRUE(registry.Invoke(std::string_view("edit.cut")));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(registry.lastInvokedId, "edit.cut");
}

TEST(ActionRegistryTest, HandlerMayRegisterActionsWhileRunning) {
  Registry registry;
  int runs = 0;
  Action grow = MakeAction("grow", L"Grow", Shortcut{});
  grow.handler = [&registry, &runs] {
    for (int i = 0; i < 64; ++i) registry.Register(MakeAction("more." + std::to_string(i), L"More", Shortcut{}));
    ++runs;
  };
  registry.Register(grow);
  EXPECT_TRUE(registry.Invoke("grow"));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(registry.actions.size(), 65u);
}

class ShortcutEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.Register(MakeAction("cut", L"Cut", kCtrlK, Ctx::Timeline));
    registry_.Register(MakeAction("copy", L"Copy", kCtrlJ, Ctx::Timeline));
    registry_.Register(MakeAction("play", L"Play", Shortcut{}, Ctx::Monitor));
    Action fixed = MakeAction("quit", L"Quit", Shortcut{81, kShortcutPrimary}, Ctx::Global);
    fixed.remappable = false;
    registry_.Register(fixed);
  }

  Registry registry_;
  std::wstring error_ = L"stale";
};

TEST_F(ShortcutEditingTest, SetShortcutRefusalsLeaveTheRegistryUnchanged) {
  ASSERT_TRUE(registry_.SetShortcut("play", kCtrlL, error_));
  const auto before = registry_.overrides;
  struct Case {
    const char* id;
    Shortcut shortcut;
    const wchar_t* error;
  } cases[] = {
      {"missing", kCtrlL, L"This command cannot be remapped"},
      {"quit", kCtrlL, L"This command cannot be remapped"},
      {"cut", Shortcut{16, kShortcutPrimary}, L"Choose a key in addition to any modifiers"},
      {"cut", Shortcut{161, 0}, L"Choose a key in addition to any modifiers"},
      {"cut", kCtrlJ, L"Already used by Copy in the same context"},  // another's default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    error_ = L"stale";
    EXPECT_FALSE(registry_.SetShortcut(c.id, c.shortcut, error_));
    EXPECT_EQ(error_, c.error);
    EXPECT_EQ(registry_.overrides, before);
  }
  // Another's override counts too, once it is in the same context.
  registry_.Register(MakeAction("zoom", L"Zoom", Shortcut{}, Ctx::Monitor));
  EXPECT_FALSE(registry_.SetShortcut("zoom", kCtrlL, error_));
  EXPECT_EQ(error_, L"Already used by Play in the same context");
}

TEST_F(ShortcutEditingTest, SetShortcutAcceptsOtherContextsAndSharedGroups) {
  EXPECT_TRUE(registry_.SetShortcut("play", kCtrlK, error_));  // Cut is in the timeline
  EXPECT_EQ(error_, L"");
  EXPECT_EQ(registry_.EffectiveShortcut("play"), kCtrlK);

  registry_.actions[0].shortcutGroup = "clipboard";
  registry_.actions[1].shortcutGroup = "clipboard";
  EXPECT_TRUE(registry_.SetShortcut("cut", kCtrlJ, error_));
  EXPECT_EQ(registry_.EffectiveShortcut("cut"), kCtrlJ);
}

TEST_F(ShortcutEditingTest, SettingTheDefaultOrNothingNeedsNoOverride) {
  ASSERT_TRUE(registry_.SetShortcut("cut", kCtrlL, error_));
  EXPECT_TRUE(registry_.HasShortcutOverride("cut"));
  ASSERT_TRUE(registry_.SetShortcut("cut", kCtrlK, error_));
  EXPECT_FALSE(registry_.HasShortcutOverride("cut"));

  // Unbinding an action without a default stores nothing, with or without
  // stray modifier bits.
  ASSERT_TRUE(registry_.SetShortcut("play", Shortcut{0, kShortcutShift}, error_));
  EXPECT_FALSE(registry_.HasShortcutOverride("play"));

  // Unbinding one with a default stores an unbinding override, saved as empty text.
  ASSERT_TRUE(registry_.SetShortcut("cut", std::nullopt, error_));
  EXPECT_TRUE(registry_.HasShortcutOverride("cut"));
  EXPECT_EQ(registry_.EffectiveShortcut("cut"), Shortcut{});
  const std::vector<ShortcutOverride> saved = registry_.SaveShortcutOverrides();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].command, L"cut");
  EXPECT_EQ(saved[0].shortcut, L"");
}

TEST_F(ShortcutEditingTest, RestoreDefaultShortcut) {
  EXPECT_FALSE(registry_.RestoreDefaultShortcut("missing", error_));
  EXPECT_EQ(error_, L"The command is no longer available");

  // Copy moves off Ctrl+J, Cut takes Ctrl+J: Copy's default is now taken.
  ASSERT_TRUE(registry_.SetShortcut("copy", kCtrlL, error_));
  ASSERT_TRUE(registry_.SetShortcut("cut", kCtrlJ, error_));
  EXPECT_FALSE(registry_.RestoreDefaultShortcut("copy", error_));
  EXPECT_EQ(error_, L"Already used by Cut in the same context");
  EXPECT_EQ(registry_.EffectiveShortcut("copy"), kCtrlL);

  EXPECT_TRUE(registry_.RestoreDefaultShortcut("cut", error_));
  EXPECT_EQ(error_, L"");
  EXPECT_EQ(registry_.EffectiveShortcut("cut"), kCtrlK);
  EXPECT_TRUE(registry_.RestoreDefaultShortcut("copy", error_));
  EXPECT_TRUE(registry_.overrides.empty());
  // Restoring an action that has no override is fine.
  EXPECT_TRUE(registry_.RestoreDefaultShortcut("play", error_));
}

TEST_F(ShortcutEditingTest, SaveListsRegisteredOverridesInIdOrderInTheSavedWording) {
  ASSERT_TRUE(registry_.SetShortcut("play", Shortcut{kKeyK, kShortcutPrimary | kShortcutShift}, error_));
  ASSERT_TRUE(registry_.SetShortcut("cut", Shortcut{112, kShortcutAlt}, error_));
  registry_.overrides["gone"] = kCtrlL;  // an id no longer registered
  const std::vector<ShortcutOverride> saved = registry_.SaveShortcutOverrides();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].command, L"cut");
  EXPECT_EQ(saved[0].shortcut, L"Option+F1");
  EXPECT_EQ(saved[1].command, L"play");
  EXPECT_EQ(saved[1].shortcut, L"Cmd+Shift+K");
}

TEST_F(ShortcutEditingTest, LoadReportsAndDropsInvalidEntries) {
  registry_.overrides["cut"] = kCtrlL;  // replaced by the load
  const std::vector<std::wstring> messages = registry_.LoadShortcutOverrides({
      {L"view.gone", L"Cmd+K"},
      {L"quit", L"Cmd+W"},
      {L"play", L"Cmd+Banana"},
      {L"play", L"ctrl+a+b"},
      {L"play", L"   "},        // blank, and Play has no default: nothing
      {L"copy", L"Cmd+J"},      // its default: nothing
      {L"cut", L""},            // unbinds
  });
  EXPECT_EQ(messages, (std::vector<std::wstring>{
                          L"Unknown shortcut command: view.gone",
                          L"Quit: This command cannot be remapped",
                          L"Invalid shortcut for Play",
                          L"Invalid shortcut for Play",
                      }));
  ASSERT_EQ(registry_.overrides.size(), 1u);
  EXPECT_EQ(registry_.overrides.at("cut"), std::nullopt);
  const std::vector<ShortcutOverride> saved = registry_.SaveShortcutOverrides();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].command, L"cut");
}

TEST_F(ShortcutEditingTest, LoadAcceptsSavedAndDisplayWordingAndLaterEntriesWin) {
  const std::vector<std::wstring> messages = registry_.LoadShortcutOverrides({
      {L"play", L"Cmd+Shift+K"},
      {L"play", L"ctrl + alt + f5"},
      {L"cut", L"   "},  // blank with a default: unbinds
  });
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(registry_.EffectiveShortcut("play"), (Shortcut{116, kShortcutPrimary | kShortcutAlt}));
  EXPECT_TRUE(registry_.HasShortcutOverride("cut"));
  EXPECT_EQ(registry_.EffectiveShortcut("cut"), Shortcut{});
}

TEST_F(ShortcutEditingTest, LoadRejectsConflictingOverrides) {
  registry_.Register(MakeAction("trim", L"Trim", Shortcut{}, Ctx::Timeline));
  registry_.Register(MakeAction("split", L"Split", Shortcut{}, Ctx::Timeline));
  const std::vector<std::wstring> messages = registry_.LoadShortcutOverrides({
      {L"trim", L"Cmd+L"},
      {L"split", L"Cmd+L"},   // both overrides take Ctrl+L: neither is kept
      {L"play", L"Cmd+J"},    // Copy's default, but in another context
      {L"cut", L"Cmd+Shift+K"},
  });
  EXPECT_EQ(messages, (std::vector<std::wstring>{L"Ctrl+L is bound to both Trim and Split"}));
  EXPECT_FALSE(registry_.HasShortcutOverride("trim"));
  EXPECT_FALSE(registry_.HasShortcutOverride("split"));
  EXPECT_EQ(registry_.EffectiveShortcut("play"), kCtrlJ);
  EXPECT_EQ(registry_.EffectiveShortcut("cut"), (Shortcut{kKeyK, 3}));

  // An override that takes another action's default loses; the default stays.
  const std::vector<std::wstring> second = registry_.LoadShortcutOverrides({{L"trim", L"Cmd+J"}});
  EXPECT_EQ(second, (std::vector<std::wstring>{L"Ctrl+J is bound to both Copy and Trim"}));
  EXPECT_TRUE(registry_.overrides.empty());
  EXPECT_EQ(registry_.EffectiveShortcut("copy"), kCtrlJ);

  // Swapping two defaults is no conflict.
  EXPECT_TRUE(registry_.LoadShortcutOverrides({{L"cut", L"Cmd+J"}, {L"copy", L"Cmd+K"}}).empty());
  EXPECT_EQ(registry_.EffectiveShortcut("cut"), kCtrlJ);
  EXPECT_EQ(registry_.EffectiveShortcut("copy"), kCtrlK);
}

TEST_F(ShortcutEditingTest, SaveThenLoadRestoresTheOverrides) {
  ASSERT_TRUE(registry_.SetShortcut("cut", kCtrlL, error_));
  ASSERT_TRUE(registry_.SetShortcut("copy", std::nullopt, error_));
  ASSERT_TRUE(registry_.SetShortcut("play", Shortcut{187, kShortcutPrimary}, error_));  // Cmd++
  const auto before = registry_.overrides;
  const std::vector<ShortcutOverride> saved = registry_.SaveShortcutOverrides();
  registry_.overrides.clear();
  EXPECT_TRUE(registry_.LoadShortcutOverrides(saved).empty());
  EXPECT_EQ(registry_.overrides, before);
}

TEST(ActionRegistryTest, IntegerIdsSaveAsDecimalText) {
  ActionRegistry<unsigned char, int> registry;
  ActionDef<unsigned char, int> action;
  action.id = 42;
  action.title = L"Flag";
  action.shortcut = Shortcut{80, 0};
  registry.Register(action);
  std::wstring error;
  ASSERT_TRUE(registry.SetShortcut(42, kCtrlL, error));
  const std::vector<ShortcutOverride> saved = registry.SaveShortcutOverrides();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].command, L"42");
  const std::vector<std::wstring> messages =
      registry.LoadShortcutOverrides({{L"42", L"Cmd+J"}, {L"42x", L"Cmd+K"}, {L"7", L"Cmd+K"}});
  EXPECT_EQ(messages, (std::vector<std::wstring>{L"Unknown shortcut command: 42x",
                                                 L"Unknown shortcut command: 7"}));
  EXPECT_EQ(registry.EffectiveShortcut(42), kCtrlJ);
}

}  // namespace
}  // namespace zo
