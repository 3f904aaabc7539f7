#pragma once
// Named keys of the shortcut text form. Both tables are sorted (names by key
// code, tokens by text) and free of duplicates; every token is lower case
// without spaces, and every named key has at least one token.

#include <cstdint>
#include <span>
#include <string_view>

namespace zo::detail {

struct ShortcutKeyName {
  std::int32_t keyCode;
  std::wstring_view text;  // display text
};

struct ShortcutKeyToken {
  std::wstring_view token;  // accepted parse token
  std::int32_t keyCode;
};

std::span<const ShortcutKeyName> ShortcutKeyNames();
std::span<const ShortcutKeyToken> ShortcutKeyTokens();

}  // namespace zo::detail
