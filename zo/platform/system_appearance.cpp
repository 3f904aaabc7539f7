#include "zo/platform/system_appearance.h"

#include "zo/core/text.h"

namespace zo::platform {
namespace {

constexpr std::string_view kInterfaceSchema = "org.gnome.desktop.interface";
constexpr std::string_view kAccessibilitySchema = "org.gnome.desktop.a11y.interface";

bool ContainsDark(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(AsciiToLower(static_cast<unsigned char>(c)));
  return lower.find("dark") != std::string::npos;
}

}  // namespace

std::optional<SystemColorScheme> ColorSchemeFromSettings(AppearanceSettingsSource& source) {
  if (const std::optional<std::uint32_t> value = source.PortalColorScheme())
    return ColorSchemeFromPortalValue(*value);
  const std::optional<std::string> scheme = source.SettingString(kInterfaceSchema, "color-scheme");
  if (scheme == "prefer-dark") return SystemColorScheme::Dark;
  if (scheme == "prefer-light") return SystemColorScheme::Light;
  const std::optional<std::string> gtkTheme = source.SettingString(kInterfaceSchema, "gtk-theme");
  if (gtkTheme && ContainsDark(*gtkTheme)) return SystemColorScheme::Dark;
  // "default" and a theme without "dark" in its name: the desktop states no
  // preference, as the portal reports it.
  if (scheme || gtkTheme) return SystemColorScheme::NoPreference;
  return std::nullopt;
}

AccessibilitySettings AccessibilityFromSettings(AppearanceSettingsSource& source) {
  AccessibilitySettings settings;
  if (const std::optional<bool> high = source.SettingBool(kAccessibilitySchema, "high-contrast")) {
    settings.highContrast = *high;
  }
  if (const std::optional<bool> animations = source.SettingBool(kInterfaceSchema, "enable-animations")) {
    settings.motionEnabled = *animations;
  }
  return settings;
}

}  // namespace zo::platform
