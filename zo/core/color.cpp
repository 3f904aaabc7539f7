#include "zo/core/color.h"
#include "zo/core/text.h"

#include <algorithm>
#include <cmath>

#include "zo/core/ui_text.h"

namespace zo {
namespace {

struct SwatchEntry {
  const wchar_t* name;
  Color color;
};

constexpr float U(int n) { return static_cast<float>(n) / 255.0f; }

constexpr SwatchEntry kSwatches[10] = {
    {L"None", {0, 0, 0, 0}},
    {L"Red", {U(229), U(72), U(77), 1}},
    {L"Orange", {U(247), U(107), U(21), 1}},
    {L"Yellow", {U(255), U(197), U(61), 1}},
    {L"Green", {U(70), U(167), U(88), 1}},
    {L"Teal", {U(0), U(162), U(199), 1}},
    {L"Blue", {U(62), U(99), U(221), 1}},
    {L"Purple", {U(142), U(78), U(198), 1}},
    {L"Magenta", {U(214), U(64), U(159), 1}},
    {L"Gray", {U(141), U(141), U(141), 1}},
};

float Linear(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float Luminance(const Color& c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

float Contrast(const Color& x, const Color& y) {
  const float lx = Luminance(x);
  const float ly = Luminance(y);
  return (std::max(lx, ly) + 0.05f) / (std::min(lx, ly) + 0.05f);
}

// A channel as a byte: clamped, rounded half up. NaN counts as 0 (converting
// it to an integer would be undefined).
unsigned Byte(float c) {
  if (std::isnan(c)) return 0;
  return static_cast<unsigned>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}


}  // namespace

Color Color::Lerp(const Color& o, float t) const {
  return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

const Color& ReadableOn(const Color& background, const Color& first, const Color& second) {
  return Contrast(first, background) >= Contrast(second, background) ? first : second;
}

Color ReadableInkOn(const Color& background, const Color& preferred, const Color& alternative) {
  const Color& ink = ReadableOn(background, preferred, alternative);
  if (Contrast(ink, background) >= 4.5f) return ink;
  return Luminance(background) > 0.18f ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
}

Color HsvToRgb(const Hsv& hsv) {
  const float h = std::fmod(std::fmod(hsv.h, 360.0f) + 360.0f, 360.0f);
  const float s = std::clamp(hsv.s, 0.0f, 1.0f);
  const float v = std::clamp(hsv.v, 0.0f, 1.0f);
  const float c = v * s;
  const float x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
  const float m = v - c;
  float r, g, b;
  if (h < 60) {
    r = c, g = x, b = 0;
  } else if (h < 120) {
    r = x, g = c, b = 0;
  } else if (h < 180) {
    r = 0, g = c, b = x;
  } else if (h < 240) {
    r = 0, g = x, b = c;
  } else if (h < 300) {
    r = x, g = 0, b = c;
  } else {
    r = c, g = 0, b = x;
  }
  return {r + m, g + m, b + m, hsv.a};
}

Color SwatchColor(int swatch) {
  if (swatch < 0 || swatch > 9) return {0, 0, 0, 0};
  return kSwatches[swatch].color;
}

Color SwatchColor(Swatch swatch) { return SwatchColor(static_cast<int>(swatch)); }

std::wstring SwatchName(int swatch) {
  if (swatch < 0 || swatch > 9) swatch = 0;
  return TranslateUiText(kSwatches[swatch].name);
}

std::wstring SwatchName(Swatch swatch) { return SwatchName(static_cast<int>(swatch)); }

std::wstring ColorToHex(const Color& color) {
  static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring text = L"#";
  auto put = [&](float channel) {
    const unsigned byte = Byte(channel);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  };
  put(color.r);
  put(color.g);
  put(color.b);
  if (!(color.a >= 1.0f)) put(color.a);
  return text;
}

bool ColorFromHex(std::wstring_view text, Color& out) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  if (text.empty()) return false;
  if (text.front() == L'#') text.remove_prefix(1);
  const size_t n = text.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int digits[8];
  for (size_t i = 0; i < n; ++i) {
    digits[i] = HexDigit(text[i]);
    if (digits[i] < 0) return false;
  }
  int bytes[4] = {0, 0, 0, 255};
  const bool shortForm = n <= 4;
  const size_t count = shortForm ? n : n / 2;
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
  }
  out = {U(bytes[0]), U(bytes[1]), U(bytes[2]), U(bytes[3])};
  return true;
}

}  // namespace zo
