#pragma once
// The process-wide theme: a registry of named themes (the built-in "dark",
// "light" and "zen" first), the selected theme, the base theme derived from it
// (font overrides applied, unscaled), and the active theme that elements read
// (base x interface scale, plus the high-contrast overrides when the system
// asks for them). Every change that alters colours or fonts bumps
// ThemeGeneration and calls the observers; a change of scale does not, since
// windows relayout when they apply a scale.
//
// Threading: all of this is owned by the UI thread. Every function here is
// called on the UI thread only, and observers run there. The base and active
// themes hold the "dark" values from static initialisation on, so reading them
// before main is safe.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/theme.h"

namespace zo {

// One registered theme.
struct NamedTheme {
  std::string id;            // "dark", "light", "zen", ...: used by settings and selection
  std::wstring displayName;  // "Dark", "Light", "Zen", ...
  Theme theme;
  std::string chromePainter;  // name of the chrome painter drawn with it; "default" for the built-ins
};

// --- Reading ----------------------------------------------------------------

// The active theme, by reference: no lock, no copy.
const Theme& GetTheme();
const Theme& BaseTheme();
// Bumped at every theme change; caches of theme-dependent drawing compare it.
std::uint64_t ThemeGeneration();
// The built-in themes first, then the registered ones in registration order.
// RegisterTheme may move the entries, so hold no references across it.
const std::vector<NamedTheme>& RegisteredThemes();
// Empty after SetBaseTheme.
const std::string& SelectedThemeId();
// In [0.75, 2].
float UiScale();
bool SystemHighContrast();
bool SystemMotionEnabled();
// The application-wide replacements for "Inter" and "JetBrains Mono"; empty
// views when none is set.
std::wstring_view ApplicationUiFontFamily();
std::wstring_view ApplicationMonoFontFamily();

// --- Changing ---------------------------------------------------------------

// Selects a registered theme (exact identifier). False, with nothing changed,
// for an unknown identifier; selecting the selected theme again changes
// nothing and notifies nobody.
bool SelectTheme(std::string_view id);
// Appends a new identifier, or replaces the entry with that identifier (and
// reapplies it when it is selected). False for an empty identifier or display
// name.
bool RegisterTheme(NamedTheme namedTheme);
// Makes an unregistered record the base theme; the selected identifier
// becomes empty.
void SetBaseTheme(const Theme& theme);
// Sets (non-empty) or clears (empty) the replacements for the font families
// "Inter" and "JetBrains Mono", and writes the resulting families into the
// base and active themes.
void SetApplicationFontFamilies(std::wstring_view uiFamily, std::wstring_view monoFamily);
// Held to [0.75, 2] (NaN gives 2). Rescales the active theme's scaled metrics
// from the base values; no notification.
void SetUiScale(float scale);
// Records the system's increase-contrast and (negated) reduce-motion settings
// and rebuilds the active theme.
void SetSystemAccessibilityState(bool highContrast, bool motionEnabled);
// Rebuilds the active theme with the accessibility flags as they are.
void RefreshSystemAccessibilitySettings();
// Identifiers 1, 2, 3, ... in order, never reused; an empty callback is not
// registered and yields 0. Callbacks may add or remove observers; one removed
// during a notification is still called in that notification.
int AddThemeObserver(std::function<void()> callback);
// 0 or an unknown identifier does nothing.
void RemoveThemeObserver(int id);

// --- Helpers over theme values -----------------------------------------------

// `dockPageColor` when its alpha is above 0, else `windowBackground`.
Color DockPageColor(const Theme& theme);
// `controlFaceOverride` when its alpha is above 0, else `panelBackground`.
Color ControlFaceColor(const Theme& theme);
// The active dock gap, never below 0.
float EffectiveDockGap();
// The active `dockTabStripBare` when a dock gap is set, else false.
bool DockTabStripIsBare();
// With a dock gap, the larger of the gap and `dockSplitBarWidth`; without
// one, 5 x the interface scale.
float DockSplitBarSize();
// The title colour of a tab whose media plays: a 2.8 s pulse from
// `playingTabTitleBase` towards `playingTabTitleBright`, steady when the
// system asks for reduced motion.
Color PlayingTabTitleColor(const Theme& theme, double seconds);

}  // namespace zo
