#pragma once
// Standard Base64 text (RFC 4648 section 4: alphabet A-Z, a-z, 0-9, "+", "/",
// "=" padding, no line breaks), used to keep binary samples inside JSON
// documents and messages.
//
// Decoding is strict: the text must be a whole number of 4-character groups,
// padding may stand only at the end of the last group, and nothing outside the
// alphabet (white space and line breaks included) is skipped. The unused low
// bits of a padded last group are not checked. Pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zo::platform {

// Base64 text of `size` bytes at `bytes`, 4 × ⌈size ÷ 3⌉ characters; empty for
// a null pointer or a size of 0.
std::string EncodeBase64(const uint8_t* bytes, size_t size);

// Empties `out`, then decodes `text` into it. True with nothing decoded for
// empty text; false with `out` empty for malformed text.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);

}  // namespace zo::platform
