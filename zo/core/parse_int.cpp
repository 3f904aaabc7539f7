#include "zo/core/parse_int.h"

#include <climits>
#include <cstddef>

namespace zo {

int ParseInt(std::wstring_view text, int fallback) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  // Accumulated as a magnitude that stops growing past the int range.
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  bool anyDigit = false;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    anyDigit = true;
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - L'0');
  }
  if (!anyDigit) return fallback;
  if (negative) return magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace zo
