#include "shaders/compositor/overlay_ramp.h"

#include <cmath>
#include <cstdint>

#include "shaders/compositor/effect_math.h"

namespace shaders::compositor {

using namespace fx;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::uint32_t kMaxStops = 16;

std::uint32_t StopCount(float count) {
  if (!(count > 0.0f)) return 0;
  return count >= static_cast<float>(kMaxStops) ? kMaxStops : static_cast<std::uint32_t>(count);
}

// Where `t` falls in a sorted stop list: one stop (hi == lo) or the segment
// lo..hi with `u` the fraction through it.
struct Segment {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
  float u = 0.0f;
};

template <typename OffsetOf>
Segment Locate(std::uint32_t count, float t, OffsetOf offset) {
  const float first = offset(0);
  const float last = offset(count - 1);
  if (t <= first) return {0, 0, 0.0f};
  if (t >= last) return {count - 1, count - 1, 0.0f};
  // The first stop at or past t: a downward scan that always runs to the end.
  std::uint32_t hi = count - 1;
  for (std::uint32_t i = count - 1; i > 0; --i) {
    if (offset(i) >= t) hi = i;
  }
  if (hi == 0) hi = 1;
  const std::uint32_t lo = hi - 1;
  const float span = offset(hi) - offset(lo);
  return {lo, hi, span <= 1e-9f ? 1.0f : (t - offset(lo)) / span};
}

}  // namespace

float OverlayPositionCoordinate(const MetalEffect& e, Float2 uv, float frameAspect) {
  const float shape = e.gradient[0][0];
  const float angle = e.gradient[1][0], cx = e.gradient[1][1] / 100.0f, cy = e.gradient[1][2] / 100.0f;
  const float scale = e.gradient[1][3], aspect = e.gradient[2][0];
  const float dx = (uv.x - cx) * (frameAspect > 0.0f ? frameAspect : 1.0f);
  const float dy = (uv.y - cy) / Max(0.01f, aspect / 100.0f);
  const float theta = -angle * kPi / 180.0f;
  const float c = std::cos(theta), s = std::sin(theta);
  const float rx = dx * c - dy * s;
  const float ry = dx * s + dy * c;
  const float length = Max(0.001f, scale / 100.0f);
  const float half = length / 2.0f;
  switch (SlotIndex(shape, 5)) {
    case 1:
      return std::sqrt(rx * rx + ry * ry) / half;
    case 2:
      return 0.5f + std::atan2(ry, rx) / (2.0f * kPi);
    case 3:
      return std::fabs(rx) / half;
    case 4:
      return (std::fabs(rx) + std::fabs(ry)) / half;
    default:
      return 0.5f + rx / length;
  }
}

float OverlayNormalizeCoordinate(const MetalEffect& e, float t) {
  if (!std::isfinite(t)) t = 0.0f;
  switch (SlotIndex(e.gradient[0][1], 3)) {
    case 0:
      t = Sat(t);
      break;
    case 1:
      t = t - std::floor(t);
      break;
    case 2: {
      const float w = Frac(std::fabs(t) / 2.0f);
      t = w <= 0.5f ? 2.0f * w : 2.0f - 2.0f * w;
      break;
    }
    default:
      break;
  }
  if (e.gradient[0][2] > 0.5f) t = 1.0f - t;
  return Sat(t);
}

float OverlaySegmentBlend(float u, float midpoint, float interpolation) {
  if (interpolation >= 1.5f) return 0.0f;
  // A midpoint that is not a number blends evenly, as the CPU ramp does.
  const float m = midpoint == midpoint ? Clamp(midpoint / 100.0f, 0.001f, 0.999f) : 0.5f;
  const float b = Sat(u <= m ? 0.5f * u / m : 0.5f + 0.5f * (u - m) / (1.0f - m));
  if (interpolation >= 0.5f) return b * b * (3.0f - 2.0f * b);
  return b;
}

EffectRgb OverlaySampleColorCoords(const MetalEffect& e, float t) {
  const std::uint32_t count = StopCount(e.gradient[2][1]);
  if (count == 0) return {};
  if (t != t) t = 0.0f;
  const Segment s = Locate(count, t, [&](std::uint32_t i) { return e.colorStops[2 * i][0]; });
  const float* low = e.colorStops[2 * s.lo];
  if (s.lo == s.hi) return {low[1], low[2], low[3]};
  const float* high = e.colorStops[2 * s.hi];
  const float* lowMore = e.colorStops[2 * s.lo + 1];
  const float w = OverlaySegmentBlend(s.u, lowMore[0], lowMore[1]);
  return {Lerp(low[1], high[1], w), Lerp(low[2], high[2], w), Lerp(low[3], high[3], w)};
}

float OverlaySampleAlpha(const MetalEffect& e, float t) {
  const std::uint32_t count = StopCount(e.gradient[2][2]);
  if (count == 0) return 1.0f;
  if (t != t) t = 0.0f;
  // An opacity that is not a number counts as fully opaque, as on the CPU.
  auto alphaOf = [&](std::uint32_t i) {
    const float a = e.opacityStops[i][1];
    return a == a ? a : 1.0f;
  };
  const Segment s = Locate(count, t, [&](std::uint32_t i) { return e.opacityStops[i][0]; });
  if (s.lo == s.hi) return Sat(alphaOf(s.lo));
  const float w = OverlaySegmentBlend(s.u, e.opacityStops[s.lo][2], e.opacityStops[s.lo][3]);
  return Sat(Lerp(alphaOf(s.lo), alphaOf(s.hi), w));
}

float OverlaySafeLinearToSrgb(float x) {
  if (x < 0.0031308f) return 12.92f * x;
  return 1.055f * std::pow(Max(x, 0.0f), 1.0f / 2.4f) - 0.055f;
}

EffectRgb OverlayDecodeStop(EffectRgb c, float space) {
  const bool linear = space >= 0.5f && space < 1.5f;
  const bool oklab = space >= 1.5f && space < 2.5f;
  if (linear)
    return {OverlaySafeLinearToSrgb(c.r), OverlaySafeLinearToSrgb(c.g), OverlaySafeLinearToSrgb(c.b)};
  if (!oklab) return c;
  const float lp = c.r + 0.3963377774f * c.g + 0.2158037573f * c.b;
  const float mp = c.r - 0.1055613458f * c.g - 0.0638541728f * c.b;
  const float sp = c.r - 0.0894841775f * c.g - 1.2914855480f * c.b;
  const float l = lp * lp * lp, m = mp * mp * mp, s = sp * sp * sp;
  return {OverlaySafeLinearToSrgb(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s),
          OverlaySafeLinearToSrgb(-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s),
          OverlaySafeLinearToSrgb(-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s)};
}

OverlayRampSample OverlaySampleRamp(const MetalEffect& e, float raw) {
  const float t = OverlayNormalizeCoordinate(e, raw);
  return {OverlayDecodeStop(OverlaySampleColorCoords(e, t), e.gradient[2][3]), OverlaySampleAlpha(e, t)};
}

}  // namespace shaders::compositor
