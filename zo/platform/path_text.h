#pragma once
// Native paths are byte strings. These two conversions let a path travel as
// wide text without losing bytes: valid UTF-8 is decoded as usual, and every
// byte that does not decode travels as U+DC00 + byte (U+DC80..U+DCFF) and is
// turned back into the same byte. Valid UTF-8 converts exactly as zo::ToWide
// and zo::ToUtf8 convert it. Stateless; safe on any thread.

#include <string>
#include <string_view>

namespace zo::platform {

// Decodes native path bytes; undecodable bytes become U+DC00 + byte.
std::wstring WideFromPathBytes(std::string_view bytes);

// Encodes wide text as native path bytes; U+DC80..U+DCFF become the single
// byte they stand for, other unpaired surrogates and values above U+10FFFF
// become U+FFFD.
std::string PathBytesFromWide(std::wstring_view wide);

}  // namespace zo::platform
