#pragma once
// A base-10 integer read from the start of a wide text the way the C
// library's wide conversion reads it: ASCII white space, an optional sign,
// then digits up to the first non-digit. Locale-free. Any thread.

#include <string_view>

namespace zo {

// `fallback` when no digit was read; otherwise the value clamped to the int
// range.
int ParseInt(std::wstring_view text, int fallback);

}  // namespace zo
