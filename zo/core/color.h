#pragma once
// Colour values: an RGBA colour (sRGB-encoded channels, separate alpha,
// nominally 0..1 and not clamped unless stated), an HSV colour, the ten named
// label swatches, readable-ink choice and "#RRGGBB[AA]" hex text.
// Pure functions, any thread.

#include <string>
#include <string_view>

namespace zo {

struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;

  // Each channel moves by t towards `other`; t is not clamped.
  Color Lerp(const Color& other, float t) const;

  bool operator==(const Color&) const = default;
};

// Hue in degrees (any value), saturation, value and alpha.
struct Hsv {
  float h = 0;
  float s = 0;
  float v = 0;
  float a = 0;
};

enum class Swatch : int {
  None = 0,
  Red = 1,
  Orange = 2,
  Yellow = 3,
  Green = 4,
  Teal = 5,
  Blue = 6,
  Purple = 7,
  Magenta = 8,
  Gray = 9,
};

// Whichever ink contrasts more with the background; the first on a tie.
const Color& ReadableOn(const Color& background, const Color& first, const Color& second);
// The more readable ink when it reaches a contrast of 4.5, else opaque black
// or white.
Color ReadableInkOn(const Color& background, const Color& preferred, const Color& alternative);

Color HsvToRgb(const Hsv& hsv);

// Transparent black for numbers outside the table.
Color SwatchColor(Swatch swatch);
Color SwatchColor(int swatch);
// The translated name; "None" for numbers outside the table.
std::wstring SwatchName(Swatch swatch);
std::wstring SwatchName(int swatch);

// "#RRGGBB" when alpha is 1 or more, else "#RRGGBBAA"; channels clamped to
// 0..1, upper-case digits.
std::wstring ColorToHex(const Color& color);
// Accepts 3, 4, 6 or 8 hex digits after an optional '#', surrounded by optional
// white space. `out` is written only on success.
bool ColorFromHex(std::wstring_view text, Color& out);

}  // namespace zo
