#pragma once
// The desktop's appearance: its light or dark colour scheme, and the
// accessibility settings for higher contrast and reduced motion.
//
// The colour scheme comes from the desktop portal's "color-scheme" setting;
// when no portal answers, from the GNOME interface settings ("color-scheme",
// then a "gtk-theme" whose name contains "dark"). High contrast and motion
// come from the GNOME accessibility and interface settings. What cannot be
// read is reported as unknown, never guessed.
//
// Programs install QuerySystemColorScheme with zo::SetSystemColorSchemeQuery
// at start-up, and hand QuerySystemAccessibility's answer to
// zo::SetSystemAccessibilityState when a window is created.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zo/core/system_color_scheme.h"

namespace zo::platform {

// Where appearance settings are read from. Implementations may be called on
// any thread, one call at a time.
class AppearanceSettingsSource {
 public:
  virtual ~AppearanceSettingsSource() = default;

  // The portal's "org.freedesktop.appearance" "color-scheme" value; nullopt
  // when there is no bus, no portal, or no such setting.
  virtual std::optional<std::uint32_t> PortalColorScheme() = 0;
  // A string (or enumeration) key of an installed settings schema; nullopt
  // when the schema or key is missing, has another type, or no settings store
  // holds the user's values.
  virtual std::optional<std::string> SettingString(std::string_view schema, std::string_view key) = 0;
  // A boolean key, likewise.
  virtual std::optional<bool> SettingBool(std::string_view schema, std::string_view key) = 0;
};

// The source that asks the desktop through GIO. `busAddress` is the D-Bus
// address to reach the portal at; empty means the user's session bus (never
// started on demand).
std::unique_ptr<AppearanceSettingsSource> MakeGioAppearanceSettingsSource(std::string busAddress = {});

// The colour scheme `source` reports, or nullopt when it reports nothing.
std::optional<SystemColorScheme> ColorSchemeFromSettings(AppearanceSettingsSource& source);

struct AccessibilitySettings {
  bool highContrast = false;  // the desktop asks for higher contrast
  bool motionEnabled = true;  // the desktop does not ask for reduced motion
};

// The accessibility settings `source` reports; an unknown one keeps its
// default (no high contrast, motion enabled).
AccessibilitySettings AccessibilityFromSettings(AppearanceSettingsSource& source);

// ColorSchemeFromSettings and AccessibilityFromSettings over the GIO source
// on the session bus. Block for at most a few seconds when a bus is present
// but slow to answer.
std::optional<SystemColorScheme> QuerySystemColorScheme();
AccessibilitySettings QuerySystemAccessibility();

}  // namespace zo::platform
