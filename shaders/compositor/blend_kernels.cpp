#include "shaders/compositor/blend_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shaders/compositor/color_math.h"

namespace shaders::compositor {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

float Clamp(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
float Length(Float2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }

}  // namespace

float Fract(float x) { return x - std::floor(x); }

float Saturate(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

float SmoothStep(float edge0, float edge1, float x) {
  const float t = Saturate((x - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

float TransitionHash(Float2 v) {
  v = {Fract(v.x * 123.34f), Fract(v.y * 456.21f)};
  const float d = v.x * (v.x + 45.32f) + v.y * (v.y + 45.32f);
  v = {v.x + d, v.y + d};
  return Fract(v.x * v.y);
}

Float4 TransitionHue(float h) {
  auto channel = [h](float offset) { return Saturate(std::fabs(Fract(h + offset) * 6.0f - 3.0f) - 1.0f); };
  return {channel(0.0f), channel(2.0f / 3.0f), channel(1.0f / 3.0f), 1.0f};
}

float CreativeTransitionValue(Float2 uv, Float2 outputSize, std::uint32_t variant) {
  const float x = uv.x;
  const float y = uv.y;
  const Float2 q{x - 0.5f, y - 0.5f};
  const float radius = Length(q) * 1.41421356f;
  const float angle = Fract(std::atan2(q.y, q.x) / kTwoPi + 1.0f);
  const std::uint32_t localIndex = variant % 10;
  const std::uint32_t group = variant / 10;
  const float local = static_cast<float>(localIndex);
  const float cellSize = std::max(5.0f, 34.0f - local * 2.2f);
  const Float2 cell{std::floor(x * outputSize.x / cellSize), std::floor(y * outputSize.y / cellSize)};
  const float shift = static_cast<float>(variant) * 19.0f;
  const float noise = TransitionHash({cell.x + shift, cell.y + shift});
  const float wave = std::sin((x * (4.0f + local) + y * (9.0f - 0.3f * local)) * kTwoPi) * 0.5f + 0.5f;

  float value = 0.0f;
  if (group == 0) {
    switch (localIndex) {
      case 0: value = 0.75f * radius + 0.25f * (1.0f - wave); break;
      case 1: value = 0.82f * y + 0.36f * std::fabs(q.x); break;
      case 2: value = 0.65f * x + 0.35f * noise; break;
      case 3: value = 2.0f * std::max(std::fabs(q.x), std::fabs(q.y)); break;
      case 4: value = Fract(3.0f * angle + 0.35f * radius); break;
      case 5: value = 0.55f * x + 0.45f * wave; break;
      case 6: value = 0.55f * radius + 0.45f * x; break;
      case 7: value = 0.72f * noise + 0.28f * y; break;
      case 8: value = 0.55f * noise + 0.45f * radius; break;
      default: value = 1.0f - 0.78f * radius + 0.22f * wave; break;
    }
  } else if (group == 1) {
    const float scanRows = 10.0f + 2.0f * local;
    const float scan = std::floor(y * scanRows) / scanRows;
    const float blockColumns = 7.0f + local;
    const float blocks = std::floor(x * blockColumns) / blockColumns;
    switch (localIndex) {
      case 0: value = 0.75f * noise + 0.25f * (1.0f - radius); break;
      case 1: value = 0.7f * scan + 0.3f * wave; break;
      case 2: value = 1.0f - 0.8f * y + 0.2f * noise; break;
      case 3: value = 0.7f * blocks + 0.3f * scan; break;
      case 4: value = 0.6f * radius + 0.4f * Step(0.5f, wave); break;
      case 5: value = noise; break;
      case 6: value = 1.0f - 0.8f * scan + 0.2f * noise; break;
      case 7: value = 0.5f * x + 0.5f * Step(0.5f, wave); break;
      case 8: value = 0.45f * blocks + 0.55f * noise; break;
      default: value = 0.85f * scan + 0.3f * std::fabs(q.x); break;
    }
  } else if (group == 2) {
    const float plasma =
        (std::sin(x * (13.0f + local) + local) + std::cos(y * (17.0f - 0.4f * local)) + 2.0f) * 0.25f;
    const float checker = std::fmod(cell.x + cell.y, 2.0f);
    switch (localIndex) {
      case 0: value = Fract(3.0f * radius + 0.5f * angle); break;
      case 1: value = plasma; break;
      case 2: value = 0.65f * checker + 0.35f * radius; break;
      case 3: value = Fract(-0.35f * std::log2(radius + 0.02f)); break;
      case 4: value = SmoothStep(0.2f, 0.8f, plasma + 0.3f * noise); break;
      case 5: value = Fract(6.0f * angle + radius); break;
      case 6: value = 1.0f - radius; break;
      case 7: value = 1.0f - y; break;
      case 8: value = std::fabs(2.0f * plasma - 1.0f); break;
      default: value = 0.6f * noise + 0.4f * checker; break;
    }
  } else {
    const float diamond = std::fabs(q.x) + std::fabs(q.y);
    const float repeat = 8.0f + local;
    const float dots =
        SmoothStep(0.48f, 0.18f, Length({Fract(x * repeat) - 0.5f, Fract(y * repeat) - 0.5f}));
    switch (localIndex) {
      case 0: value = Fract(x + 0.15f * std::sin(18.0f * y)); break;
      case 1: value = 0.65f * y + 0.35f * noise; break;
      case 2: value = 0.6f * x + 0.4f * diamond; break;
      case 3: value = 0.45f * noise + 0.55f * y; break;
      case 4: value = Fract(5.0f * angle + 0.5f); break;
      case 5: value = radius; break;
      case 6: value = 0.7f * dots + 0.3f * x; break;
      case 7: value = 0.65f * wave + 0.35f * y; break;
      case 8: value = 0.6f * noise + 0.4f * radius; break;
      default: value = Fract(3.0f * x + 5.0f * y + 0.4f * noise); break;
    }
  }
  return Saturate(value);
}

RevealResult EvaluateReveal(std::uint32_t mode, float progress, Float2 uv, Float2 outputSize) {
  RevealResult result;
  if (mode == kRevealFromRight) {
    result.shown = uv.x >= 1.0f - progress;
  } else if (mode == kRevealFromLeft) {
    result.shown = uv.x <= progress;
  } else if (mode >= kRevealCreativeFirst && mode <= kRevealCreativeLast) {
    const float sweep = progress * 1.08f;
    const float value = CreativeTransitionValue(uv, outputSize, mode - kRevealCreativeFirst);
    // Written so that a NaN sweep hides the layer rather than showing it.
    if (!(value < sweep)) {
      result.shown = false;
      return result;
    }
    result.glow = (1.0f - SmoothStep(0.0f, 0.055f, std::fabs(value - sweep))) * Saturate(sweep / 0.055f) *
                  Saturate((1.0f - sweep) / 0.055f);
  }
  return result;
}

Float4 CreativeGlowColor(std::uint32_t variant, float progress) {
  return TransitionHue(Fract(static_cast<float>(variant) * 0.137f + progress * 0.2f));
}

Projection ProjectTransition(std::uint32_t mode, float progress, Float2 uv, Float4 revealParams,
                             std::uint32_t variant) {
  Projection out;
  out.position = uv;
  if (mode < kRevealBoxOut || mode > kRevealKineticIn) return out;
  const float p = Saturate(progress);
  const float x = uv.x;
  const float y = uv.y;

  if (mode == kRevealBoxOut || mode == kRevealBoxIn) {
    const float angle = p * kPi * 0.5f;
    const float outWidth = std::max(0.0f, std::cos(angle));
    const float inWidth = std::max(0.0f, std::sin(angle));
    const float total = std::max(outWidth + inWidth, 0.00001f);
    const bool outgoing = mode == kRevealBoxOut;
    const float width = (outgoing ? outWidth : inWidth) / total;
    const float left = outgoing ? 0.0f : outWidth / total;
    if (!(width > 0.00001f) || x < left || x > left + width) {
      out.visible = false;
      return out;
    }
    const float localX = Saturate((x - left) / width);
    const float turn = std::sin(p * kPi);
    const float depth = outgoing ? localX : 1.0f - localX;
    const float heightScale = 1.0f - 0.18f * turn * depth;
    out.position = {localX, (y - 0.5f) / std::max(0.1f, heightScale) + 0.5f};
    out.visible = out.position.y >= 0.0f && out.position.y <= 1.0f;
    out.shade = 0.70f + 0.30f * (1.0f - turn * depth);
    return out;
  }
  if (mode == kRevealSphere) {
    const Float2 q{(x - 0.5f) * 2.0f, (y - 0.5f) * 2.0f};
    const float radius = std::max(0.0001f, p * 1.45f);
    const float q2 = q.x * q.x + q.y * q.y;
    if (!(std::sqrt(q2) <= radius)) {
      out.visible = false;
      return out;
    }
    const float finish = SmoothStep(0.72f, 1.0f, p);
    out.position = {Mix(0.5f + q.x / (2.0f * radius), x, finish), Mix(0.5f + q.y / (2.0f * radius), y, finish)};
    const float normal = std::sqrt(Saturate(1.0f - q2 / std::max(0.0001f, radius * radius)));
    out.shade = Mix(0.70f + 0.30f * normal, 1.0f, finish);
    return out;
  }
  if (mode == kRevealCardOut || mode == kRevealCardIn) {
    const float face = std::cos(p * kPi);
    const bool facing = mode == kRevealCardOut ? face > 0.0f : face < 0.0f;
    const float width = std::fabs(face);
    if (!facing || !(width > 0.00001f)) {
      out.visible = false;
      return out;
    }
    out.position = {(x - 0.5f) / width + 0.5f, y};
    out.visible = out.position.x >= 0.0f && out.position.x <= 1.0f;
    out.shade = 0.64f + 0.36f * width;
    return out;
  }

  // Kinetic moves: the travel is not clamped, so eased curves may overshoot.
  const float travel = progress;
  const bool outgoing = mode == kRevealKineticOut;
  const float amount = revealParams.r;
  const float blur = revealParams.a;
  const Float2 direction{std::cos(revealParams.g), -std::sin(revealParams.g)};
  const float lead = outgoing ? travel : travel - 1.0f;
  Float2 offset{direction.x * amount * lead, direction.y * amount * lead};
  float scale = 1.0f;
  const float zoomExpression = outgoing ? 1.0f + amount * travel : 1.0f + amount * (1.0f - travel);
  const bool zoom = variant == 0 || variant == 1;
  if (zoom) {
    scale = variant == 0 ? zoomExpression : 1.0f / std::max(0.01f, zoomExpression);
    offset = {direction.x * amount * 0.15f * lead, direction.y * amount * 0.15f * lead};
  } else if (variant == 3) {
    if (outgoing) offset = {};
  } else if (variant == 5) {
    scale = 1.0f + amount * 0.5f * (outgoing ? travel : 1.0f - travel);
  }
  const float divisor = std::max(0.01f, scale);
  out.position = {(x - offset.x - 0.5f) / divisor + 0.5f, (y - offset.y - 0.5f) / divisor + 0.5f};
  const float speed = std::sin(kPi * Saturate(travel));
  if (zoom) {
    out.smear = {(x - 0.5f) * blur * 0.35f * speed, (y - 0.5f) * blur * 0.35f * speed};
  } else {
    out.smear = {direction.x * blur * 0.30f * speed, direction.y * blur * 0.30f * speed};
  }
  return out;
}

bool ApplyUvTransform(const UvTransform& transform, Float2 rectPosition, Float2* mapped) {
  Float2 p{rectPosition.x - 0.5f - transform.offsetTile.r, rectPosition.y - 0.5f - transform.offsetTile.g};
  const float s = transform.rotationSinCos.x;
  const float c = transform.rotationSinCos.y;
  if (s != 0.0f || c != 1.0f) {
    const float a = std::max(0.0001f, transform.aspect);
    const float x = p.x * a;
    const float y = p.y;
    p = {(c * x + s * y) / a, -s * x + c * y};
  }
  Float2 m{p.x * transform.offsetTile.b + 0.5f, p.y * transform.offsetTile.a + 0.5f};
  switch (transform.wrap) {
    case 3:
      *mapped = m;
      return m.x >= 0.0f && m.x <= 1.0f && m.y >= 0.0f && m.y <= 1.0f;
    case 2:
      m = {Saturate(m.x), Saturate(m.y)};
      break;
    case 1:
      m = {1.0f - std::fabs(Fract(m.x * 0.5f) * 2.0f - 1.0f), 1.0f - std::fabs(Fract(m.y * 0.5f) * 2.0f - 1.0f)};
      break;
    default:
      m = {Fract(m.x), Fract(m.y)};
      break;
  }
  *mapped = m;
  return true;
}

BorderRect BorderPictureRect(Float4 crop, Float2 sourceSize, Float2 anchor, Float2 inverseScale) {
  auto safe = [](float v) { return std::fabs(v) < 0.000001f ? 0.000001f : v; };
  const Float2 s{safe(inverseScale.x), safe(inverseScale.y)};
  const Float2 a{(crop.r * sourceSize.x - anchor.x) / s.x, (crop.g * sourceSize.y - anchor.y) / s.y};
  const Float2 b{((1.0f - crop.b) * sourceSize.x - anchor.x) / s.x, ((1.0f - crop.a) * sourceSize.y - anchor.y) / s.y};
  BorderRect rect;
  rect.centre = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
  rect.halfExtent = {std::fabs(b.x - a.x) * 0.5f, std::fabs(b.y - a.y) * 0.5f};
  return rect;
}

float ErfApprox(float x) {
  const float sign = x < 0.0f ? -1.0f : 1.0f;
  const float ax = std::fabs(x);
  const float t = 1.0f / (1.0f + 0.3275911f * ax);
  const float poly =
      ((((1.061405429f * t - 1.453152027f) * t + 1.421413741f) * t - 0.284496736f) * t + 0.254829592f) * t;
  return sign * (1.0f - poly * std::exp(-ax * ax));
}

float RoundedBoxDistance(Float2 p, Float2 halfExtent, float radius) {
  const float r = Clamp(radius, 0.0f, std::max(0.0f, std::min(halfExtent.x, halfExtent.y)));
  const Float2 q{std::fabs(p.x) - halfExtent.x + r, std::fabs(p.y) - halfExtent.y + r};
  return Length({std::max(q.x, 0.0f), std::max(q.y, 0.0f)}) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float EdgeCoverage(float distance, float edge, float feather) {
  if (!(feather > 0.0f)) return distance <= edge ? 1.0f : 0.0f;
  return SmoothStep(edge + feather * 0.5f, edge - feather * 0.5f, distance);
}

namespace {

float BlurredBox(float p, float h, float sigma) {
  if (sigma <= 0.0001f) return std::fabs(p) <= h ? 1.0f : 0.0f;
  const float k = 1.0f / (sigma * 1.41421356f);
  return 0.5f * (ErfApprox((h - p) * k) + ErfApprox((h + p) * k));
}

}  // namespace

BorderCoverage EvaluateBorder(const BorderSettings& border, const BorderRect& rect, Float2 local) {
  BorderCoverage out;
  const Float2 p{local.x - rect.centre.x, local.y - rect.centre.y};
  const float distance = RoundedBoxDistance(p, rect.halfExtent, border.radius);
  out.picture = EdgeCoverage(distance, 0.0f, border.feather);
  if (border.thickness > 0.0f && border.opacity > 0.0f) {
    out.band = EdgeCoverage(std::fabs(distance + border.offset), border.thickness * 0.5f, border.feather) *
               border.opacity;
  }
  if (border.shadowOpacity > 0.0f) {
    const Float2 moved{p.x - border.shadowOffset.x, p.y - border.shadowOffset.y};
    const Float2 grown{std::max(rect.halfExtent.x + border.shadowSpread, 0.0f),
                       std::max(rect.halfExtent.y + border.shadowSpread, 0.0f)};
    const float sigma = std::max(border.shadowBlur, 0.0f) / 3.0f;
    float value = BlurredBox(moved.x, grown.x, sigma) * BlurredBox(moved.y, grown.y, sigma);
    const float radius = Clamp(border.radius, 0.0f, std::min(grown.x, grown.y));
    if (radius > 0.0f) {
      value = std::min(value, EdgeCoverage(RoundedBoxDistance(moved, grown, radius), 0.0f,
                                           std::max(border.shadowBlur, 1.0f) * 2.0f));
    }
    const float cast = Saturate(value) * border.shadowOpacity;
    out.shadow = border.shadowInside ? Saturate((border.shadowOpacity - cast) * out.picture)
                                     : Saturate(cast * (1.0f - out.picture));
  }
  return out;
}

Float2 InsetBorderPoint(const BorderSettings& border, const BorderRect& rect, Float2 local) {
  if (!border.inset) return local;
  const float eaten = std::max(0.0f, border.offset + border.thickness * 0.5f);
  const Float2 inner{rect.halfExtent.x - eaten, rect.halfExtent.y - eaten};
  if (!(eaten > 0.0f) || !(inner.x > 0.0f) || !(inner.y > 0.0f)) return local;
  const float factor = std::min(rect.halfExtent.x / inner.x, rect.halfExtent.y / inner.y);
  return {rect.centre.x + (local.x - rect.centre.x) * factor, rect.centre.y + (local.y - rect.centre.y) * factor};
}

namespace {

// The composite of one pixel with the colour operations as callables, so a
// run can bind them at compile time; `blend(s, d)` is the layer's blend mode.
template <class Blend, class ToDisplay, class ToLinear>
[[gnu::always_inline]] inline bool CompositeWith(const LayerPixelInput& in, Blend blend, ToDisplay toDisplay,
                                                 ToLinear toLinear, Float4* out) {
  float sa = Saturate(in.sample.a * Saturate(in.pictureCoverage));
  if (!in.borderEnabled && !(sa > 0.0f)) return false;
  float colour[3] = {in.sample.r, in.sample.g, in.sample.b};
  if (in.sample.a > 0.00001f) {
    for (float& c : colour) c /= in.sample.a;
  }

  if (in.borderEnabled) {
    if (!in.borderShadowInside) {
      const float outAlpha = sa + in.border.shadow * (1.0f - sa);
      const float k = outAlpha > 0.00001f ? sa / outAlpha : 0.0f;
      for (float& c : colour) c = outAlpha > 0.00001f ? c * k : 0.0f;
      sa = outAlpha;
    } else {
      for (float& c : colour) c *= 1.0f - in.border.shadow;
    }
    const float band = in.border.band;
    const float outAlpha = band + sa * (1.0f - band);
    const float bandColour[3] = {in.bandColor.r, in.bandColor.g, in.bandColor.b};
    for (int i = 0; i < 3; ++i) {
      colour[i] = outAlpha > 0.00001f ? (bandColour[i] * band + colour[i] * sa * (1.0f - band)) / outAlpha : 0.0f;
    }
    sa = outAlpha;
  }

  sa = Saturate(sa * in.opacity);
  if (!(sa > 0.0f)) return false;

  if (in.glow > 0.0f) {
    const float hue[3] = {in.glowHue.r, in.glowHue.g, in.glowHue.b};
    for (int i = 0; i < 3; ++i) colour[i] = Mix(colour[i], hue[i] * 1.8f, in.glow * 0.82f);
  }
  for (float& c : colour) c *= in.shade;

  const float da = Saturate(in.destination.a);
  const float destination[3] = {in.destination.r, in.destination.g, in.destination.b};
  float result[3];
  for (int i = 0; i < 3; ++i) {
    float s = colour[i];
    float d = da > 0.00001f ? destination[i] / da : 0.0f;
    float blended;
    if (in.blendInGamma) {
      s = Saturate(toDisplay(s, in.outputTransfer));
      d = Saturate(toDisplay(d, in.outputTransfer));
      blended = toLinear(blend(s, d), in.outputTransfer);
      s = toLinear(s, in.outputTransfer);
    } else {
      blended = blend(s, d);
    }
    const float value = (1.0f - da) * s * sa + (1.0f - sa) * destination[i] + sa * da * blended;
    result[i] = value > 0.0f ? value : 0.0f;
  }
  *out = {result[0], result[1], result[2], sa + da * (1.0f - sa)};
  return true;
}

// Four lanes of single floats and their comparison masks (GCC vector types:
// each operation is the IEEE operation of every lane, as the scalar code's).
typedef float Lanes __attribute__((vector_size(16)));
typedef std::int32_t LaneMask __attribute__((vector_size(16)));

// The blend modes the four-lane composite knows: their lane forms give the
// scalar BlendColor's bits in every lane (NaN and signed zeros included).
constexpr bool LaneBlend(std::uint32_t mode) {
  return mode <= 3 || mode == 8 || mode == 10 || mode == 11 || mode == 12;
}

template <std::uint32_t kMode>
[[gnu::always_inline]] inline Lanes BlendLanes(Lanes s, Lanes d) {
  const Lanes one = {1.0f, 1.0f, 1.0f, 1.0f}, two = {2.0f, 2.0f, 2.0f, 2.0f}, half = {0.5f, 0.5f, 0.5f, 0.5f};
  if constexpr (kMode == 1) {
    return s * d;
  } else if constexpr (kMode == 2) {
    return s + d - s * d;
  } else if constexpr (kMode == 3) {
    return d < half ? two * s * d : one - two * (one - s) * (one - d);
  } else if constexpr (kMode == 8) {
    return s < half ? two * s * d : one - two * (one - s) * (one - d);
  } else if constexpr (kMode == 10) {
    const LaneMask magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(d - s) & magnitude);
  } else if constexpr (kMode == 11) {
    return s + d - two * s * d;
  } else if constexpr (kMode == 12) {
    // fmin(1, x): 1 for a NaN x, x itself otherwise when below 1.
    const Lanes x = s + d;
    return x < one ? x : one;
  } else {
    return s;
  }
}

// CompositeWith of four plain pixels (no Border, no glow, blended in
// linear light) side by side, each lane the scalar arithmetic in its order.
template <std::uint32_t kMode>
[[gnu::always_inline]] inline void CompositePlainLanes(const LayerPixelInput* p, Float4* out) {
  const Lanes zero = {}, one = {1.0f, 1.0f, 1.0f, 1.0f};
  const Lanes tiny = {0.00001f, 0.00001f, 0.00001f, 0.00001f};
  auto saturate = [&](Lanes x) { return x > zero ? (x < one ? x : one) : zero; };
  auto gather = [&](auto field) { return Lanes{field(p[0]), field(p[1]), field(p[2]), field(p[3])}; };
  const Lanes sampleA = gather([](const LayerPixelInput& q) { return q.sample.a; });
  const Lanes coverage = gather([](const LayerPixelInput& q) { return q.pictureCoverage; });
  const Lanes opacity = gather([](const LayerPixelInput& q) { return q.opacity; });
  const Lanes shade = gather([](const LayerPixelInput& q) { return q.shade; });
  const Lanes destinationA = gather([](const LayerPixelInput& q) { return q.destination.a; });
  const Lanes covered = saturate(sampleA * saturate(coverage));
  const Lanes sa = saturate(covered * opacity);
  // A pixel whose coverage or alpha is not positive keeps its destination.
  const LaneMask written = (covered > zero) & (sa > zero);
  const LaneMask straighten = sampleA > tiny;
  const Lanes da = saturate(destinationA);
  const LaneMask unpremultiply = da > tiny;
  const Lanes keepSa = one - sa, sada = sa * da, cleared = one - da;
  Lanes result[3];
  for (int c = 0; c < 3; ++c) {
    const Lanes sample = gather([c](const LayerPixelInput& q) { return c == 0 ? q.sample.r : (c == 1 ? q.sample.g : q.sample.b); });
    const Lanes destination = gather([c](const LayerPixelInput& q) {
      return c == 0 ? q.destination.r : (c == 1 ? q.destination.g : q.destination.b);
    });
    const Lanes s = (straighten ? sample / sampleA : sample) * shade;
    const Lanes d = unpremultiply ? destination / da : zero;
    const Lanes value = cleared * s * sa + keepSa * destination + sada * BlendLanes<kMode>(s, d);
    result[c] = value > zero ? value : zero;
  }
  const Lanes alpha = sa + da * keepSa;
  for (int i = 0; i < 4; ++i) {
    out[i] = written[i] != 0 ? Float4{result[0][i], result[1][i], result[2][i], alpha[i]} : p[i].destination;
  }
}

// True when CompositeWith takes the plain path for `in`.
[[gnu::always_inline]] inline bool PlainPixel(const LayerPixelInput& in) {
  return !in.borderEnabled && !(in.glow > 0.0f) && !in.blendInGamma;
}

template <MathMode M, std::uint32_t kMode>
void CompositeRun(const LayerPixelInput* pixels, const bool* keep, std::uint32_t count, Float4* out) {
  const auto blend = [](float s, float d) { return BlendColor(s, d, kMode); };
  const auto toDisplay = [](float v, std::uint32_t t) { return TransferToDisplay<M>(v, t); };
  const auto toLinear = [](float v, std::uint32_t t) { return TransferToLinear<M>(v, t); };
  std::uint32_t i = 0;
  if constexpr (LaneBlend(kMode)) {
    // Four pixels at a time wherever four plain pixels that composite
    // follow one another; the others take the scalar path.
    while (i + 4 <= count) {
      if (!keep[i] && !keep[i + 1] && !keep[i + 2] && !keep[i + 3] && PlainPixel(pixels[i]) &&
          PlainPixel(pixels[i + 1]) && PlainPixel(pixels[i + 2]) && PlainPixel(pixels[i + 3])) {
        CompositePlainLanes<kMode>(pixels + i, out + i);
        i += 4;
        continue;
      }
      if (keep[i] || !CompositeWith(pixels[i], blend, toDisplay, toLinear, &out[i])) out[i] = pixels[i].destination;
      ++i;
    }
  }
  for (; i < count; ++i) {
    if (keep[i] || !CompositeWith(pixels[i], blend, toDisplay, toLinear, &out[i])) out[i] = pixels[i].destination;
  }
}

template <MathMode M>
void CompositeRunFor(std::uint32_t mode, const LayerPixelInput* pixels, const bool* keep, std::uint32_t count,
                     Float4* out) {
  switch (mode) {
    case 1: return CompositeRun<M, 1>(pixels, keep, count, out);
    case 2: return CompositeRun<M, 2>(pixels, keep, count, out);
    case 3: return CompositeRun<M, 3>(pixels, keep, count, out);
    case 4: return CompositeRun<M, 4>(pixels, keep, count, out);
    case 5: return CompositeRun<M, 5>(pixels, keep, count, out);
    case 6: return CompositeRun<M, 6>(pixels, keep, count, out);
    case 7: return CompositeRun<M, 7>(pixels, keep, count, out);
    case 8: return CompositeRun<M, 8>(pixels, keep, count, out);
    case 9: return CompositeRun<M, 9>(pixels, keep, count, out);
    case 10: return CompositeRun<M, 10>(pixels, keep, count, out);
    case 11: return CompositeRun<M, 11>(pixels, keep, count, out);
    case 12: return CompositeRun<M, 12>(pixels, keep, count, out);
    case 13: return CompositeRun<M, 13>(pixels, keep, count, out);
    default: return CompositeRun<M, 0>(pixels, keep, count, out);
  }
}

}  // namespace

bool CompositeLayerPixel(const LayerPixelInput& in, const BlendColorOps& ops, Float4* out) {
  const auto blend = [&](float s, float d) { return ops.blend(s, d, in.blendMode); };
  return CompositeWith(in, blend, ops.toDisplay, ops.toLinear, out);
}

void CompositeLayerRun(const LayerPixelInput* pixels, const bool* keep, std::uint32_t count, MathMode mode,
                       Float4* out) {
  if (count == 0) return;
  // One blend mode for the run: pixels[0]'s. Pixels left kept need not
  // carry it, so it is taken from the first pixel that composites.
  std::uint32_t first = 0;
  while (first < count && keep[first]) ++first;
  const std::uint32_t blendMode = first < count ? pixels[first].blendMode : 0;
  if (mode == MathMode::kPrecise) {
    CompositeRunFor<MathMode::kPrecise>(blendMode, pixels, keep, count, out);
  } else {
    CompositeRunFor<MathMode::kFast>(blendMode, pixels, keep, count, out);
  }
}

namespace {

[[gnu::always_inline]] inline bool SourceOver(Float4 read, float opacity, Float4* previous) {
  const float alpha = Saturate(Saturate(read.a) * opacity);
  if (!(alpha > 0.0f)) return false;
  float straight[3] = {read.r, read.g, read.b};
  if (read.a > 0.00001f) {
    for (float& c : straight) c /= read.a;
  }
  const float prev[3] = {previous->r, previous->g, previous->b};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    const float v = straight[i] * alpha + prev[i] * (1.0f - alpha);
    out[i] = v > 0.0f ? v : 0.0f;
  }
  *previous = {out[0], out[1], out[2], alpha + Saturate(previous->a) * (1.0f - alpha)};
  return true;
}

}  // namespace

bool CompositeSimplePlatePixel(Float4 read, float opacity, Float4* previous) {
  return SourceOver(read, opacity, previous);
}

std::uint32_t CompositeSimplePlateRun(const Float4* reads, float opacity, const std::uint32_t* offsets,
                                      std::uint32_t count, float* texels, bool* changed) {
  std::uint32_t written = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    float* texel = texels + 4 * offsets[k];
    Float4 pixel{texel[0], texel[1], texel[2], texel[3]};
    changed[k] = SourceOver(reads[k], opacity, &pixel);
    if (!changed[k]) continue;
    ++written;
    texel[0] = pixel.r;
    texel[1] = pixel.g;
    texel[2] = pixel.b;
    texel[3] = pixel.a;
  }
  return written;
}

}  // namespace shaders::compositor
