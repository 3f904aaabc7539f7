#include "zo/core/system_color_scheme.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "zo/core/active_theme.h"

namespace zo {
namespace {

// What the scripted desktop answers, and how often it was asked.
std::optional<SystemColorScheme> gAnswer;
std::atomic<int> gAsked{0};

std::optional<SystemColorScheme> ScriptedQuery() {
  ++gAsked;
  return gAnswer;
}

class SystemColorSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv("ZOI_TEST_COLOR_SCHEME")) saved_ = value;
    unsetenv("ZOI_TEST_COLOR_SCHEME");
    SetSystemColorSchemeForTesting(std::nullopt);
    gAnswer.reset();
    gAsked = 0;
    SetSystemColorSchemeQuery(&ScriptedQuery);
  }
  void TearDown() override {
    if (saved_) {
      setenv("ZOI_TEST_COLOR_SCHEME", saved_->c_str(), 1);
    } else {
      unsetenv("ZOI_TEST_COLOR_SCHEME");
    }
    SetSystemColorSchemeForTesting(std::nullopt);
    SetSystemColorSchemeQuery(nullptr);
  }

  static SystemColorScheme ReadWithVariable(const char* value) {
    setenv("ZOI_TEST_COLOR_SCHEME", value, 1);
    RefreshSystemColorScheme();
    return CurrentSystemColorScheme();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(SystemColorSchemeTest, ReadOnceAndAgainOnRefresh) {
  gAnswer = SystemColorScheme::Dark;
  EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Dark);
  gAnswer = SystemColorScheme::NoPreference;
  EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Dark);
  EXPECT_EQ(gAsked, 1);
  RefreshSystemColorScheme();
  EXPECT_EQ(gAsked, 2);
  EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::NoPreference);
}

TEST_F(SystemColorSchemeTest, AnUnknownAnswerOrNoQueryCountsAsLight) {
  gAnswer.reset();
  RefreshSystemColorScheme();
  EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Light);
  SetSystemColorSchemeQuery(nullptr);
  EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Light);
}

TEST_F(SystemColorSchemeTest, TheVariableWinsOverTheDesktop) {
  gAnswer = SystemColorScheme::Light;
  EXPECT_EQ(ReadWithVariable("dark"), SystemColorScheme::Dark);
  EXPECT_EQ(ReadWithVariable("light"), SystemColorScheme::Light);
  EXPECT_EQ(ReadWithVariable("Dark"), SystemColorScheme::NoPreference);
  EXPECT_EQ(ReadWithVariable("sepia"), SystemColorScheme::NoPreference);
  EXPECT_EQ(gAsked, 0);
  gAnswer = SystemColorScheme::Dark;
  EXPECT_EQ(ReadWithVariable(""), SystemColorScheme::Dark);
  EXPECT_EQ(gAsked, 1);
}

TEST_F(SystemColorSchemeTest, TheTestingOverrideWinsOverEverything) {
  setenv("ZOI_TEST_COLOR_SCHEME", "dark", 1);
  SetSystemColorSchemeForTesting(SystemColorScheme::Light);
  RefreshSystemColorScheme();
  EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Light);
  SetSystemColorSchemeForTesting(std::nullopt);
  EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Dark);
}

TEST_F(SystemColorSchemeTest, PortalValues) {
  EXPECT_EQ(ColorSchemeFromPortalValue(0), SystemColorScheme::NoPreference);
  EXPECT_EQ(ColorSchemeFromPortalValue(1), SystemColorScheme::Dark);
  EXPECT_EQ(ColorSchemeFromPortalValue(2), SystemColorScheme::Light);
  EXPECT_EQ(ColorSchemeFromPortalValue(3), SystemColorScheme::NoPreference);
  EXPECT_EQ(ColorSchemeFromPortalValue(0xFFFFFFFFu), SystemColorScheme::NoPreference);
}

TEST_F(SystemColorSchemeTest, FactoryThemeFollowsTheAppearance) {
  EXPECT_EQ(ReadWithVariable("light"), SystemColorScheme::Light);
  EXPECT_EQ(FactoryThemeId("zen"), "light");
  EXPECT_EQ(FactoryThemeId("dark"), "light");
  EXPECT_EQ(ReadWithVariable("dark"), SystemColorScheme::Dark);
  EXPECT_EQ(FactoryThemeId("zen"), "dark");
  EXPECT_EQ(ReadWithVariable("other"), SystemColorScheme::NoPreference);
  EXPECT_EQ(FactoryThemeId("zen"), "zen");
  EXPECT_EQ(FactoryThemeId(""), "dark");
  // An unregistered preference is still the fallback.
  EXPECT_EQ(FactoryThemeId("not-registered"), "not-registered");
}

TEST_F(SystemColorSchemeTest, ThemeForSystem) {
  const struct {
    SystemColorScheme scheme;
    bool zen;
    const char* preferred;
    const char* expected;
  } cases[] = {
      {SystemColorScheme::Dark, true, "light", "zen"},
      {SystemColorScheme::Light, false, "zen", "light"},
      {SystemColorScheme::NoPreference, false, "zen", "zen"},
      {SystemColorScheme::NoPreference, false, "", "dark"},
      {SystemColorScheme::Dark, false, "zen", "dark"},
      {SystemColorScheme::NoPreference, false, "unknown-id", "unknown-id"},
      {SystemColorScheme::Dark, false, "", "dark"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThemeIdForSystem(c.scheme, c.zen, c.preferred), c.expected) << c.preferred;
  }
  EXPECT_FALSE(RunningOnOmarchy());
}

TEST_F(SystemColorSchemeTest, ReadableFromAnyThread) {
  gAnswer = SystemColorScheme::Dark;
  std::vector<std::thread> threads;
  std::atomic<int> unexpected{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 200; ++n) {
        if (i == 0 && n % 20 == 0) RefreshSystemColorScheme();
        if (i == 1 && n % 10 == 0)
          SetSystemColorSchemeForTesting(n % 20 ? std::optional(SystemColorScheme::Dark) : std::nullopt);
        if (CurrentSystemColorScheme() != SystemColorScheme::Dark) ++unexpected;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(unexpected, 0);
}

}  // namespace
}  // namespace zo
