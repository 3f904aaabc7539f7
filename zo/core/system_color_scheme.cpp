#include "zo/core/system_color_scheme.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "zo/core/active_theme.h"

namespace zo {
namespace {

struct ColorSchemeState {
  std::mutex mutex;
  SystemColorSchemeQuery query = nullptr;
  bool read = false;
  SystemColorScheme cached = SystemColorScheme::Light;
  std::optional<SystemColorScheme> testingOverride;
};

// Never destroyed: other threads may still ask while statics go away.
ColorSchemeState& State() {
  static ColorSchemeState* state = new ColorSchemeState;
  return *state;
}

// Called with the mutex held.
SystemColorScheme ReadSystemColorScheme(SystemColorSchemeQuery query) {
  if (const char* forced = std::getenv("ZOI_TEST_COLOR_SCHEME"); forced && *forced) {
    const std::string_view value(forced);
    if (value == "dark") return SystemColorScheme::Dark;
    if (value == "light") return SystemColorScheme::Light;
    return SystemColorScheme::NoPreference;
  }
  if (query) {
    if (const std::optional<SystemColorScheme> answer = query()) return *answer;
  }
  return SystemColorScheme::Light;
}

bool IsRegistered(std::string_view id) {
  const auto& themes = RegisteredThemes();
  return std::any_of(themes.begin(), themes.end(), [&](const NamedTheme& theme) { return theme.id == id; });
}

std::string_view PreferredOrDark(std::string_view preferred) {
  return preferred.empty() ? "dark" : preferred;
}

}  // namespace

void SetSystemColorSchemeQuery(SystemColorSchemeQuery query) {
  ColorSchemeState& state = State();
  std::lock_guard lock(state.mutex);
  state.query = query;
  state.read = false;
}

SystemColorScheme CurrentSystemColorScheme() {
  ColorSchemeState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.testingOverride) return *state.testingOverride;
  if (!state.read) {
    state.cached = ReadSystemColorScheme(state.query);
    state.read = true;
  }
  return state.cached;
}

void RefreshSystemColorScheme() {
  ColorSchemeState& state = State();
  std::lock_guard lock(state.mutex);
  state.cached = ReadSystemColorScheme(state.query);
  state.read = true;
}

void SetSystemColorSchemeForTesting(std::optional<SystemColorScheme> scheme) {
  ColorSchemeState& state = State();
  std::lock_guard lock(state.mutex);
  state.testingOverride = scheme;
}

SystemColorScheme ColorSchemeFromPortalValue(std::uint32_t value) {
  if (value == 1) return SystemColorScheme::Dark;
  if (value == 2) return SystemColorScheme::Light;
  return SystemColorScheme::NoPreference;
}

std::string_view FactoryThemeId(std::string_view preferred) {
  std::string_view candidate;
  switch (CurrentSystemColorScheme()) {
    case SystemColorScheme::Light:
      candidate = "light";
      break;
    case SystemColorScheme::Dark:
      candidate = "dark";
      break;
    default:
      candidate = PreferredOrDark(preferred);
      break;
  }
  return IsRegistered(candidate) ? candidate : PreferredOrDark(preferred);
}

std::string_view ThemeIdForSystem(SystemColorScheme scheme, bool zen, std::string_view preferred) {
  std::string_view candidate = "dark";
  if (zen) {
    candidate = "zen";
  } else if (scheme == SystemColorScheme::Light) {
    candidate = "light";
  } else if (!preferred.empty() && scheme != SystemColorScheme::Dark) {
    candidate = preferred;
  }
  return IsRegistered(candidate) ? candidate : PreferredOrDark(preferred);
}

bool RunningOnOmarchy() { return false; }

}  // namespace zo
