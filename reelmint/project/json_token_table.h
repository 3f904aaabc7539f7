#pragma once
// Enumerations written as text tokens: a table of tokens indexed by the
// enumeration's value, looked up in both directions.

#include <cstddef>
#include <string_view>

namespace rmt::project::json_tokens {

// The token of `value`; the token at `fallback` for a value outside the table.
template <size_t N, typename Enum>
const char* TokenOf(const char* const (&tokens)[N], Enum value, size_t fallback = 0) {
  const auto index = static_cast<long long>(value);
  return index >= 0 && static_cast<size_t>(index) < N ? tokens[index] : tokens[fallback];
}

// The index of `token` in the table, or -1.
template <size_t N>
int IndexOf(const char* const (&tokens)[N], std::string_view token) {
  for (size_t i = 0; i < N; ++i) {
    if (token == tokens[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace rmt::project::json_tokens
