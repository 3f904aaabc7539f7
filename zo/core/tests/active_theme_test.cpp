#include "zo/core/active_theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/theme_builtin_values.h"

namespace zo {
namespace {

// Every test starts from "dark" at scale 1 with no accessibility overrides,
// no font overrides and no observers of its own, and leaves it so.
class ActiveThemeTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    for (int id : observers_) RemoveThemeObserver(id);
    Reset();
  }

  static void Reset() {
    SetUiScale(1.0f);
    SetApplicationFontFamilies({}, {});
    SetSystemAccessibilityState(false, true);
    SelectTheme("dark");
  }

  // Counts notifications until the test ends.
  int* CountNotifications() {
    auto counter = std::make_shared<int>(0);
    counters_.push_back(counter);
    observers_.push_back(AddThemeObserver([counter] { ++*counter; }));
    return counter.get();
  }

  std::vector<int> observers_;
  std::vector<std::shared_ptr<int>> counters_;
};

TEST_F(ActiveThemeTest, RegistryStartsWithTheThreeBuiltIns) {
  const auto& themes = RegisteredThemes();
  ASSERT_GE(themes.size(), 3u);
  EXPECT_EQ(themes[0].id, "dark");
  EXPECT_EQ(themes[0].displayName, L"Dark");
  EXPECT_EQ(themes[0].theme, Theme{});
  EXPECT_EQ(themes[1].id, "light");
  EXPECT_EQ(themes[1].theme, detail::LightThemeValues());
  EXPECT_EQ(themes[2].id, "zen");
  EXPECT_EQ(themes[2].displayName, L"Zen");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(themes[i].chromePainter, "default");
  EXPECT_EQ(GetTheme(), Theme{});
  EXPECT_EQ(SelectedThemeId(), "dark");
}

TEST_F(ActiveThemeTest, SelectingNotifiesOnceAndOnlyOnAChange) {
  int* notified = CountNotifications();
  const std::uint64_t generation = ThemeGeneration();

  EXPECT_TRUE(SelectTheme("dark"));
  EXPECT_EQ(*notified, 0);
  EXPECT_EQ(ThemeGeneration(), generation);

  EXPECT_TRUE(SelectTheme("light"));
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(ThemeGeneration(), generation + 1);
  EXPECT_EQ(SelectedThemeId(), "light");
  EXPECT_EQ(GetTheme(), detail::LightThemeValues());
  EXPECT_EQ(BaseTheme(), detail::LightThemeValues());

  EXPECT_FALSE(SelectTheme("Light"));
  EXPECT_FALSE(SelectTheme("missing"));
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(SelectedThemeId(), "light");
}

TEST_F(ActiveThemeTest, ScaleMultipliesSizesFromTheBaseWithoutNotifying) {
  int* notified = CountNotifications();
  const std::uint64_t generation = ThemeGeneration();

  SetUiScale(3.0f);
  EXPECT_EQ(UiScale(), 2.0f);
  SetUiScale(0.5f);
  EXPECT_EQ(UiScale(), 0.75f);
  SetUiScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(UiScale(), 2.0f);

  // Many steps in between must not accumulate rounding.
  for (float s = 0.75f; s < 2.0f; s += 0.013f) SetUiScale(s);
  SetUiScale(1.5f);
  EXPECT_EQ(GetTheme().fontSize, 19.5f);
  EXPECT_EQ(BaseTheme().fontSize, 13.0f);
  EXPECT_EQ(GetTheme().trackHeaderWidth, 252.0f);
  EXPECT_EQ(GetTheme().settingsLabelFraction, 0.46f);
  EXPECT_EQ(GetTheme().durationMs, 160.0f);
  EXPECT_EQ(GetTheme().text, BaseTheme().text);

  SetUiScale(1.0f);
  EXPECT_EQ(GetTheme(), BaseTheme());
  EXPECT_EQ(*notified, 0);
  EXPECT_EQ(ThemeGeneration(), generation);
}

TEST_F(ActiveThemeTest, HighContrastOverridesAndRestores) {
  int* notified = CountNotifications();
  SetSystemAccessibilityState(true, true);
  EXPECT_TRUE(SystemHighContrast());
  EXPECT_EQ(*notified, 1);

  const Theme& t = GetTheme();
  EXPECT_EQ(t.focusRing, t.accent);
  EXPECT_EQ(t.border, t.text);
  EXPECT_EQ(t.strongOverlay, t.text);
  EXPECT_EQ(t.viewerBackground, t.windowBackground);
  EXPECT_EQ(t.warningTint, t.warning);
  EXPECT_EQ(t.dangerTint.a, 1.0f);
  EXPECT_EQ(t.disabledOpacity, 1.0f);
  EXPECT_EQ(t.mutedOpacity, 0.65f);
  // The sources keep their own values.
  EXPECT_EQ(t.text, BaseTheme().text);
  EXPECT_EQ(t.accent, BaseTheme().accent);

  // Selecting and scaling keep the overrides.
  SelectTheme("light");
  SetUiScale(1.5f);
  EXPECT_EQ(GetTheme().border, GetTheme().text);
  EXPECT_EQ(GetTheme().fontSize, 19.5f);
  EXPECT_EQ(BaseTheme().border, detail::LightThemeValues().border);

  SetSystemAccessibilityState(false, true);
  SetUiScale(1.0f);
  EXPECT_EQ(GetTheme(), detail::LightThemeValues());
}

TEST_F(ActiveThemeTest, RegisteringAddsOrReplaces) {
  int* notified = CountNotifications();
  Theme custom;
  custom.accent = Color{1, 0, 0, 1};

  EXPECT_FALSE(RegisterTheme({"", L"Nameless", custom, "default"}));
  EXPECT_FALSE(RegisterTheme({"custom-a", L"", custom, "default"}));

  const std::size_t before = RegisteredThemes().size();
  EXPECT_TRUE(RegisterTheme({"custom-a", L"Custom A", custom, "default"}));
  EXPECT_EQ(RegisteredThemes().size(), before + 1);
  EXPECT_EQ(*notified, 0);
  EXPECT_EQ(GetTheme().accent, Theme{}.accent);

  EXPECT_TRUE(SelectTheme("custom-a"));
  EXPECT_EQ(GetTheme().accent, custom.accent);
  EXPECT_EQ(*notified, 1);

  // Replacing the selected theme applies it at once.
  custom.accent = Color{0, 1, 0, 1};
  EXPECT_TRUE(RegisterTheme({"custom-a", L"Custom A2", custom, "other"}));
  EXPECT_EQ(RegisteredThemes().size(), before + 1);
  EXPECT_EQ(RegisteredThemes()[before].displayName, L"Custom A2");
  EXPECT_EQ(RegisteredThemes()[before].chromePainter, "other");
  EXPECT_EQ(GetTheme().accent, custom.accent);
  EXPECT_EQ(*notified, 2);

  // Replacing one that is not selected does not.
  SelectTheme("dark");
  EXPECT_TRUE(RegisterTheme({"custom-a", L"Custom A3", custom, "default"}));
  EXPECT_EQ(*notified, 3);
  EXPECT_EQ(GetTheme(), Theme{});
}

TEST_F(ActiveThemeTest, BaseThemeFromOutsideTheRegistry) {
  Theme custom = detail::ZenThemeValues();
  custom.fontSize = 20;
  SetUiScale(2.0f);
  SetBaseTheme(custom);
  EXPECT_EQ(SelectedThemeId(), "");
  EXPECT_EQ(BaseTheme(), custom);
  EXPECT_EQ(GetTheme().fontSize, 40.0f);
  // Selecting "dark" again is a change now.
  int* notified = CountNotifications();
  EXPECT_TRUE(SelectTheme("dark"));
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(BaseTheme(), Theme{});
}

TEST_F(ActiveThemeTest, FontOverridesReplaceOnlyTheDefaultFamilies) {
  Theme custom;
  custom.uiFontFamily = L"Custom Sans";
  ASSERT_TRUE(RegisterTheme({"custom-fonts", L"Custom fonts", custom, "default"}));
  ASSERT_TRUE(SelectTheme("custom-fonts"));
  int* notified = CountNotifications();

  {
    // The overrides outlive the caller's text.
    std::wstring ui = L"Override UI";
    std::wstring mono = L"Override Mono";
    SetApplicationFontFamilies(ui, mono);
    ui.assign(20, L'x');
    mono.assign(20, L'y');
  }
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(ApplicationUiFontFamily(), L"Override UI");
  EXPECT_EQ(ApplicationMonoFontFamily(), L"Override Mono");
  EXPECT_EQ(GetTheme().uiFontFamily, L"Custom Sans");
  EXPECT_EQ(GetTheme().monoFontFamily, L"Override Mono");
  EXPECT_EQ(BaseTheme().monoFontFamily, L"Override Mono");

  // A theme applied later takes the overrides too.
  SelectTheme("zen");
  EXPECT_EQ(GetTheme().uiFontFamily, L"Override UI");
  EXPECT_EQ(GetTheme().monoFontFamily, L"Override Mono");
  EXPECT_EQ(GetTheme().accent, detail::ZenThemeValues().accent);

  // Interning the same name again hands out the same text.
  const wchar_t* first = ApplicationUiFontFamily().data();
  SetApplicationFontFamilies(L"Override UI", L"");
  EXPECT_EQ(ApplicationUiFontFamily().data(), first);
  EXPECT_TRUE(ApplicationMonoFontFamily().empty());
  EXPECT_EQ(GetTheme().monoFontFamily, L"JetBrains Mono");

  SetApplicationFontFamilies(L"", L"");
  EXPECT_EQ(GetTheme().uiFontFamily, L"Inter");
}

TEST_F(ActiveThemeTest, ObserversRunInOrderOverACopyOfTheList) {
  std::vector<int> calls;
  int second = 0;
  int added = 0;
  const int first = AddThemeObserver([&] {
    calls.push_back(1);
    RemoveThemeObserver(second);                                        // still called in this pass
    if (!added) added = AddThemeObserver([&] { calls.push_back(3); });  // not in this pass
  });
  second = AddThemeObserver([&] { calls.push_back(2); });
  observers_.push_back(first);
  EXPECT_GT(second, first);
  EXPECT_EQ(AddThemeObserver(nullptr), 0);

  RefreshSystemAccessibilitySettings();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  observers_.push_back(added);
  EXPECT_GT(added, second);

  calls.clear();
  RefreshSystemAccessibilitySettings();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));

  RemoveThemeObserver(0);
  RemoveThemeObserver(987654);
  calls.clear();
  RefreshSystemAccessibilitySettings();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST_F(ActiveThemeTest, DockHelpers) {
  SetUiScale(1.5f);
  EXPECT_EQ(EffectiveDockGap(), 0.0f);
  EXPECT_EQ(DockSplitBarSize(), 7.5f);
  EXPECT_FALSE(DockTabStripIsBare());
  EXPECT_EQ(DockPageColor(GetTheme()), GetTheme().windowBackground);
  EXPECT_EQ(ControlFaceColor(GetTheme()), GetTheme().panelBackground);

  SetUiScale(1.0f);
  SelectTheme("zen");
  EXPECT_EQ(EffectiveDockGap(), 8.0f);
  EXPECT_EQ(DockSplitBarSize(), 8.0f);
  EXPECT_EQ(DockPageColor(GetTheme()), detail::ThemeHex(0x07080A));
  EXPECT_EQ(ControlFaceColor(GetTheme()), detail::ThemeHex(0x2A3038));

  Theme bare = detail::ZenThemeValues();
  bare.dockTabStripBare = true;
  bare.dockSplitBarWidth = 12;
  SetBaseTheme(bare);
  EXPECT_TRUE(DockTabStripIsBare());
  EXPECT_EQ(DockSplitBarSize(), 12.0f);
  bare.dockGap = -4;
  SetBaseTheme(bare);
  EXPECT_EQ(EffectiveDockGap(), 0.0f);
  EXPECT_FALSE(DockTabStripIsBare());
  EXPECT_EQ(DockSplitBarSize(), 5.0f);
}

TEST_F(ActiveThemeTest, PlayingTabTitlePulsesUnlessMotionIsReduced) {
  const Theme& t = GetTheme();
  const Color base = t.playingTabTitleBase;
  const Color bright = t.playingTabTitleBright;
  auto near = [](const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-6f && std::abs(a.g - b.g) < 1e-6f && std::abs(a.b - b.b) < 1e-6f &&
           std::abs(a.a - b.a) < 1e-6f;
  };
  // Quarter period: the crest (0.60); three quarters: the trough (0.18).
  EXPECT_TRUE(near(PlayingTabTitleColor(t, 0.7), base.Lerp(bright, 0.60f)));
  EXPECT_TRUE(near(PlayingTabTitleColor(t, 2.1), base.Lerp(bright, 0.18f)));
  EXPECT_TRUE(near(PlayingTabTitleColor(t, 0.0), base.Lerp(bright, 0.39f)));

  SetSystemAccessibilityState(false, false);
  EXPECT_FALSE(SystemMotionEnabled());
  for (double seconds : {0.0, 0.7, 1.3, 2.1, 1000.25}) {
    EXPECT_TRUE(near(PlayingTabTitleColor(GetTheme(), seconds), base.Lerp(bright, 0.28f)));
  }
}

}  // namespace
}  // namespace zo
