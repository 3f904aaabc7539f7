// Validity, sampling and in-place application of .cube tables.
//
// Arithmetic here is exactly what is written: no multiply-add is fused behind
// our back (GCC's C++ default would fuse them where the processor can), so
// the results do not depend on the instruction set. Fused steps are asked for
// explicitly with std::fma.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <cmath>

#include "zo/core/cube_lut.h"
#include "zo/core/cube_lut_entries.h"

namespace zo::color {
namespace detail {

bool CubeLutEntryCount(bool is3d, uint32_t size, size_t* count) {
  const size_t side = size;
  size_t entries = side;
  if (is3d) {
    for (int axis = 0; axis < 2; ++axis) {
      if (side != 0 && entries > SIZE_MAX / side) return false;
      entries *= side;
    }
  }
  *count = entries;
  return true;
}

}  // namespace detail

namespace {

// The per-pixel path is inlined into one loop that is built twice on x86-64:
// once for processors with fused multiply-add instructions and once without
// (where std::fma is a library call). Both give bit-identical results, since
// a fused multiply-add is exactly rounded either way.
#if defined(__GNUC__) && defined(__x86_64__)
#define ZO_CUBE_INLINE [[gnu::always_inline]] inline
#define ZO_CUBE_HAS_FMA_CLONE 1
#else
#define ZO_CUBE_INLINE inline
#define ZO_CUBE_HAS_FMA_CLONE 0
#endif

constexpr uint32_t kMinSize = 2;
constexpr uint32_t kMaxSize = 65;

// a + (b - a) * f as one fused step, the rounding the shader twin uses.
ZO_CUBE_INLINE float Lerp(float a, float b, float f) { return std::fma(b - a, f, a); }

// Where one input channel falls between two entries of its axis.
struct AxisStep {
  uint32_t i0;
  uint32_t i1;
  float f;
};

ZO_CUBE_INLINE AxisStep LocateOnAxis(float input, float domainMin, float domainMax, uint32_t last) {
  const float range = domainMax - domainMin;
  float t = range > 0.0f ? (input - domainMin) / range : 0.0f;
  if (!(t > 0.0f)) {
    t = 0.0f;  // also NaN, which must never reach the index conversion
  } else if (t > 1.0f) {
    t = 1.0f;
  }
  const float x = t * static_cast<float>(last);
  const uint32_t i = static_cast<uint32_t>(x);
  if (i < last) return {i, i + 1, x - static_cast<float>(i)};
  return {last, last, 0.0f};
}

// Trilinear (3D) or per-channel linear (1D) interpolation for a table already
// known to be valid. Inputs outside the domain take the nearest edge; a NaN
// input reads as the domain minimum.
ZO_CUBE_INLINE void SampleValidatedCubeLut(const CubeLut& lut, const float* rgb, float* out) {
  const uint32_t last = lut.size - 1;
  const AxisStep r = LocateOnAxis(rgb[0], lut.domainMin[0], lut.domainMax[0], last);
  const AxisStep g = LocateOnAxis(rgb[1], lut.domainMin[1], lut.domainMax[1], last);
  const AxisStep b = LocateOnAxis(rgb[2], lut.domainMin[2], lut.domainMax[2], last);

  const std::array<float, 3>* v = lut.values.data();
  if (lut.is3d == 0) {
    out[0] = Lerp(v[r.i0][0], v[r.i1][0], r.f);
    out[1] = Lerp(v[g.i0][1], v[g.i1][1], g.f);
    out[2] = Lerp(v[b.i0][2], v[b.i1][2], b.f);
    return;
  }

  const size_t n = lut.size;
  const size_t g0 = n * g.i0;
  const size_t g1 = n * g.i1;
  const size_t b0 = n * n * b.i0;
  const size_t b1 = n * n * b.i1;
  const float* c000 = v[r.i0 + g0 + b0].data();
  const float* c100 = v[r.i1 + g0 + b0].data();
  const float* c010 = v[r.i0 + g1 + b0].data();
  const float* c110 = v[r.i1 + g1 + b0].data();
  const float* c001 = v[r.i0 + g0 + b1].data();
  const float* c101 = v[r.i1 + g0 + b1].data();
  const float* c011 = v[r.i0 + g1 + b1].data();
  const float* c111 = v[r.i1 + g1 + b1].data();
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    // Along red at the four (green, blue) corners, then green, then blue.
    const float x00 = Lerp(c000[k], c100[k], r.f);
    const float x10 = Lerp(c010[k], c110[k], r.f);
    const float x01 = Lerp(c001[k], c101[k], r.f);
    const float x11 = Lerp(c011[k], c111[k], r.f);
    const float y0 = Lerp(x00, x10, g.f);
    const float y1 = Lerp(x01, x11, g.f);
    out[k] = Lerp(y0, y1, b.f);
  }
}

// Nearest 16-bit code of a value in [0, 1], halves away from zero.
ZO_CUBE_INLINE uint16_t ToCode16(float value) {
  const float scaled = value * 65535.0f;
  uint32_t code = static_cast<uint32_t>(scaled);
  if (scaled - static_cast<float>(code) >= 0.5f) ++code;
  return static_cast<uint16_t>(code);
}

// Strength is in (0, 1] and the table valid.
ZO_CUBE_INLINE void ApplyValidatedBody(const CubeLut& lut, uint16_t* pixels, size_t count, float strength) {
  constexpr float kToUnit = 1.0f / 65535.0f;
  for (size_t i = 0; i < count; ++i, pixels += 3) {
    const float in[3] = {static_cast<float>(pixels[0]) * kToUnit, static_cast<float>(pixels[1]) * kToUnit,
                         static_cast<float>(pixels[2]) * kToUnit};
    float sampled[3];
    SampleValidatedCubeLut(lut, in, sampled);
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
      float mixed = in[c] + (sampled[c] - in[c]) * strength;
      if (!(mixed > 0.0f)) {
        mixed = 0.0f;
      } else if (mixed > 1.0f) {
        mixed = 1.0f;
      }
      pixels[c] = ToCode16(mixed);
    }
  }
}

void ApplyValidated(const CubeLut& lut, uint16_t* pixels, size_t count, float strength) {
  ApplyValidatedBody(lut, pixels, count, strength);
}

#if ZO_CUBE_HAS_FMA_CLONE
[[gnu::target("fma")]] void ApplyValidatedFma(const CubeLut& lut, uint16_t* pixels, size_t count, float strength) {
  ApplyValidatedBody(lut, pixels, count, strength);
}
#endif

}  // namespace

bool CubeLut::IsValid() const {
  if (size < kMinSize || size > kMaxSize) return false;
  for (int c = 0; c < 3; ++c) {
    if (!std::isfinite(domainMin[c]) || !std::isfinite(domainMax[c])) return false;
    if (!(domainMin[c] < domainMax[c])) return false;
  }
  size_t expected = 0;
  if (!detail::CubeLutEntryCount(is3d != 0, size, &expected) || values.size() != expected) return false;
  for (const std::array<float, 3>& triple : values) {
    if (!std::isfinite(triple[0]) || !std::isfinite(triple[1]) || !std::isfinite(triple[2])) return false;
  }
  return true;
}

bool SampleCubeLut(const CubeLut& lut, const float* rgb, float* out) {
  if (rgb == nullptr || out == nullptr || !lut.IsValid()) return false;
  float result[3];
  SampleValidatedCubeLut(lut, rgb, result);
  out[0] = result[0];
  out[1] = result[1];
  out[2] = result[2];
  return true;
}

void ApplyCubeLutRgb16(const CubeLut& lut, uint16_t* pixels, size_t count, float strength) {
  if (pixels == nullptr || count == 0) return;
  if (!(strength > 0.0f)) return;  // 0, below 0 or NaN: nothing changes
  if (strength > 1.0f) strength = 1.0f;
  if (!lut.IsValid()) return;

#if ZO_CUBE_HAS_FMA_CLONE
  if (__builtin_cpu_supports("fma")) {
    ApplyValidatedFma(lut, pixels, count, strength);
    return;
  }
#endif
  ApplyValidated(lut, pixels, count, strength);
}

}  // namespace zo::color
