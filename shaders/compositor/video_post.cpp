#include "shaders/compositor/video_post.h"

#include <cmath>

#include "shaders/compositor/effect_helpers.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/layer_read.h"

namespace shaders::compositor {

using namespace fx;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;

struct V3 {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};
V3 operator+(V3 x, V3 y) { return {x.r + y.r, x.g + y.g, x.b + y.b}; }
V3 operator-(V3 x, V3 y) { return {x.r - y.r, x.g - y.g, x.b - y.b}; }
V3 operator*(V3 x, float k) { return {x.r * k, x.g * k, x.b * k}; }
V3 operator*(V3 x, V3 y) { return {x.r * y.r, x.g * y.g, x.b * y.b}; }
V3 Lerp3(V3 x, V3 y, float t) { return {Lerp(x.r, y.r, t), Lerp(x.g, y.g, t), Lerp(x.b, y.b, t)}; }
V3 Sat3(V3 x) { return {Sat(x.r), Sat(x.g), Sat(x.b)}; }
V3 Grey(float v) { return {v, v, v}; }
V3 Rgb(Float4 p) { return {p.r, p.g, p.b}; }
float Luma(V3 c) { return Luma709(c.r, c.g, c.b); }

Float2 operator+(Float2 x, Float2 y) { return {x.x + y.x, x.y + y.y}; }
Float2 operator-(Float2 x, Float2 y) { return {x.x - y.x, x.y - y.y}; }
Float2 operator*(Float2 x, Float2 y) { return {x.x * y.x, x.y * y.y}; }
Float2 operator*(Float2 x, float k) { return {x.x * k, x.y * k}; }
Float2 operator/(Float2 x, Float2 y) { return {x.x / y.x, x.y / y.y}; }
float Length(Float2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Float2 Rotate(Float2 v, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Float4 Add4(Float4 p, Float4 q) { return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a}; }
Float4 Scale4(Float4 p, float k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }

V3 Straight(Float4 p) {
  if (p.a > 0.00001f) return {p.r / p.a, p.g / p.a, p.b / p.a};
  return {};
}
V3 Encode(V3 c) { return {SrgbEncode(c.r), SrgbEncode(c.g), SrgbEncode(c.b)}; }
V3 Decode(V3 c) { return {SrgbDecode(c.r), SrgbDecode(c.g), SrgbDecode(c.b)}; }
V3 Hue(float degrees) {
  auto channel = [](float t) { return Sat(std::fabs(Frac(t) * 6.0f - 3.0f) - 1.0f); };
  const float h = degrees / 360.0f;
  return {channel(h), channel(h + 2.0f / 3.0f), channel(h + 1.0f / 3.0f)};
}

V3 Bright(Float4 pixel, float threshold, float knee) {
  const float l = Luma(Straight(pixel));
  const float soft = Max(0.001f, knee);
  float c = Max(l - threshold, 0.0f);
  const float ramp = Clamp(l - threshold + soft, 0.0f, 2.0f * soft);
  c = Max(c, ramp * ramp / (4.0f * soft));
  return Rgb(pixel) * (c / Max(l, 0.0001f));
}

Float4 AddLight(Float4 base, V3 light) {
  return {base.r + light.r, base.g + light.g, base.b + light.b, Max(base.a, Sat(Luma(light)))};
}

Float4 Separated(Float4 base, Float4 red, Float4 blue) {
  const V3 b = Straight(base), r = Straight(red), bl = Straight(blue);
  const float den = Max(base.a, 0.00001f);
  const float cr = Sat(red.a / den), cb = Sat(blue.a / den);
  return {Lerp(b.r, r.r, cr) * base.a, b.g * base.a, Lerp(b.b, bl.b, cb) * base.a, base.a};
}

Float4 FromDisplay(V3 display, float alpha) {
  const V3 c = Decode(display);
  return {c.r * alpha, c.g * alpha, c.b * alpha, alpha};
}

V3 FlareCoat(int i, float dispersion) {
  const V3 white = Grey(1.0f);
  return Lerp3(white, Lerp3(white, Hue(22.0f + 38.0f * static_cast<float>(i)), 0.5f),
               Sat(dispersion / 100.0f));
}

float FlareHex(Float2 g, float radius) {
  const float x = std::fabs(g.x), y = std::fabs(g.y);
  return Max(x * 0.86602540378f + y * 0.5f, y) - radius;
}

// Everything one call reads, with the units the kinds share.
struct Call {
  const PostFxContext& context;
  Float2 uv;
  Float2 size;
  Float2 px;     // a 1080th of the height, on both axes
  Float2 texel;  // one source pixel
  float aspect;
  Float2 pixel;  // uv in source pixels
  float p, q, r, s, phase;

  Float4 Read(Float2 at) const { return ReadLayerLinear(*context.layer, at, true); }
  Float4 Level(int level, Float2 at) const {
    if (context.pyramid == nullptr) return {};
    return SampleLinearClamp(context.pyramid[level], at.x, at.y);
  }
  Float4 OpticalRead(Float2 at, float footprint) const {
    if (!(at.x >= 0.0f && at.x <= 1.0f && at.y >= 0.0f && at.y <= 1.0f)) return {};
    const float lod = Clamp(std::log2(Max(2.0f, footprint)) - 1.0f, 0.0f, 6.0f);
    const int l0 = static_cast<int>(std::floor(lod));
    const int l1 = l0 + 1 < 6 ? l0 + 1 : 6;
    return Mix4(Level(l0, at), Level(l1, at), Frac(lod));
  }
  float DisplayLuma(Float2 at) const { return Luma(Encode(Straight(Read(at)))); }
  // Sobel gradient of display luma at `step` (north at smaller v).
  Float2 Sobel(Float2 step, float* directContrast) const {
    auto l = [&](float dx, float dy) { return DisplayLuma(uv + Float2{dx * step.x, dy * step.y}); };
    const float nw = l(-1, -1), n = l(0, -1), ne = l(1, -1);
    const float w = l(-1, 0), e = l(1, 0);
    const float sw = l(-1, 1), s = l(0, 1), se = l(1, 1);
    if (directContrast != nullptr) {
      *directContrast = Max(Max(n, s), Max(w, e)) - Min(Min(n, s), Min(w, e));
    }
    return {ne + 2.0f * e + se - nw - 2.0f * w - sw, sw + 2.0f * s + se - nw - 2.0f * n - ne};
  }
  std::int32_t TapCount(float travel, float step, float lo, float hi) const {
    return static_cast<std::int32_t>(Clamp(std::ceil(travel / step), lo, hi));
  }
};

Float4 DirectionalBlurs(const Call& c, std::uint32_t kind, Float4 input) {
  if (!(c.p > 0.0f)) return input;
  Float2 direction{};
  Float2 centre{};
  float travel = 0.0f;
  if (kind == 5) {
    direction = Float2{std::cos(c.q * kDegrees), std::sin(c.q * kDegrees)} * c.px * c.p;
    travel = Length(direction * c.size);
  } else {
    centre = Float2{c.q, c.r} * (1.0f / 100.0f);
    const float distance = Length((c.uv - centre) * c.size);
    travel = kind == 6 ? distance * c.p * kDegrees : distance * c.p / 100.0f;
  }
  const std::int32_t taps = c.TapCount(travel, 1.25f, 16.0f, 96.0f);
  const float jitter = (PFHash(c.pixel) - 0.5f) * Sat(travel / static_cast<float>(taps) - 1.25f);
  const Float2 aspect{c.aspect, 1.0f};
  Float4 sum;
  float weights = 0.0f;
  for (std::int32_t i = 0; i < taps; ++i) {
    const float t = (static_cast<float>(i) + 0.5f + jitter) / static_cast<float>(taps) - 0.5f;
    const float w = 0.5f + 0.5f * std::cos(2.0f * kPi * t);
    Float2 at;
    if (kind == 5) {
      at = c.uv + direction * t;
    } else if (kind == 6) {
      at = centre + Rotate((c.uv - centre) * aspect, t * c.p * kDegrees) / aspect;
    } else {
      at = centre + (c.uv - centre) * (1.0f + t * c.p / 100.0f);
    }
    sum = Add4(sum, Scale4(c.Read(at), w));
    weights += w;
  }
  return Scale4(sum, 1.0f / Max(weights, 0.00001f));
}

Float4 LensFlare(const Call& c, Float4 input) {
  // 1. Find the dominant light in the pyramid.
  const Float2 cell{0.125f, 0.2f};
  Float2 light{};
  float mass = 0.0f, weightSum = 0.0f;
  Float2 weighted{};
  const float coarse = Min(c.size.x * 0.125f, c.size.y * 0.2f);
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 8; ++i) {
      const Float2 centre{(static_cast<float>(i) + 0.5f) * cell.x, (static_cast<float>(j) + 0.5f) * cell.y};
      const float l = Luma(Rgb(c.OpticalRead(centre, coarse)));
      const float w = l * l * l * l;
      weighted = weighted + centre * w;
      weightSum += w;
      mass += l;
    }
  }
  if (!(mass > 1e-7f)) return input;
  if (weightSum > 0.0f) light = weighted * (1.0f / weightSum);
  auto refine = [&](Float2 step, float footprint, int power) {
    Float2 acc{};
    float total = 0.0f;
    for (int j = -2; j <= 2; ++j) {
      for (int i = -2; i <= 2; ++i) {
        const Float2 at = light + step * Float2{static_cast<float>(i), static_cast<float>(j)};
        const float l = Max(Luma(Rgb(c.OpticalRead(at, footprint))), 0.0f);
        const float w = power == 4 ? l * l * l * l : l * l;
        acc = acc + at * w;
        total += w;
      }
    }
    if (total > 0.0f) light = acc * (1.0f / total);
  };
  refine(cell * 0.28f, 0.06f * Min(c.size.x, c.size.y), 4);
  refine(Float2{12.0f, 12.0f} / c.size, 4.0f, 2);
  light = {Sat(light.x), Sat(light.y)};

  // 2, 3. Its colour and strength.
  const V3 lampRead = Rgb(c.OpticalRead(light, 6.0f));
  const float energy = Luma(lampRead);
  if (!(energy > 0.00005f)) return input;
  const V3 lamp = lampRead * (1.0f / Max(energy, 0.0001f));
  const float edge = Smooth(0.0f, 0.06f, light.x) * Smooth(1.0f, 0.94f, light.x) *
                     Smooth(0.0f, 0.06f, light.y) * Smooth(1.0f, 0.94f, light.y);
  const float gain = energy * Lerp(0.45f, 1.0f, edge) * 1.85f;

  // 4 to 7. Core, anamorphic streak, star.
  const Float2 aspect{c.aspect, 1.0f};
  const Float2 delta = (c.uv - light) * aspect;
  const float rad = Length(delta);
  const float adx = std::fabs(delta.x), ady = std::fabs(delta.y);
  V3 total = lamp * ((std::exp(-16.0f * rad) + 0.22f * std::exp(-5.0f * rad)) * gain * 0.7f);
  const float split = c.s * 0.00045f;
  const float bar = std::exp(-110.0f * ady);
  const float skirt = 0.34f * std::exp(-30.0f * ady) * std::exp(-1.7f * adx) +
                      0.10f * std::exp(-110.0f * adx) * std::exp(-7.0f * ady);
  const V3 streak{bar * std::exp(-5.4f * std::fabs(delta.x - split)) + skirt,
                  bar * std::exp(-5.4f * adx) + skirt,
                  bar * std::exp(-5.4f * std::fabs(delta.x + split)) + skirt};
  total = total + streak * lamp * (gain * 0.55f);
  const float blades = std::fabs(Frac(std::atan2(delta.y, delta.x) * 0.9549296586f + 0.5f) * 2.0f - 1.0f);
  const float star = std::pow(Sat(1.0f - blades), 9.0f);
  total = total + lamp * (star * std::exp(-5.4f * rad) * gain * 0.32f);

  // 8. Ghosts along the axis through the lens centre.
  const Float2 reflected{1.0f - light.x, 1.0f - light.y};
  const float span = 0.52f + c.q * 0.0115f;
  for (int i = 0; i < 8; ++i) {
    const float fi = static_cast<float>(i);
    const float t = (0.12f + 0.155f * fi) * span;
    const Float2 at{Lerp(light.x, reflected.x, t), Lerp(light.y, reflected.y, t)};
    const float radius = 0.018f + static_cast<float>(i % 4) * 0.016f;
    const Float2 g = (c.uv - at) * aspect;
    float shape;
    if (i % 3 == 0) {
      shape = Sat((radius - Length(g)) / Max(0.42f * radius, 0.001f));
    } else if (i % 3 == 1) {
      const float d = FlareHex(Rotate(g, fi * 30.0f * kDegrees), radius);
      shape = Sat(-d / Max(0.32f * radius, 0.001f));
    } else {
      shape = Sat(1.0f - std::fabs(Length(g) - radius) / Max(0.14f * radius, 0.001f));
    }
    total = total + lamp * FlareCoat(i, c.s) * (shape * shape * gain * 0.26f / (1.0f + 0.13f * fi));
  }

  // 9. Halo and iris line.
  if (c.r > 0.0f) {
    const float h = c.r / 100.0f;
    const float base = 0.075f + 0.155f * h;
    const float width = 34.0f / Max(h, 0.08f);
    auto ring = [&](float scale) {
      const float x = (rad - base * scale) * width;
      return std::exp(-x * x);
    };
    const V3 rings{ring(1.07f), ring(1.0f), ring(0.93f)};
    total = total + rings * lamp * (gain * h * 0.38f);
    const float iris = 0.028f + 0.018f * h;
    total =
        total + lamp * FlareCoat(3, c.s) * (Sat(1.0f - std::fabs(rad - iris) / 0.0045f) * gain * h * 0.18f);
  }
  return AddLight(input, total);
}

Float4 Treat(const Call& c, std::uint32_t kind, Float4 input) {
  const V3 straight = Straight(input);
  const V3 display = Encode(straight);
  const float alpha = input.a;
  const Float2 aspect{c.aspect, 1.0f};
  switch (kind) {
    case 0: {  // Bloom
      V3 light;
      float weights = 0.0f;
      for (int y = -3; y <= 3; ++y) {
        for (int x = -3; x <= 3; ++x) {
          const float w = std::exp(-static_cast<float>(x * x + y * y) / 4.0f);
          const Float2 offset = Float2{static_cast<float>(x), static_cast<float>(y)} * c.px * (c.p / 3.0f);
          light = light + Bright(c.Read(c.uv + offset), c.q / 100.0f, c.r / 200.0f) * w;
          weights += w;
        }
      }
      const V3 tint{1.0f + c.s / 500.0f, 1.0f, 1.0f - c.s / 500.0f};
      return AddLight(input, light * (2.0f / weights) * tint);
    }
    case 1: {  // Posterize
      const float n = Max(2.0f, std::floor(c.p + 0.5f)) - 1.0f;
      const float noise = (PFHash(c.pixel) - 0.5f) * c.q / 100.0f;
      auto level = [&](float v) { return std::floor(Sat(v) * n + 0.5f + noise) / n; };
      return FromDisplay({level(display.r), level(display.g), level(display.b)}, alpha);
    }
    case 2: {  // Vignette
      const float d = Length((c.uv - Float2{c.r, c.s} * 0.01f) * 2.0f);
      const float edge = c.p / 100.0f;
      const float k = 1.0f - Smooth(edge, edge + Max(0.01f, c.q / 100.0f), d);
      return {input.r * k, input.g * k, input.b * k, alpha};
    }
    case 3: {  // Chromatic Aberration
      const Float2 f = c.uv - Float2{c.r, c.s} * 0.01f;
      const float fall = Lerp(1.0f, 4.0f * (f.x * f.x + f.y * f.y), c.q / 100.0f);
      const Float2 delta = f * c.px * (c.p * fall);
      return Separated(input, c.Read(c.uv + delta), c.Read(c.uv - delta));
    }
    case 4: {  // Lens Distortion
      const Float2 centre = Float2{c.r, c.s} * 0.01f;
      const Float2 d = (c.uv - centre) * aspect;
      const Float2 e = Float2{Max(centre.x, 1.0f - centre.x), Max(centre.y, 1.0f - centre.y)} * aspect;
      const float k = 1.0f + 0.003f * c.p * (d.x * d.x + d.y * d.y) / Max(e.x * e.x + e.y * e.y, 0.0001f);
      return c.Read(centre + (c.uv - centre) * (k / (c.q / 100.0f)));
    }
    case 5:
    case 6:
    case 7:
      return DirectionalBlurs(c, kind, input);
    case 8: {  // Pixelate
      const Float2 want = c.px * c.p;
      if (!(want.x > c.texel.x) && !(want.y > c.texel.y)) return input;
      const Float2 cell{Max(want.x, c.texel.x), Max(want.y, c.texel.y)};
      const Float2 origin{std::floor(c.uv.x / cell.x) * cell.x, std::floor(c.uv.y / cell.y) * cell.y};
      Float4 sum;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          const Float2 at =
              origin + Float2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} * cell * 0.25f;
          sum = Add4(sum, c.Read(at));
        }
      }
      return Scale4(sum, 1.0f / 16.0f);
    }
    case 9: {  // Edge Detect
      const Float2 g = c.Sobel(c.px * c.p, nullptr);
      const float edge = Sat(Length(g) * c.q / 25.0f);
      return FromDisplay(Lerp3(Grey(edge), display, c.r / 100.0f), alpha);
    }
    case 10: {  // Emboss
      const Float2 g = c.Sobel(c.px * c.p, nullptr);
      const float relief =
          Sat(0.5f + (g.x * std::cos(c.q * kDegrees) + g.y * std::sin(c.q * kDegrees)) * c.r / 50.0f);
      return FromDisplay(Grey(relief), alpha);
    }
    case 11: {  // Tone Map
      const float exposure = std::exp2(c.q);
      auto curve = [&](float x) {
        const float v = Max(x * exposure, 0.0f);
        if (c.p < 0.5f) return v * (1.0f + v / Max(c.r * c.r, 0.0001f)) / (1.0f + v);
        if (c.p < 1.5f) return Sat(v * (2.51f * v + 0.03f) / (v * (2.43f * v + 0.59f) + 0.14f));
        return v / (1.0f + v / Max(1.0f, c.r));
      };
      return {curve(straight.r) * alpha, curve(straight.g) * alpha, curve(straight.b) * alpha, alpha};
    }
    case 12:
      return LensFlare(c, input);
    case 13: {  // Light Shafts
      if (!(c.r > 0.0f)) return input;
      const float reach = c.r / 100.0f;
      const Float2 toward = (Float2{c.p, c.q} * 0.01f - c.uv) * (1.0f - std::exp2(-6.0f * reach));
      const float travel = Length(toward * c.size);
      const std::int32_t taps = c.TapCount(travel, 4.0f, 16.0f, 48.0f);
      const float footprint = Max(c.size.y / 540.0f, travel / static_cast<float>(taps) * 1.25f);
      V3 light;
      float weights = 0.0f;
      for (std::int32_t i = 0; i < taps; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(taps);
        const float w = std::exp(-2.5f * t);
        light = light + Rgb(c.OpticalRead(c.uv + toward * t, footprint)) * w;
        weights += w;
      }
      return AddLight(input, light * (reach * 1.4f / weights));
    }
    case 14: {  // Lens Dirt
      const Float2 grid = c.uv * aspect * (110.0f - c.p);
      const Float2 inCell{Frac(grid.x) - 0.5f, Frac(grid.y) - 0.5f};
      const float spot = 1.0f - Smooth(0.08f, 0.48f, Length(inCell));
      const float dirt = spot * Step(1.0f - c.q / 100.0f,
                                     PFHash(Float2{std::floor(grid.x) + c.s, std::floor(grid.y) + c.s}));
      const float threshold = c.r / 100.0f;
      V3 illumination = Bright(input, threshold, 0.1f) * 0.2f;
      for (int k = 0; k < 8; ++k) {
        const float angle = static_cast<float>(k) * 45.0f * kDegrees;
        const Float2 at = c.uv + Float2{std::cos(angle), std::sin(angle)} * c.px * 72.0f;
        illumination = illumination + Bright(c.Read(at), threshold, 0.1f) * 0.1f;
      }
      return AddLight(input, illumination * (dirt * 1.5f));
    }
    case 15: {  // Bleach Bypass
      const float l = Luma(display);
      auto overlay = [&](float d) {
        return l <= 0.5f ? 2.0f * d * l : 1.0f - 2.0f * (1.0f - d) * (1.0f - l);
      };
      const V3 mixed =
          Lerp3(display, V3{overlay(display.r), overlay(display.g), overlay(display.b)}, c.q / 100.0f);
      return FromDisplay(Lerp3(Grey(l), mixed, c.p / 100.0f), alpha);
    }
    case 16: {  // Duotone
      const float l = Sat((Luma(display) - 0.5f) * (1.0f + c.s / 100.0f) + 0.5f);
      const V3 shadows = Lerp3(Grey(0.12f), Hue(c.p) * 0.22f, c.r / 100.0f);
      const V3 highlights = Lerp3(Grey(0.9f), Grey(0.35f) + Hue(c.q) * 0.65f, c.r / 100.0f);
      return FromDisplay(Lerp3(shadows, highlights, l), alpha);
    }
    case 17: {  // Color Threshold
      const float l = Luma(display);
      const float t = c.p / 100.0f;
      const float v = c.q < 0.001f ? Step(t, l) : Smooth(t - c.q / 200.0f, t + c.q / 200.0f, l);
      return FromDisplay(Grey(v), alpha);
    }
    case 18:  // Color Invert
      return FromDisplay(Grey(1.0f) - Sat3(display), alpha);
    case 19: {  // Solarize
      const float t = c.p / 100.0f;
      auto flip = [&](float d) { return d > t ? 1.0f - d : d; };
      return FromDisplay({flip(display.r), flip(display.g), flip(display.b)}, alpha);
    }
    case 20: {  // Channel Split
      const Float2 delta = Float2{std::cos(c.q * kDegrees), std::sin(c.q * kDegrees)} * c.px * c.p;
      return Separated(input, c.Read(c.uv + delta), c.Read(c.uv - delta));
    }
    case 21: {  // Heat Distortion
      const Float2 d{std::cos(c.r * kDegrees), std::sin(c.r * kDegrees)};
      const Float2 n{-d.y, d.x};
      const float time = c.phase * c.q / 20.0f;
      const float wave = 0.65f * std::sin((c.uv.x * d.x + c.uv.y * d.y) * (110.0f - c.p) + time) +
                         0.35f * std::sin((c.uv.x * n.x + c.uv.y * n.y) * (35.0f + c.p) + 1.37f * time);
      return c.Read(c.uv + n * c.px * (wave * c.s));
    }
    case 22: {  // Screen Shake
      const float t = c.phase * c.q / 10.0f;
      const Float2 offset = Float2{std::sin(1.7f * t) + 0.4f * std::sin(2.31f * t),
                                   std::cos(1.31f * t) + 0.4f * std::sin(2.71f * t)} *
                            c.px * c.p;
      const float angle = std::sin(1.13f * t) * c.r * kDegrees;
      const Float2 d = (c.uv - Float2{0.5f, 0.5f}) * aspect * (1.0f / (c.s / 100.0f));
      return c.Read(Rotate(d, angle) / aspect + Float2{0.5f, 0.5f} + offset);
    }
    case 23: {  // Digital Glitch
      const float tick = std::floor(c.phase * c.q / 4.0f);
      const float band = std::floor(c.uv.y * c.p);
      const float h = PFHash(Float2{band, tick});
      const float shift = h > 0.72f ? (h - 0.85f) * c.r / 35.0f : 0.0f;
      const Float2 at = c.uv + Float2{shift, 0.0f};
      const Float2 split{c.s * c.px.x, 0.0f};
      return Separated(c.Read(at), c.Read(at + split), c.Read(at - split));
    }
    case 24: {  // Kaleidoscope
      const Float2 centre = Float2{c.r, c.s} * 0.01f;
      const Float2 d = (c.uv - centre) * aspect;
      const float sector = 2.0f * kPi / Max(2.0f, std::floor(c.p + 0.5f));
      float angle = std::atan2(d.y, d.x) + c.q * kDegrees;
      angle = std::fabs(Frac(angle / sector + 0.5f) * sector - sector * 0.5f);
      return c.Read(centre + Float2{std::cos(angle), std::sin(angle)} * Length(d) / aspect);
    }
    case 25: {  // Edge Smoothing
      float contrast = 0.0f;
      const Float2 g = c.Sobel(c.texel, &contrast);
      const float t = c.p / 100.0f;
      const float e = Smooth(t, t + 0.08f, contrast);
      if (!(e > 0.0f)) return input;
      Float2 dir = g + Float2{0.00001f, 0.0f};
      dir = dir * (1.0f / Max(Length(dir), 1e-20f));
      dir = dir * c.texel * 0.5f;
      const Float4 filtered = Scale4(Add4(c.Read(c.uv + dir), c.Read(c.uv - dir)), 0.5f);
      return Mix4(input, filtered, e * c.q / 100.0f);
    }
    case 26: {  // Deband
      const float turn = PFHash(Float2{c.pixel.y, c.pixel.x}) * 2.0f * kPi;
      const float tolerance = Max(c.p / 100.0f, 0.00001f);
      V3 sum = display;
      float weights = 1.0f;
      for (int i = 0; i < 8; ++i) {
        const float angle = static_cast<float>(i) * 2.39996322973f + turn;
        const float radius = std::sqrt((static_cast<float>(i) + 0.5f) / 8.0f) * c.q;
        const Float4 tap = c.Read(c.uv + Float2{std::cos(angle), std::sin(angle)} * c.px * radius);
        const V3 d = Encode(Straight(tap));
        const float diff =
            Max(Max(std::fabs(d.r - display.r), std::fabs(d.g - display.g)), std::fabs(d.b - display.b));
        const float w = (1.0f - Smooth(0.0f, tolerance, diff)) * Sat(tap.a / Max(alpha, 0.00001f));
        sum = sum + d * w;
        weights += w;
      }
      const float dither = (PFHash(c.pixel) - 0.5f) * c.r / (100.0f * 255.0f);
      return FromDisplay(sum * (1.0f / weights) + Grey(dither), alpha);
    }
    case 27: {  // Letterbox
      const float height = Min(1.0f, c.aspect / Max(c.p, 0.1f));
      const float width = Min(1.0f, c.p / c.aspect);
      const Float2 centre{0.5f, 0.5f + (1.0f - height) * c.q / 200.0f};
      const float ix = Sat((width - 2.0f * std::fabs(c.uv.x - centre.x)) / (2.0f * c.texel.x) + 0.5f);
      const float iy = Sat((height - 2.0f * std::fabs(c.uv.y - centre.y)) / (2.0f * c.texel.y) + 0.5f);
      const float k = ix * iy;
      return {input.r * k, input.g * k, input.b * k, alpha};
    }
    case 28: {  // Cross Process
      auto curve = [](float d) { return d * d * (3.0f - 2.0f * d); };
      V3 curved{curve(display.r), curve(display.g), Lerp(0.08f, 0.9f, display.b)};
      curved = curved + V3{c.p / 1000.0f, 0.0f, -c.p / 1000.0f};
      V3 out = Lerp3(display, curved, c.q / 100.0f);
      out = Lerp3(Grey(Luma(out)), out, c.r / 100.0f);
      return FromDisplay(Sat3(out), alpha);
    }
    case 29: {  // Color Isolation
      const float chroma =
          Max(Max(display.r, display.g), display.b) - Min(Min(display.r, display.g), display.b);
      const float hue =
          chroma > 0.00001f ? EffectRgbToHsv({display.r, display.g, display.b}).r * 360.0f : 0.0f;
      const float distance = std::fabs(Frac((hue - c.p) / 360.0f + 0.5f) - 0.5f) * 360.0f;
      const float keep = 1.0f - Smooth(c.q / 2.0f, c.q / 2.0f + c.r, distance);
      return FromDisplay(Lerp3(Grey(Luma(display)), display, Lerp(c.s / 100.0f, 1.0f, keep)), alpha);
    }
    default:
      return input;
  }
}

}  // namespace

float PFLuma(float r, float g, float b) { return Luma709(r, g, b); }

float PFHash(Float2 p) {
  std::uint32_t h = SaturatingUint(p.x) * 1597334677u ^ SaturatingUint(p.y) * 3812015801u;
  h = (h ^ (h >> 16)) * 2246822519u;
  return static_cast<float>(h & 65535u) / 65535.0f;
}

Float4 PostFxTreatment(const PostFxContext& context, Float2 uv, Float2 size, std::uint32_t kind,
                       const float* a, const float* b) {
  const Float4 input = ReadLayerLinear(*context.layer, uv, true);
  const float amount = Sat(a[0] / 100.0f);
  if (!(amount > 0.0f) || kind >= kPostFxKindCount) return input;
  const float width = Max(size.x, 1.0f), height = Max(size.y, 1.0f);
  const Call call{context,
                  uv,
                  {width, height},
                  {height / width / 1080.0f, 1.0f / 1080.0f},
                  {1.0f / width, 1.0f / height},
                  width / height,
                  {uv.x * width, uv.y * height},
                  a[1],
                  a[2],
                  a[3],
                  b[0],
                  b[2]};
  return Mix4(input, Treat(call, kind, input), amount);
}

Float4 PFSharpen(Float4 value, Float4 north, Float4 south, Float4 west, Float4 east, float amount) {
  if (!(amount > 0.0f) || !(value.a > 0.00001f)) return value;
  const V3 centre = Straight(value);
  const Float4 around[4] = {north, south, west, east};
  V3 lo = centre, hi = centre, detail;
  for (const Float4& n : around) {
    const V3 s = n.a > 0.00001f ? Straight(n) : centre;
    lo = {Min(lo.r, s.r), Min(lo.g, s.g), Min(lo.b, s.b)};
    hi = {Max(hi.r, s.r), Max(hi.g, s.g), Max(hi.b, s.b)};
    detail = detail + (centre - s) * Sat(n.a / value.a);
  }
  const float gain = amount * Smooth(0.002f, 0.025f, Luma(hi - lo));
  const V3 r = centre + detail * gain;
  return {Clamp(r.r, lo.r, hi.r) * value.a, Clamp(r.g, lo.g, hi.g) * value.a,
          Clamp(r.b, lo.b, hi.b) * value.a, value.a};
}

}  // namespace shaders::compositor
