#pragma once
// The system's light or dark appearance, and the theme identifiers that
// defaults derive from it.
//
// The appearance is read once, on first use, and again on
// RefreshSystemColorScheme: the environment variable ZOI_TEST_COLOR_SCHEME
// ("dark" or "light"; any other non-empty value means no preference) wins;
// otherwise the installed query asks the desktop. No query, or a query that
// cannot tell, counts as Light.
//
// Threading: the functions that read, refresh, override or install the query
// take one mutex and may be called on any thread. FactoryThemeId reads the
// theme registry and is called on the UI thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zo {

enum class SystemColorScheme : int {
  NoPreference = 0,
  Dark = 1,
  Light = 2,
};

// Asks the desktop for its appearance; nullopt when it cannot be asked or
// gives no usable answer. May block briefly; must not call back into this
// header.
using SystemColorSchemeQuery = std::optional<SystemColorScheme> (*)();

// Installs the query the programs use (zo::platform::QuerySystemColorScheme);
// null removes it. The next read asks it afresh.
void SetSystemColorSchemeQuery(SystemColorSchemeQuery query);

// The testing override when set, else the cached reading (read on first use).
SystemColorScheme CurrentSystemColorScheme();
// Reads the system appearance again and caches it.
void RefreshSystemColorScheme();
// Sets or clears an override that wins over every reading.
void SetSystemColorSchemeForTesting(std::optional<SystemColorScheme> scheme);

// The desktop portal's "color-scheme" value: 1 Dark, 2 Light, anything else
// NoPreference.
SystemColorScheme ColorSchemeFromPortalValue(std::uint32_t value);

// The default theme for the current appearance: "light" or "dark", or
// `preferred` ("dark" when empty) without a preference or when the candidate
// is not registered. The result views a literal or `preferred`.
std::string_view FactoryThemeId(std::string_view preferred);
// "zen" when `zen` is set, else "light" for Light, else `preferred` when it is
// non-empty and the scheme is not Dark, else "dark"; an unregistered candidate
// gives `preferred` ("dark" when empty).
std::string_view ThemeIdForSystem(SystemColorScheme scheme, bool zen, std::string_view preferred);

// Always false here.
bool RunningOnOmarchy();

}  // namespace zo
