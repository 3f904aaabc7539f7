#include "zo/core/active_theme.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "zo/core/theme_builtin_values.h"

namespace zo {
namespace {

constexpr std::wstring_view kDefaultUiFamily = L"Inter";
constexpr std::wstring_view kDefaultMonoFamily = L"JetBrains Mono";

// Constant-initialised, so they hold the "dark" values before any dynamic
// initialiser runs and GetTheme needs no guard.
constinit Theme gBase;
constinit Theme gActive;
constinit std::atomic<std::uint64_t> gGeneration{1};
constinit float gScale = 1.0f;
constinit bool gHighContrast = false;
constinit bool gMotionEnabled = true;
constinit std::wstring_view gUiFontOverride;
constinit std::wstring_view gMonoFontOverride;

struct Observer {
  int id;
  std::function<void()> callback;
};

struct ThemeState {
  std::string selectedId = "dark";
  std::vector<Observer> observers;
  int nextObserverId = 1;
  // Owns the text the font overrides point to; names are never removed, so
  // views into the set stay valid for the life of the process.
  std::set<std::wstring, std::less<>> internedFamilies;
};

// Never destroyed: the views handed out must outlive static destruction.
ThemeState& State() {
  static ThemeState* state = new ThemeState;
  return *state;
}

std::vector<NamedTheme>& Registry() {
  static std::vector<NamedTheme>* registry = [] {
    auto* themes = new std::vector<NamedTheme>;
    themes->push_back({"dark", L"Dark", Theme{}, "default"});
    themes->push_back({"light", L"Light", detail::LightThemeValues(), "default"});
    themes->push_back({"zen", L"Zen", detail::ZenThemeValues(), "default"});
    return themes;
  }();
  return *registry;
}

NamedTheme* FindTheme(std::string_view id) {
  auto& registry = Registry();
  const auto it =
      std::find_if(registry.begin(), registry.end(), [&](const NamedTheme& t) { return t.id == id; });
  return it == registry.end() ? nullptr : &*it;
}

void ApplyFontOverrides(std::wstring_view& ui, std::wstring_view& mono) {
  if (!gUiFontOverride.empty() && ui == kDefaultUiFamily) ui = gUiFontOverride;
  if (!gMonoFontOverride.empty() && mono == kDefaultMonoFamily) mono = gMonoFontOverride;
}

void Rescale() {
  for (const auto metric : detail::ScaledThemeMetrics()) gActive.*metric = gBase.*metric * gScale;
}

void ApplyHighContrast(Theme& theme) {
  for (const auto& copy : detail::HighContrastColorCopies()) theme.*copy.target = theme.*copy.source;
  theme.mutedOpacity = 0.65f;
  theme.disabledOpacity = 1.0f;
}

void NotifyThemeObservers() {
  gGeneration.fetch_add(1, std::memory_order_relaxed);
  const std::vector<Observer> copy = State().observers;
  for (const Observer& observer : copy) observer.callback();
}

void ApplyBaseTheme(Theme record) {
  ApplyFontOverrides(record.uiFontFamily, record.monoFontFamily);
  gBase = record;
  gActive = record;
  Rescale();
  if (gHighContrast) ApplyHighContrast(gActive);
  NotifyThemeObservers();
}

void RebuildActiveTheme() {
  gActive = gBase;
  Rescale();
  if (gHighContrast) ApplyHighContrast(gActive);
  NotifyThemeObservers();
}

std::wstring_view Intern(std::wstring_view family) {
  auto& families = State().internedFamilies;
  auto it = families.find(family);
  if (it == families.end()) it = families.emplace(family).first;
  return *it;
}

}  // namespace

const Theme& GetTheme() { return gActive; }
const Theme& BaseTheme() { return gBase; }
std::uint64_t ThemeGeneration() { return gGeneration.load(std::memory_order_relaxed); }
const std::vector<NamedTheme>& RegisteredThemes() { return Registry(); }
const std::string& SelectedThemeId() { return State().selectedId; }
float UiScale() { return gScale; }
bool SystemHighContrast() { return gHighContrast; }
bool SystemMotionEnabled() { return gMotionEnabled; }
std::wstring_view ApplicationUiFontFamily() { return gUiFontOverride; }
std::wstring_view ApplicationMonoFontFamily() { return gMonoFontOverride; }

bool SelectTheme(std::string_view id) {
  const NamedTheme* entry = FindTheme(id);
  if (!entry) return false;
  if (State().selectedId == id) return true;
  State().selectedId = std::string(id);
  ApplyBaseTheme(entry->theme);
  return true;
}

bool RegisterTheme(NamedTheme namedTheme) {
  if (namedTheme.id.empty() || namedTheme.displayName.empty()) return false;
  NamedTheme* entry = FindTheme(namedTheme.id);
  if (!entry) {
    Registry().push_back(std::move(namedTheme));
    return true;
  }
  *entry = std::move(namedTheme);
  if (entry->id == State().selectedId) ApplyBaseTheme(entry->theme);
  return true;
}

void SetBaseTheme(const Theme& theme) {
  State().selectedId.clear();
  ApplyBaseTheme(theme);
}

void SetApplicationFontFamilies(std::wstring_view uiFamily, std::wstring_view monoFamily) {
  gUiFontOverride = uiFamily.empty() ? std::wstring_view() : Intern(uiFamily);
  gMonoFontOverride = monoFamily.empty() ? std::wstring_view() : Intern(monoFamily);
  std::wstring_view ui = kDefaultUiFamily;
  std::wstring_view mono = kDefaultMonoFamily;
  if (const NamedTheme* selected = FindTheme(State().selectedId)) {
    ui = selected->theme.uiFontFamily;
    mono = selected->theme.monoFontFamily;
  }
  ApplyFontOverrides(ui, mono);
  gBase.uiFontFamily = gActive.uiFontFamily = ui;
  gBase.monoFontFamily = gActive.monoFontFamily = mono;
  NotifyThemeObservers();
}

void SetUiScale(float scale) {
  gScale = std::isnan(scale) ? 2.0f : std::clamp(scale, 0.75f, 2.0f);
  Rescale();
}

void SetSystemAccessibilityState(bool highContrast, bool motionEnabled) {
  gHighContrast = highContrast;
  gMotionEnabled = motionEnabled;
  RebuildActiveTheme();
}

void RefreshSystemAccessibilitySettings() { RebuildActiveTheme(); }

int AddThemeObserver(std::function<void()> callback) {
  if (!callback) return 0;
  ThemeState& state = State();
  const int id = state.nextObserverId++;
  state.observers.push_back({id, std::move(callback)});
  return id;
}

void RemoveThemeObserver(int id) {
  if (id == 0) return;
  auto& observers = State().observers;
  const auto it = std::find_if(observers.begin(), observers.end(),
                               [&](const Observer& observer) { return observer.id == id; });
  if (it != observers.end()) observers.erase(it);
}

Color DockPageColor(const Theme& theme) {
  return theme.dockPageColor.a > 0 ? theme.dockPageColor : theme.windowBackground;
}

Color ControlFaceColor(const Theme& theme) {
  return theme.controlFaceOverride.a > 0 ? theme.controlFaceOverride : theme.panelBackground;
}

float EffectiveDockGap() { return gActive.dockGap > 0 ? gActive.dockGap : 0.0f; }

bool DockTabStripIsBare() { return gActive.dockGap > 0 && gActive.dockTabStripBare; }

float DockSplitBarSize() {
  if (gActive.dockGap > 0) return std::max(gActive.dockGap, gActive.dockSplitBarWidth);
  return 5.0f * gScale;
}

Color PlayingTabTitleColor(const Theme& theme, double seconds) {
  double t = 0.28;
  if (gMotionEnabled) t = 0.18 + 0.42 * (0.5 + 0.5 * std::sin(seconds * 2.0 * std::numbers::pi / 2.8));
  return theme.playingTabTitleBase.Lerp(theme.playingTabTitleBright, static_cast<float>(t));
}

}  // namespace zo
