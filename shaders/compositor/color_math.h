#pragma once
// The colour arithmetic every compositor kernel shares: transfer functions to
// and from linear light (1.0 = SDR reference white), conversions between the
// working BT.709 primaries and the other primaries codes, the per-channel
// blend modes, the dither hash and the present step's per-pixel encode.
//
// Each transcendental step comes in two maths modes: kFast evaluates in single
// precision, kPrecise in double precision and rounds once at the end. NaN
// inputs are floored to 0 wherever a rule floors at 0, so a NaN never reaches
// a stored pixel through these helpers.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/transfer_tables.h"

namespace shaders::compositor {

enum class MathMode { kFast, kPrecise };

/// max(v, 0) that also turns NaN into 0.
inline float FloorZero(float v) { return v > 0.0f ? v : 0.0f; }
/// Clamp to 0..1 that also turns NaN into 0.
inline float ClampUnit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

namespace detail {

template <MathMode M>
inline float Pow(float x, float y) {
  if constexpr (M == MathMode::kPrecise) return static_cast<float>(std::pow(double{x}, double{y}));
  return std::pow(x, y);
}
template <MathMode M>
inline float Exp(float x) {
  if constexpr (M == MathMode::kPrecise) return static_cast<float>(std::exp(double{x}));
  return std::exp(x);
}
template <MathMode M>
inline float Log(float x) {
  if constexpr (M == MathMode::kPrecise) return static_cast<float>(std::log(double{x}));
  return std::log(x);
}

inline constexpr float kPqM1 = 2610.0f / 16384.0f;
inline constexpr float kPqM2 = 2523.0f / 32.0f;
inline constexpr float kPqC1 = 3424.0f / 4096.0f;
inline constexpr float kPqC2 = 2413.0f / 128.0f;
inline constexpr float kPqC3 = 2392.0f / 128.0f;
inline constexpr float kHlgA = 0.17883277f;
inline constexpr float kHlgB = 0.28466892f;
inline constexpr float kHlgC = 0.55991073f;
inline constexpr float kHlgWhite = 0.26496256f;

}  // namespace detail

/// Transfer codes: 0 sRGB (and any unknown code), 1 gamma 2.4, 2 gamma 2.2,
/// 3 linear, 4 PQ (linear 1.0 = 100 cd/m2), 5 HLG (reference white = 1).
template <MathMode M>
inline float TransferToLinear(float value, std::uint32_t code) {
  const float v = FloorZero(value);
  switch (code) {
    case 1:
      return detail::Pow<M>(v, 2.4f);
    case 2:
      return detail::Pow<M>(v, 2.2f);
    case 3:
      return v;
    case 4: {
      using namespace detail;
      const float p = Pow<M>(ClampUnit(v), 1.0f / kPqM2);
      const float numerator = FloorZero(p - kPqC1);
      float denominator = kPqC2 - kPqC3 * p;
      if (!(denominator > 0.000001f)) denominator = 0.000001f;
      return Pow<M>(numerator / denominator, 1.0f / kPqM1) * 100.0f;
    }
    case 5: {
      using namespace detail;
      const float s = ClampUnit(v);
      const float scene = s < 0.5f ? s * s / 3.0f : (Exp<M>((s - kHlgC) / kHlgA) + kHlgB) / 12.0f;
      return scene / kHlgWhite;
    }
    default:
      return v < 0.04045f ? v / 12.92f : detail::Pow<M>((v + 0.055f) / 1.055f, 2.4f);
  }
}

template <MathMode M>
inline float TransferToDisplay(float value, std::uint32_t code) {
  const float v = FloorZero(value);
  switch (code) {
    case 1:
      return detail::Pow<M>(v, 1.0f / 2.4f);
    case 2:
      return detail::Pow<M>(v, 1.0f / 2.2f);
    case 3:
      return v;
    case 4: {
      using namespace detail;
      // Light beyond 10,000 cd/m2 encodes as the top code; unclamped, an
      // infinite value would turn into NaN (inf / inf) and then black.
      float y = v / 100.0f;
      if (y > 1.0f) y = 1.0f;
      const float ym = Pow<M>(y, kPqM1);
      return Pow<M>((kPqC1 + kPqC2 * ym) / (1.0f + kPqC3 * ym), kPqM2);
    }
    case 5: {
      using namespace detail;
      const float scene = v * kHlgWhite;
      if (scene < 1.0f / 12.0f) return std::sqrt(3.0f * scene);
      float t = 12.0f * scene - kHlgB;
      if (!(t > 0.000001f)) t = 0.000001f;
      return kHlgA * Log<M>(t) + kHlgC;
    }
    default:
      return v < 0.0031308f ? 12.92f * v : 1.055f * detail::Pow<M>(v, 1.0f / 2.4f) - 0.055f;
  }
}

/// Rows applied to the column (r, g, b). Index 0 is unused (the working set).
inline constexpr float kPrimariesToWorking[4][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0.939542f, 0.050181f, 0.010277f}, {0.017772f, 0.965793f, 0.016435f}, {-0.001622f, -0.004370f, 1.005991f}},
    {{1.660491f, -0.587641f, -0.072850f}, {-0.124550f, 1.132900f, -0.008350f}, {-0.018151f, -0.100579f, 1.118730f}},
    {{1.224940f, -0.224940f, 0.0f}, {-0.042056f, 1.042056f, 0.0f}, {-0.019637f, -0.078636f, 1.098273f}},
};
inline constexpr float kPrimariesFromWorking[4][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{1.065379f, -0.055401f, -0.009978f}, {-0.019633f, 1.036363f, -0.016730f}, {0.001632f, 0.004412f, 0.993956f}},
    {{0.627404f, 0.329283f, 0.043313f}, {0.069097f, 0.919540f, 0.011362f}, {0.016391f, 0.088013f, 0.895595f}},
    {{0.822462f, 0.177538f, 0.0f}, {0.033194f, 0.966806f, 0.0f}, {0.017083f, 0.072397f, 0.910520f}},
};

namespace detail {
inline void ApplyMatrix(const float (&m)[3][3], float* rgb) {
  const float r = rgb[0], g = rgb[1], b = rgb[2];
  rgb[0] = m[0][0] * r + m[0][1] * g + m[0][2] * b;
  rgb[1] = m[1][0] * r + m[1][1] * g + m[1][2] * b;
  rgb[2] = m[2][0] * r + m[2][1] * g + m[2][2] * b;
}
}  // namespace detail

/// Converts rgb in place into the working primaries; codes outside 1..3 change nothing.
inline void PrimariesToWorking(float* rgb, std::uint32_t code) {
  if (code >= 1 && code <= 3) detail::ApplyMatrix(kPrimariesToWorking[code], rgb);
}
/// Converts rgb in place out of the working primaries; codes outside 1..3 change nothing.
inline void PrimariesFromWorking(float* rgb, std::uint32_t code) {
  if (code >= 1 && code <= 3) detail::ApplyMatrix(kPrimariesFromWorking[code], rgb);
}

/// One channel of blend mode `mode` on straight colour (source s over destination d).
inline float BlendColor(float s, float d, std::uint32_t mode) {
  switch (mode) {
    case 1:
      return s * d;
    case 2:
      return s + d - s * d;
    case 3:
      return d < 0.5f ? 2.0f * s * d : 1.0f - 2.0f * (1.0f - s) * (1.0f - d);
    case 4:
      return std::fmin(s, d);
    case 5:
      return std::fmax(s, d);
    case 6:
      return std::fmin(1.0f, d / std::fmax(1.0f - s, 0.00001f));
    case 7:
      return 1.0f - std::fmin(1.0f, (1.0f - d) / std::fmax(s, 0.00001f));
    case 8:
      return s < 0.5f ? 2.0f * s * d : 1.0f - 2.0f * (1.0f - s) * (1.0f - d);
    case 9: {
      if (s < 0.5f) return d - (1.0f - 2.0f * s) * d * (1.0f - d);
      const float e = d < 0.25f ? ((16.0f * d - 12.0f) * d + 4.0f) * d : std::sqrt(std::fmax(d, 0.0f));
      return d + (2.0f * s - 1.0f) * (e - d);
    }
    case 10:
      return std::fabs(d - s);
    case 11:
      return s + d - 2.0f * s * d;
    case 12:
      return std::fmin(1.0f, s + d);
    case 13:
      return std::fmax(0.0f, d - s);
    default:
      return s;
  }
}

namespace detail {
/// std::floor's value for every float (a zero's sign aside), by an integer
/// truncation where the value is small enough to have a fraction.
inline float FloorOf(float v) {
  if (!(std::fabs(v) < 8388608.0f)) return std::floor(v);
  const float t = static_cast<float>(static_cast<std::int32_t>(v));
  return t > v ? t - 1.0f : t;
}
}  // namespace detail

/// fract(sin(dot((x, y), (12.9898, 78.233))) * 43758.5453).
template <MathMode M>
inline float HashNoise(float x, float y) {
  const float dot = x * 12.9898f + y * 78.233f;
  float h;
  if constexpr (M == MathMode::kPrecise) {
    h = static_cast<float>(std::sin(double{dot})) * 43758.5453f;
  } else {
    h = std::sin(dot) * 43758.5453f;
  }
  return h - detail::FloorOf(h);
}

namespace detail {
/// The present step's display encode: in the fast mode the sRGB curve comes
/// from its table (within 6e-7, far below one 16-bit code), the precise mode
/// and the other curves evaluate the formula.
template <MathMode M>
inline float PresentEncode(float v, std::uint32_t code) {
  if constexpr (M == MathMode::kFast) {
    if (code == 0 || code > 5) return SrgbFromLinearTable(FloorZero(v));
  }
  return TransferToDisplay<M>(v, code);
}
}  // namespace detail

namespace detail {
// The present encode looked up by value for every positive normal half float:
// working surfaces hold half floats, so the values the present step encodes
// are mostly exact halves, and a lookup replaces a power (or a table
// interpolation) per channel. The tables hold the encode's own results, so a
// lookup gives the same bits as the call. Positive normal halves have float
// exponent fields 113..142 and the low 13 mantissa bits zero.
inline constexpr std::uint32_t kHalfTableFirstExponent = 113;
inline constexpr std::uint32_t kHalfTableExponents = 30;
inline constexpr std::uint32_t kHalfTableSize = kHalfTableExponents << 10;

/// ClampUnit(PresentEncode<mode>(h, code)) for every positive normal half h,
/// at HalfTableIndex(h); null for the linear code 3, which needs no table.
/// Built once per mode and code on first use (thread-safe).
const float* PresentEncodeHalfTable(MathMode mode, std::uint32_t code);

/// True, and its table index, when `v` is a positive normal half float.
inline bool HalfTableIndex(float v, std::uint32_t* index) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const std::uint32_t exponent = bits >> 23;  // the sign bit makes negatives miss
  if (exponent - kHalfTableFirstExponent >= kHalfTableExponents || (bits & 0x1fffu) != 0) return false;
  *index = ((exponent - kHalfTableFirstExponent) << 10) | ((bits >> 13) & 0x3ffu);
  return true;
}

/// ClampUnit(PresentEncode<M>(v, code)), from `table` (PresentEncodeHalfTable
/// of M and code, or null) when `v` is in it.
template <MathMode M>
inline float PresentEncodeClamped(float v, std::uint32_t code, const float* table) {
  std::uint32_t index;
  if (table != nullptr && HalfTableIndex(v, &index)) return table[index];
  return ClampUnit(PresentEncode<M>(v, code));
}
}  // namespace detail

/// The present step for one working-surface value at pixel (x, y): straight
/// colour, out of the working primaries, display-encoded, clamped, dithered,
/// and premultiplied again by the clamped alpha. `table`, when given, is
/// PresentEncodeHalfTable of M and the output transfer (same results).
template <MathMode M>
inline void PresentPixel(const float* working, float x, float y, const PresentConstants& constants, float* out,
                         const float* table = nullptr) {
  const float a = working[3];
  float rgb[3] = {working[0], working[1], working[2]};
  if (a > 0.00001f) {
    rgb[0] /= a;
    rgb[1] /= a;
    rgb[2] /= a;
  }
  PrimariesFromWorking(rgb, constants.outputPrimaries);
  float noise = 0.0f;
  if (constants.ditherScale != 0.0f) {
    noise = (HashNoise<M>(x + constants.ditherSeed * 173.0f, y + constants.ditherSeed * 173.0f) -
             HashNoise<M>(y + constants.ditherSeed * 311.0f, x + constants.ditherSeed * 311.0f)) *
            constants.ditherScale;
    if (!std::isfinite(noise)) noise = 0.0f;  // a non-finite seed must not blank the frame
  }
  const float alpha = ClampUnit(a);
  for (int c = 0; c < 3; ++c) {
    const float display = detail::PresentEncodeClamped<M>(rgb[c], constants.outputTransfer, table);
    out[c] = ClampUnit(display + noise) * alpha;
  }
  out[3] = alpha;
}

/// PresentPixel over `count` packed RGBA values of row y from column x0;
/// `out` may be `working` itself.
template <MathMode M>
inline void PresentRow(const float* working, std::uint32_t x0, std::uint32_t y, std::uint32_t count,
                       const PresentConstants& constants, float* out) {
  const float fy = static_cast<float>(y);
  const float* table = detail::PresentEncodeHalfTable(M, constants.outputTransfer);
  std::uint32_t i = 0;
#if defined(__GNUC__)
  // Four pixels at a time in vector lanes, each lane PresentPixel's
  // arithmetic in its order (the encode and the dither stay per lane).
  typedef float Lanes __attribute__((vector_size(16)));
  const Lanes zero = {}, one = {1.0f, 1.0f, 1.0f, 1.0f}, tiny = {0.00001f, 0.00001f, 0.00001f, 0.00001f};
  const std::uint32_t primaries = constants.outputPrimaries;
  const std::uint32_t transfer = constants.outputTransfer;
  for (; i + 4 <= count; i += 4) {
    const float* w = working + 4 * i;
    const Lanes a = {w[3], w[7], w[11], w[15]};
    Lanes rgb[3];
    for (int c = 0; c < 3; ++c) rgb[c] = Lanes{w[c], w[4 + c], w[8 + c], w[12 + c]};
    const auto straighten = a > tiny;
    for (Lanes& v : rgb) v = straighten ? v / a : v;
    if (primaries >= 1 && primaries <= 3) {
      const float (&m)[3][3] = kPrimariesFromWorking[primaries];
      auto lanes = [](float v) { return Lanes{v, v, v, v}; };
      const Lanes r = rgb[0], g = rgb[1], b = rgb[2];
      for (int c = 0; c < 3; ++c) rgb[c] = lanes(m[c][0]) * r + lanes(m[c][1]) * g + lanes(m[c][2]) * b;
    }
    Lanes noise = zero;
    if (constants.ditherScale != 0.0f) {
      for (int k = 0; k < 4; ++k) {
        const float x = static_cast<float>(x0 + i + static_cast<std::uint32_t>(k));
        float n = (HashNoise<M>(x + constants.ditherSeed * 173.0f, fy + constants.ditherSeed * 173.0f) -
                   HashNoise<M>(fy + constants.ditherSeed * 311.0f, x + constants.ditherSeed * 311.0f)) *
                  constants.ditherScale;
        if (!std::isfinite(n)) n = 0.0f;
        noise[k] = n;
      }
    }
    const Lanes alpha = a > zero ? (a < one ? a : one) : zero;
    Lanes result[3];
    for (int c = 0; c < 3; ++c) {
      Lanes display;
      for (int k = 0; k < 4; ++k) display[k] = detail::PresentEncodeClamped<M>(rgb[c][k], transfer, table);
      const Lanes v = display + noise;
      result[c] = (v > zero ? (v < one ? v : one) : zero) * alpha;
    }
    float* o = out + 4 * i;
    for (int k = 0; k < 4; ++k) {
      o[4 * k] = result[0][k];
      o[4 * k + 1] = result[1][k];
      o[4 * k + 2] = result[2][k];
      o[4 * k + 3] = alpha[k];
    }
  }
#endif
  for (; i < count; ++i) {
    float pixel[4];
    PresentPixel<M>(working + 4 * i, static_cast<float>(x0 + i), fy, constants, pixel, table);
    for (int c = 0; c < 4; ++c) out[4 * i + c] = pixel[c];
  }
}

}  // namespace shaders::compositor
