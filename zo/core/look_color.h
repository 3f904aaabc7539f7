#pragma once
// Colour arithmetic shared by the look stages: a three-float vector, clamps,
// smoothstep, luma, HSV conversions, hue colours, soft light and the skin
// weight. Internal to the look library; inline because every pixel of every
// stage goes through them.
//
// Arithmetic is written out in the order the look chain states it; the files
// that include this header turn off multiply-add contraction so results do not
// depend on the instruction set.

#include <algorithm>
#include <cmath>

namespace zo::look::detail {

struct Vec3 {
  float r = 0;
  float g = 0;
  float b = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Vec3 operator+(Vec3 a, float s) { return {a.r + s, a.g + s, a.b + s}; }
inline Vec3 operator-(Vec3 a, float s) { return {a.r - s, a.g - s, a.b - s}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Vec3 operator/(Vec3 a, float s) { return {a.r / s, a.g / s, a.b / s}; }
inline Vec3 Splat(float s) { return {s, s, s}; }

// min(max(x, lo), hi). A NaN x stays NaN.
inline float Clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
inline float Clamp01(float x) { return Clamp(x, 0.0f, 1.0f); }
inline float Percent01(float x) { return Clamp01(x / 100.0f); }
inline Vec3 Clamp01(Vec3 c) { return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b)}; }
inline Vec3 Max0(Vec3 c) { return {std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f)}; }
inline float Frac(float x) { return x - std::floor(x); }
// a + (b - a) * t: "a moves toward b by t".
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)}; }
inline float MaxChannel(Vec3 c) { return std::max(c.r, std::max(c.g, c.b)); }
inline float MinChannel(Vec3 c) { return std::min(c.r, std::min(c.g, c.b)); }

// t * t * (3 - 2t) with t = clamp((x - a) / (b - a), 0, 1); 0 for equal edges.
inline float Smoothstep(float a, float b, float x) {
  const float span = b - a;
  if (span == 0.0f) return 0.0f;
  const float t = Clamp01((x - a) / span);
  return t * t * (3.0f - 2.0f * t);
}

inline float Luma(Vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Hue in turns.
inline Vec3 HsvToRgb(float h, float s, float v) {
  auto channel = [&](float k) {
    const float p = Clamp01(std::fabs(Frac(h + k) * 6.0f - 3.0f) - 1.0f);
    return v * (1.0f + (p - 1.0f) * s);
  };
  return {channel(1.0f), channel(2.0f / 3.0f), channel(1.0f / 3.0f)};
}

// Fully saturated colour of a hue in degrees.
inline Vec3 HueColor(float degrees) { return HsvToRgb(Frac(degrees / 360.0f), 1.0f, 1.0f); }

struct HsvValue {
  float h = 0;  // turns, [0, 1)
  float s = 0;
  float v = 0;
};

// Hexcone model on the colour as given; a grey has hue 0.
inline HsvValue RgbToHsv(Vec3 c) {
  const float mx = MaxChannel(c);
  const float mn = MinChannel(c);
  const float d = mx - mn;
  HsvValue out;
  out.v = mx;
  out.s = mx <= 1e-10f ? 0.0f : d / mx;
  if (d <= 1e-10f) {
    out.h = 0.0f;
  } else if (c.r == mx) {
    float h = (c.g - c.b) / d / 6.0f;
    if (h < 0.0f) h += 1.0f;
    if (h >= 1.0f) h -= 1.0f;
    out.h = h;
  } else if (c.g == mx) {
    out.h = ((c.b - c.r) / d + 2.0f) / 6.0f;
  } else {
    out.h = ((c.r - c.g) / d + 4.0f) / 6.0f;
  }
  return out;
}

inline float SoftLight(float base, float blend) {
  if (blend < 0.5f) return base - (1.0f - 2.0f * blend) * base * (1.0f - base);
  const float d = base < 0.25f ? ((16.0f * base - 12.0f) * base + 4.0f) * base : std::sqrt(std::max(base, 0.0f));
  return base + (2.0f * blend - 1.0f) * (d - base);
}
inline Vec3 SoftLight(Vec3 base, Vec3 blend) {
  return {SoftLight(base.r, blend.r), SoftLight(base.g, blend.g), SoftLight(base.b, blend.b)};
}

// 1 on the skin hue locus at a plausible saturation, 0 away from it.
inline float SkinWeight(Vec3 c) {
  const HsvValue hsv = RgbToHsv(Clamp01(c));
  const float distance = std::fabs(Frac(hsv.h - 0.07f + 0.5f) - 0.5f) * 2.0f;
  return (1.0f - Smoothstep(0.06f, 0.22f, distance)) * Smoothstep(0.10f, 0.30f, hsv.s);
}

}  // namespace zo::look::detail
