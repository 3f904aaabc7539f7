#pragma once
// The user's shortcut overrides as the settings file stores them: an array of
// objects, each with the two string members "command" (the action id) and
// "shortcut" (the shortcut text, empty when the action is unbound).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zo {

// One saved override.
struct ShortcutOverride {
  std::wstring command;   // the action id
  std::wstring shortcut;  // shortcut text in the saved wording; empty unbinds
};

}  // namespace zo

namespace zo::platform {

class Json;

// Reads the array under `key` of `json`. Elements without a string "command"
// are skipped; reading stops once `maxCount` overrides are collected. Anything
// but an array under the key gives an empty list.
std::vector<ShortcutOverride> ReadShortcutOverrides(const Json& json, std::string_view key,
                                                    std::size_t maxCount);

// Replaces the member under `key` of `json` with an array of the overrides,
// skipping those with an empty command. A `json` that is not an object becomes
// one.
void WriteShortcutOverrides(Json& json, const std::vector<ShortcutOverride>& overrides,
                            std::string_view key);

}  // namespace zo::platform
