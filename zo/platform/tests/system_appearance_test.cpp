#include "zo/platform/system_appearance.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zo::platform {
namespace {

// Answers only what the test scripted and records every question.
class FakeAppearanceSettings final : public AppearanceSettingsSource {
 public:
  std::optional<std::uint32_t> portal;
  std::map<std::string, std::string> strings;  // "schema/key" -> value
  std::map<std::string, bool> bools;
  std::vector<std::string> asked;

  std::optional<std::uint32_t> PortalColorScheme() override {
    asked.push_back("portal");
    return portal;
  }
  std::optional<std::string> SettingString(std::string_view schema, std::string_view key) override {
    const std::string name = Name(schema, key);
    asked.push_back(name);
    const auto it = strings.find(name);
    if (it == strings.end()) return std::nullopt;
    return it->second;
  }
  std::optional<bool> SettingBool(std::string_view schema, std::string_view key) override {
    const std::string name = Name(schema, key);
    asked.push_back(name);
    const auto it = bools.find(name);
    if (it == bools.end()) return std::nullopt;
    return it->second;
  }

 private:
  static std::string Name(std::string_view schema, std::string_view key) {
    return std::string(schema) + "/" + std::string(key);
  }
};

constexpr const char* kColorScheme = "org.gnome.desktop.interface/color-scheme";
constexpr const char* kGtkTheme = "org.gnome.desktop.interface/gtk-theme";

TEST(SystemAppearance, ThePortalAnswersFirst) {
  const struct {
    std::uint32_t value;
    SystemColorScheme expected;
  } cases[] = {{0, SystemColorScheme::NoPreference},
               {1, SystemColorScheme::Dark},
               {2, SystemColorScheme::Light},
               {7, SystemColorScheme::NoPreference}};
  for (const auto& c : cases) {
    FakeAppearanceSettings fake;
    fake.portal = c.value;
    fake.strings[kColorScheme] = "prefer-dark";
    EXPECT_EQ(ColorSchemeFromSettings(fake), c.expected) << c.value;
    EXPECT_EQ(fake.asked, std::vector<std::string>{"portal"});
  }
}

TEST(SystemAppearance, WithoutAPortalTheDesktopSettingsDecide) {
  const struct {
    const char* colorScheme;  // null: not readable
    const char* gtkTheme;
    std::optional<SystemColorScheme> expected;
  } cases[] = {
      {"prefer-dark", "Adwaita", SystemColorScheme::Dark},
      {"prefer-light", "Adwaita-dark", SystemColorScheme::Light},
      {"default", "Adwaita-dark", SystemColorScheme::Dark},
      {"default", "Yaru-DARK", SystemColorScheme::Dark},
      {"default", "Adwaita", SystemColorScheme::NoPreference},
      {"default", nullptr, SystemColorScheme::NoPreference},
      {nullptr, "Arc-Dark", SystemColorScheme::Dark},
      {nullptr, "Arc", SystemColorScheme::NoPreference},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeAppearanceSettings fake;
    if (c.colorScheme) fake.strings[kColorScheme] = c.colorScheme;
    if (c.gtkTheme) fake.strings[kGtkTheme] = c.gtkTheme;
    EXPECT_EQ(ColorSchemeFromSettings(fake), c.expected)
        << (c.colorScheme ? c.colorScheme : "-") << " " << (c.gtkTheme ? c.gtkTheme : "-");
    EXPECT_EQ(fake.asked.front(), "portal");
  }
}

TEST(SystemAppearance, Accessibility) {
  FakeAppearanceSettings unknown;
  const AccessibilitySettings defaults = AccessibilityFromSettings(unknown);
  EXPECT_FALSE(defaults.highContrast);
  EXPECT_TRUE(defaults.motionEnabled);
  EXPECT_EQ(unknown.asked.size(), 2u);

  FakeAppearanceSettings scripted;
  scripted.bools["org.gnome.desktop.a11y.interface/high-contrast"] = true;
  scripted.bools["org.gnome.desktop.interface/enable-animations"] = false;
  const AccessibilitySettings read = AccessibilityFromSettings(scripted);
  EXPECT_TRUE(read.highContrast);
  EXPECT_FALSE(read.motionEnabled);
}

TEST(SystemAppearance, GioSourceWithoutABusHasNoPortalAnswer) {
  const auto source = MakeGioAppearanceSettingsSource("unix:path=/nonexistent/zo-test-bus");
  EXPECT_EQ(source->PortalColorScheme(), std::nullopt);
  const auto malformed = MakeGioAppearanceSettingsSource("not a bus address");
  EXPECT_EQ(malformed->PortalColorScheme(), std::nullopt);
  // A schema that is not installed is unknown rather than an abort.
  EXPECT_EQ(source->SettingString("org.example.zo.missing", "color-scheme"), std::nullopt);
  EXPECT_EQ(source->SettingBool("org.example.zo.missing", "high-contrast"), std::nullopt);
}

}  // namespace
}  // namespace zo::platform
