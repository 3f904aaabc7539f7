#pragma once
// Conversion between wide text (UTF-32 wchar_t, one scalar value per element)
// and UTF-8 bytes, plus a few small string helpers shared across the tree.
// Nothing here throws on bad input: malformed text is repaired with U+FFFD.
// All functions are stateless and safe on any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace zo {

// How precisely a byte size is written.
enum class ByteSizeReading : int {
  Compact = 0,   // crowded places: status bars, cache sizes
  Detailed = 1,  // places where the reader compares sizes
};

std::wstring ToWide(std::string_view utf8);
std::string ToUtf8(std::wstring_view wide);
std::wstring FromUtf16(std::u16string_view utf16);

// The bytes go into the path unchanged: native paths are byte strings.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// Lower-cases ASCII letters only (the "C" locale's mapping), independent of the
// process locale.
std::wstring ToLower(std::wstring text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
wchar_t AsciiToLower(wchar_t c);

// White space of the "C" locale: space and U+0009 to U+000D.
inline bool IsAsciiSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
inline bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string FormatByteSizeUtf8(unsigned long long bytes, ByteSizeReading reading);

// True for the names of the DOS-style pixel font families the programs embed.
bool IsSuiteDosFontFamily(std::wstring_view family);

}  // namespace zo
