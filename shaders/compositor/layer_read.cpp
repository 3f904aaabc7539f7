#include "shaders/compositor/layer_read.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/texel_io.h"
#include "shaders/compositor/transfer_tables.h"

namespace shaders::compositor {

using namespace fx;

namespace {
// A texel of a texture already known to be usable, the index clamped to it.
Float4 LoadClamped(const KernelTexture& texture, std::int32_t x, std::int32_t y) {
  const std::int32_t w = static_cast<std::int32_t>(texture.width);
  const std::int32_t h = static_cast<std::int32_t>(texture.height);
  const std::uint32_t cx = static_cast<std::uint32_t>(x < 0 ? 0 : (x >= w ? w - 1 : x));
  const std::uint32_t cy = static_cast<std::uint32_t>(y < 0 ? 0 : (y >= h ? h - 1 : y));
  float v[4];
  detail::LoadTexel(texture, cx, cy, v);
  return {v[0], v[1], v[2], v[3]};
}
}  // namespace

Float4 LoadTexelAt(const KernelTexture& texture, std::int32_t x, std::int32_t y) {
  if (!detail::Usable(texture)) return {};
  return LoadClamped(texture, x, y);
}

namespace {

// Texel-space position of a normalised coordinate, saturated so that huge and
// NaN coordinates index safely (NaN reads the first texel).
float TexelPosition(float uv, std::uint32_t size) {
  const float p = uv * static_cast<float>(size) - 0.5f;
  return Clamp(p, -4.0f, static_cast<float>(size) + 4.0f);
}

// k / 255 for every byte, the values LoadTexel gives.
struct ByteUnits {
  float value[256];
  ByteUnits() {
    for (int k = 0; k < 256; ++k) value[k] = k / 255.0f;
  }
};
const ByteUnits kByteUnits;

// One texel of a known format at a clamped index.
template <detail::Format F>
[[gnu::always_inline]] inline Float4 TexelOf(const KernelTexture& t, std::int32_t x, std::int32_t y) {
  const std::uint8_t* row = t.texels + std::size_t(static_cast<std::uint32_t>(y)) * t.rowBytes;
  if constexpr (F == detail::Format::kRgba16Float) {
    std::uint16_t h[4];
    std::memcpy(h, row + std::size_t(static_cast<std::uint32_t>(x)) * 8, 8);
    return {shaders::ui::HalfToFloatInline(h[0]), shaders::ui::HalfToFloatInline(h[1]),
            shaders::ui::HalfToFloatInline(h[2]), shaders::ui::HalfToFloatInline(h[3])};
  } else {
    static_assert(F == detail::Format::kBgra8Unorm);
    const std::uint8_t* p = row + std::size_t(static_cast<std::uint32_t>(x)) * 4;
    const float* unit = kByteUnits.value;
    return {unit[p[2]], unit[p[1]], unit[p[0]], unit[p[3]]};
  }
}

// A BGRA8 read that landed on one texel's centre: its bytes, r, g, b, a.
struct ExactTexel {
  bool hit = false;
  std::uint8_t bytes[4] = {};
};

// The bilinear read of a usable texture of format F; with `exact`, a read
// that lands on one BGRA8 texel's centre (both fractions 0, so the mixes
// return that texel) also reports its bytes.
template <detail::Format F>
[[gnu::always_inline]] inline Float4 BilinearOf(const KernelTexture& t, float u, float v, bool zeroBorder,
                                                ExactTexel* exact) {
  const float px = TexelPosition(u, t.width);
  const float py = TexelPosition(v, t.height);
  const float fx0 = std::floor(px), fy0 = std::floor(py);
  const float fx = px - fx0, fy = py - fy0;
  const std::int32_t x0 = static_cast<std::int32_t>(fx0), y0 = static_cast<std::int32_t>(fy0);
  const std::int32_t w = static_cast<std::int32_t>(t.width), h = static_cast<std::int32_t>(t.height);
  auto clampX = [w](std::int32_t x) { return x < 0 ? 0 : (x >= w ? w - 1 : x); };
  auto clampY = [h](std::int32_t y) { return y < 0 ? 0 : (y >= h ? h - 1 : y); };
  auto tap = [&](std::int32_t x, std::int32_t y) -> Float4 {
    if (zeroBorder && (x < 0 || y < 0 || x >= w || y >= h)) return {};
    return TexelOf<F>(t, clampX(x), clampY(y));
  };
  if constexpr (F == detail::Format::kBgra8Unorm) {
    // Byte texels are finite and never -0, so a + (b - a) * 0 is a: a read
    // on a texel centre is that one texel.
    if (fx == 0.0f && fy == 0.0f) {
      if (zeroBorder && (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h)) return {};
      if (exact != nullptr) {
        const std::uint8_t* p = t.texels + std::size_t(static_cast<std::uint32_t>(clampY(y0))) * t.rowBytes +
                                std::size_t(static_cast<std::uint32_t>(clampX(x0))) * 4;
        exact->hit = true;
        exact->bytes[0] = p[2];
        exact->bytes[1] = p[1];
        exact->bytes[2] = p[0];
        exact->bytes[3] = p[3];
      }
      return TexelOf<F>(t, clampX(x0), clampY(y0));
    }
  }
  const Float4 a = tap(x0, y0), b = tap(x0 + 1, y0), c = tap(x0, y0 + 1), d = tap(x0 + 1, y0 + 1);
  return Mix4(Mix4(a, b, fx), Mix4(c, d, fx), fy);
}

Float4 BilinearAnyFormat(const KernelTexture& t, float u, float v, bool zeroBorder) {
  const float px = TexelPosition(u, t.width);
  const float py = TexelPosition(v, t.height);
  const float fx0 = std::floor(px), fy0 = std::floor(py);
  const float fx = px - fx0, fy = py - fy0;
  const std::int32_t x0 = static_cast<std::int32_t>(fx0), y0 = static_cast<std::int32_t>(fy0);
  const std::int32_t w = static_cast<std::int32_t>(t.width), h = static_cast<std::int32_t>(t.height);
  auto tap = [&](std::int32_t x, std::int32_t y) -> Float4 {
    if (zeroBorder && (x < 0 || y < 0 || x >= w || y >= h)) return {};
    return LoadClamped(t, x, y);
  };
  const Float4 a = tap(x0, y0), b = tap(x0 + 1, y0), c = tap(x0, y0 + 1), d = tap(x0 + 1, y0 + 1);
  return Mix4(Mix4(a, b, fx), Mix4(c, d, fx), fy);
}

// Bilinear read; `exact` as for BilinearOf (left alone otherwise).
Float4 Bilinear(const KernelTexture& t, float u, float v, bool zeroBorder, ExactTexel* exact = nullptr) {
  if (!detail::Usable(t)) return {};
  switch (t.format) {
    case detail::Format::kRgba16Float:
      return BilinearOf<detail::Format::kRgba16Float>(t, u, v, zeroBorder, nullptr);
    case detail::Format::kBgra8Unorm:
      return BilinearOf<detail::Format::kBgra8Unorm>(t, u, v, zeroBorder, exact);
    default:
      return BilinearAnyFormat(t, u, v, zeroBorder);
  }
}

Float4 Scale(Float4 p, float k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }
Float4 Add(Float4 p, Float4 q) { return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a}; }

// The nine bilinear reads a bicubic read merges into form a 3 x 3 grid:
// their coordinates tu[i] (columns) and tv[j] (rows) and the weights cx[i]
// and cy[j], whose products weight the reads, summed row by row.
void BicubicGrid(const KernelTexture& t, float u, float v, float* tu, float* tv, float* cx, float* cy) {
  const float px = TexelPosition(u, t.width), py = TexelPosition(v, t.height);
  const float ix = std::floor(px), iy = std::floor(py);
  float wx[4], wy[4];
  auto weights = [](float f, float* w) {
    const float f2 = f * f, f3 = f2 * f;
    w[0] = f2 - (f3 + f) * 0.5f;
    w[1] = 1.5f * f3 - 2.5f * f2 + 1.0f;
    w[3] = (f3 - f2) * 0.5f;
    w[2] = 1.0f - w[0] - w[1] - w[3];
  };
  weights(px - ix, wx);
  weights(py - iy, wy);
  // The middle taps merge into one bilinear read between them.
  const float w12x = wx[1] + wx[2], w12y = wy[1] + wy[2];
  const float ox = wx[2] / Max(w12x, 0.0001f), oy = wy[2] / Max(w12y, 0.0001f);
  const float tx[3] = {ix - 1.0f, ix + ox, ix + 2.0f};
  const float ty[3] = {iy - 1.0f, iy + oy, iy + 2.0f};
  cx[0] = wx[0];
  cx[1] = w12x;
  cx[2] = wx[3];
  cy[0] = wy[0];
  cy[1] = w12y;
  cy[2] = wy[3];
  const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  for (int i = 0; i < 3; ++i) {
    tu[i] = (tx[i] + 0.5f) / w;
    tv[i] = (ty[i] + 0.5f) / h;
  }
}

// The grid as nine reads in summing order.
void BicubicTaps(const KernelTexture& t, float u, float v, float* tu, float* tv, float* weight) {
  float gu[3], gv[3], cx[3], cy[3];
  BicubicGrid(t, u, v, gu, gv, cx, cy);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      tu[3 * j + i] = gu[i];
      tv[3 * j + i] = gv[j];
      weight[3 * j + i] = cx[i] * cy[j];
    }
  }
}

Float4 Bicubic(const KernelTexture& t, float u, float v) {
  float tu[9], tv[9], weight[9];
  BicubicTaps(t, u, v, tu, tv, weight);
  Float4 sum;
  for (int k = 0; k < 9; ++k) sum = Add(sum, Scale(Bilinear(t, tu[k], tv[k], false), weight[k]));
  return sum;
}

float LanczosWeight(float d) {
  const float ad = std::fabs(d);
  if (ad < 0.00001f) return 1.0f;
  if (!(ad < 3.0f)) return 0.0f;
  constexpr float kPi = 3.14159265358979f;
  const float x = kPi * d;
  return std::sin(x) / x * (std::sin(x / 3.0f) / (x / 3.0f));
}

Float4 Lanczos(const KernelTexture& t, float u, float v) {
  const float px = TexelPosition(u, t.width), py = TexelPosition(v, t.height);
  const float ix = std::floor(px), iy = std::floor(py);
  float wx[6], wy[6];
  for (int k = 0; k < 6; ++k) {
    wx[k] = LanczosWeight(px - (ix + static_cast<float>(k - 2)));
    wy[k] = LanczosWeight(py - (iy + static_cast<float>(k - 2)));
  }
  Float4 sum;
  float total = 0.0f;
  const std::int32_t x0 = static_cast<std::int32_t>(ix) - 2, y0 = static_cast<std::int32_t>(iy) - 2;
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 6; ++i) {
      const float w = wx[i] * wy[j];
      sum = Add(sum, Scale(LoadClamped(t, x0 + i, y0 + j), w));
      total += w;
    }
  }
  return Scale(sum, 1.0f / Max(total, 0.00001f));
}

Float4 Nearest(const KernelTexture& t, float u, float v) {
  const float x = Clamp(std::floor(u * static_cast<float>(t.width)), 0.0f, static_cast<float>(t.width - 1));
  const float y = Clamp(std::floor(v * static_cast<float>(t.height)), 0.0f, static_cast<float>(t.height - 1));
  return LoadClamped(t, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

bool Outside(Float2 uv) { return !(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f); }

}  // namespace

Float4 SampleLinearClamp(const KernelTexture& texture, float u, float v) {
  return Bilinear(texture, u, v, false);
}
Float4 SampleLinearZero(const KernelTexture& texture, float u, float v) {
  return Bilinear(texture, u, v, true);
}
Float4 FilmAtlas(const KernelTexture& film, float u, float v) {
  if (!detail::Usable(film)) return {};
  // Wrap by hand: the four taps of a bilinear read straddle the seam.
  const std::int32_t w = static_cast<std::int32_t>(film.width), h = static_cast<std::int32_t>(film.height);
  const float sx = Clamp(Frac(u) * static_cast<float>(w) - 0.5f, -0.5f, static_cast<float>(w));
  const float sy = Clamp(Frac(v) * static_cast<float>(h) - 0.5f, -0.5f, static_cast<float>(h));
  const float fx0 = std::floor(sx), fy0 = std::floor(sy);
  auto wrap = [](std::int32_t i, std::int32_t n) { return ((i % n) + n) % n; };
  const std::int32_t x0 = wrap(static_cast<std::int32_t>(fx0), w),
                     y0 = wrap(static_cast<std::int32_t>(fy0), h);
  const std::int32_t x1 = wrap(x0 + 1, w), y1 = wrap(y0 + 1, h);
  const float fx = sx - fx0, fy = sy - fy0;
  return Mix4(Mix4(LoadClamped(film, x0, y0), LoadClamped(film, x1, y0), fx),
              Mix4(LoadClamped(film, x0, y1), LoadClamped(film, x1, y1), fx), fy);
}

float AlphaMaskCoverage(const KernelTexture& mask, Float2 uv) {
  if (!detail::Usable(mask)) return 1.0f;
  return ClampUnit(SampleLinearClamp(mask, uv.x, uv.y).r);
}

namespace {

Float4 ReadEncoded(const KernelTexture& texture, Float2 uv, const LayerConstants& constants, ExactTexel* exact) {
  if (!detail::Usable(texture)) return {};
  const float u = Sat(uv.x), v = Sat(uv.y);
  if (constants.sourceFieldOrder != 0) {
    const float parity = constants.sourceFieldOrder == 1 ? 0.0f : 1.0f;
    const float h = static_cast<float>(texture.height);
    const float y = v * h - 0.5f;
    const float first = std::floor((y - parity) * 0.5f) * 2.0f + parity;
    const float second = first + 2.0f;
    // Rows beyond the picture read the nearest row of the same field.
    auto row = [&](float r) {
      const float last = static_cast<float>(texture.height - 1);
      while (r > last) r -= 2.0f;
      while (r < 0.0f) r += 2.0f;
      return Clamp(r, 0.0f, last);
    };
    const Float4 a = SampleLinearClamp(texture, u, (row(first) + 0.5f) / h);
    const Float4 b = SampleLinearClamp(texture, u, (row(second) + 0.5f) / h);
    return Mix4(a, b, Clamp((y - first) * 0.5f, 0.0f, 1.0f));
  }
  switch (constants.sampleKernel) {
    case 3:
      return Nearest(texture, u, v);
    case 1:
      return Bicubic(texture, u, v);
    case 2:
      return Lanczos(texture, u, v);
    default:
      return Bilinear(texture, u, v, false, exact);
  }
}

}  // namespace

Float4 ReadEncodedLayer(const KernelTexture& texture, Float2 uv, const LayerConstants& constants) {
  return ReadEncoded(texture, uv, constants, nullptr);
}

Float4 DecodeLayerSample(Float4 s, const LayerConstants& constants, MathMode mode) {
  if (constants.ignoreSourceAlpha != 0) s.a = 1.0f;
  float rgb[3] = {s.r, s.g, s.b};
  if (constants.sourcePremultiplied != 0 && s.a > 0.00001f) {
    for (float& c : rgb) c /= s.a;
  }
  if (constants.sourceTransfer == 3) return {rgb[0] * s.a, rgb[1] * s.a, rgb[2] * s.a, s.a};
  // The fast mode decodes sRGB (code 0 and unknown codes) from a table.
  const bool srgbTable = mode == MathMode::kFast && (constants.sourceTransfer == 0 || constants.sourceTransfer > 5);
  for (float& c : rgb) {
    c = ClampUnit(c);
    if (srgbTable) {
      c = detail::SrgbToLinearTable(c);
    } else {
      c = mode == MathMode::kPrecise ? TransferToLinear<MathMode::kPrecise>(c, constants.sourceTransfer)
                                     : TransferToLinear<MathMode::kFast>(c, constants.sourceTransfer);
    }
  }
  PrimariesToWorking(rgb, constants.sourcePrimaries);
  const float a = ClampUnit(s.a);
  return {FloorZero(rgb[0]) * a, FloorZero(rgb[1]) * a, FloorZero(rgb[2]) * a, a};
}

namespace {
Float4 SolidColour(const LayerConstants& c, MathMode mode) {
  const float a = ClampUnit(c.solidColor[3]);
  float rgb[3];
  for (int i = 0; i < 3; ++i) {
    const float v = ClampUnit(c.solidColor[i]);
    rgb[i] = mode == MathMode::kPrecise ? TransferToLinear<MathMode::kPrecise>(v, c.sourceTransfer)
                                        : TransferToLinear<MathMode::kFast>(v, c.sourceTransfer);
  }
  PrimariesToWorking(rgb, c.sourcePrimaries);
  return {FloorZero(rgb[0]) * a, FloorZero(rgb[1]) * a, FloorZero(rgb[2]) * a, a};
}

// TransferToLinear of every byte code k / 255, for each transfer code 0..5
// and both maths modes: the function's own results, so a lookup gives the
// same bits as the call.
struct ByteTransferTables {
  float linear[2][6][256];
  ByteTransferTables() {
    for (std::uint32_t code = 0; code < 6; ++code) {
      for (int k = 0; k < 256; ++k) {
        const float v = ClampUnit(k / 255.0f);
        linear[0][code][k] = TransferToLinear<MathMode::kFast>(v, code);
        linear[1][code][k] = TransferToLinear<MathMode::kPrecise>(v, code);
      }
    }
  }
};

const ByteTransferTables kByteTransfer;

// DecodeLayerSample of a read that was one BGRA8 texel, `s` its value: the
// transfer looked up by byte wherever the colour reaching it is still k / 255.
Float4 DecodeExact(const ExactTexel& texel, Float4 s, const LayerConstants& constants, MathMode mode) {
  const float alpha = constants.ignoreSourceAlpha != 0 ? 1.0f : s.a;
  const bool divides = constants.sourcePremultiplied != 0 && alpha > 0.00001f && alpha != 1.0f;
  if (constants.sourceTransfer == 3 || divides) return DecodeLayerSample(s, constants, mode);
  // Transfer codes past 5 decode as sRGB, as code 0 does.
  const std::uint32_t code = constants.sourceTransfer <= 5 ? constants.sourceTransfer : 0;
  const float* table = kByteTransfer.linear[mode == MathMode::kPrecise ? 1 : 0][code];
  float rgb[3] = {table[texel.bytes[0]], table[texel.bytes[1]], table[texel.bytes[2]]};
  PrimariesToWorking(rgb, constants.sourcePrimaries);
  const float a = ClampUnit(alpha);
  return {FloorZero(rgb[0]) * a, FloorZero(rgb[1]) * a, FloorZero(rgb[2]) * a, a};
}

Float4 ReadDecoded(const KernelTexture& texture, Float2 uv, const LayerConstants& c, MathMode mode) {
  ExactTexel exact;
  const Float4 s = ReadEncoded(texture, uv, c, &exact);
  return exact.hit ? DecodeExact(exact, s, c, mode) : DecodeLayerSample(s, c, mode);
}
}  // namespace

Float4 ReadLayerLinear(const LayerSource& layer, Float2 uv, bool transparentOutside) {
  const LayerConstants& c = *layer.constants;
  if (c.solidLayer != 0) return SolidColour(c, layer.mode);
  // Transparent outside means transparent even for a layer that ignores its
  // source alpha: the decode would otherwise turn the border opaque black.
  if (transparentOutside && Outside(uv)) return {};
  Float4 p = ReadDecoded(layer.source, uv, c, layer.mode);
  if (c.frameBlend != 0 && detail::Usable(layer.adjacent)) {
    const Float4 q = ReadDecoded(layer.adjacent, uv, c, layer.mode);
    p = Mix4(p, q, ClampUnit(c.frameBlendWeight));
  }
  return p;
}

namespace {

#if defined(__x86_64__)
// BilinearOf<kRgba16Float> clamped at the edge for `count` points, each pair
// of neighbouring texels converted by one F16C instruction and the mixes
// done four channels at once, in the scalar form's order.
[[gnu::target("avx,f16c")]] void HalfLinearClampF16c(const KernelTexture& t, const float* u, const float* v,
                                                     std::uint32_t count, Float4* out) {
  const std::int32_t w = static_cast<std::int32_t>(t.width), h = static_cast<std::int32_t>(t.height);
  auto clampX = [w](std::int32_t x) { return static_cast<std::size_t>(x < 0 ? 0 : (x >= w ? w - 1 : x)); };
  auto clampY = [h](std::int32_t y) { return static_cast<std::size_t>(y < 0 ? 0 : (y >= h ? h - 1 : y)); };
  for (std::uint32_t k = 0; k < count; ++k) {
    const float px = TexelPosition(u[k], t.width);
    const float py = TexelPosition(v[k], t.height);
    const float fx0 = std::floor(px), fy0 = std::floor(py);
    const float fx = px - fx0, fy = py - fy0;
    const std::int32_t x0 = static_cast<std::int32_t>(fx0), y0 = static_cast<std::int32_t>(fy0);
    const std::size_t xa = clampX(x0) * 8, xb = clampX(x0 + 1) * 8;
    const std::uint8_t* rowA = t.texels + clampY(y0) * t.rowBytes;
    const std::uint8_t* rowB = t.texels + clampY(y0 + 1) * t.rowBytes;
    const __m256 top = _mm256_cvtph_ps(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA + xa)),
                                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA + xb))));
    const __m256 bottom = _mm256_cvtph_ps(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowB + xa)),
                                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowB + xb))));
    const __m128 a = _mm256_castps256_ps128(top), b = _mm256_extractf128_ps(top, 1);
    const __m128 c = _mm256_castps256_ps128(bottom), d = _mm256_extractf128_ps(bottom, 1);
    const __m128 wx = _mm_set1_ps(fx), wy = _mm_set1_ps(fy);
    const __m128 upper = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), wx));
    const __m128 lower = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), wx));
    float mixed[4];
    _mm_storeu_ps(mixed, _mm_add_ps(upper, _mm_mul_ps(_mm_sub_ps(lower, upper), wy)));
    out[k] = {mixed[0], mixed[1], mixed[2], mixed[3]};
  }
}

// Bicubic reads of an RGBA16 float texture: per point the grid's three
// columns and three rows are placed once and the nine bilinear reads made as
// HalfLinearClampF16c makes them, summed in the same order.
[[gnu::target("avx,f16c")]] void HalfBicubicF16c(const KernelTexture& t, const float* u, const float* v,
                                                 std::uint32_t count, Float4* out) {
  const std::int32_t w = static_cast<std::int32_t>(t.width), h = static_cast<std::int32_t>(t.height);
  auto clampX = [w](std::int32_t x) { return static_cast<std::size_t>(x < 0 ? 0 : (x >= w ? w - 1 : x)); };
  auto clampY = [h](std::int32_t y) { return static_cast<std::size_t>(y < 0 ? 0 : (y >= h ? h - 1 : y)); };
  for (std::uint32_t k = 0; k < count; ++k) {
    float gu[3], gv[3], cx[3], cy[3];
    BicubicGrid(t, u[k], v[k], gu, gv, cx, cy);
    std::size_t xa[3], xb[3];
    const std::uint8_t* rowA[3];
    const std::uint8_t* rowB[3];
    __m128 wx[3], wy[3];
    for (int i = 0; i < 3; ++i) {
      const float px = TexelPosition(gu[i], t.width);
      const float fx0 = std::floor(px);
      const std::int32_t x0 = static_cast<std::int32_t>(fx0);
      xa[i] = clampX(x0) * 8;
      xb[i] = clampX(x0 + 1) * 8;
      wx[i] = _mm_set1_ps(px - fx0);
      const float py = TexelPosition(gv[i], t.height);
      const float fy0 = std::floor(py);
      const std::int32_t y0 = static_cast<std::int32_t>(fy0);
      rowA[i] = t.texels + clampY(y0) * t.rowBytes;
      rowB[i] = t.texels + clampY(y0 + 1) * t.rowBytes;
      wy[i] = _mm_set1_ps(py - fy0);
    }
    __m128 sum = _mm_setzero_ps();
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        const __m256 top = _mm256_cvtph_ps(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA[j] + xa[i])),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA[j] + xb[i]))));
        const __m256 bottom = _mm256_cvtph_ps(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowB[j] + xa[i])),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowB[j] + xb[i]))));
        const __m128 a = _mm256_castps256_ps128(top), b = _mm256_extractf128_ps(top, 1);
        const __m128 c = _mm256_castps256_ps128(bottom), d = _mm256_extractf128_ps(bottom, 1);
        const __m128 upper = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), wx[i]));
        const __m128 lower = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), wx[i]));
        const __m128 read = _mm_add_ps(upper, _mm_mul_ps(_mm_sub_ps(lower, upper), wy[j]));
        sum = _mm_add_ps(sum, _mm_mul_ps(read, _mm_set1_ps(cx[i] * cy[j])));
      }
    }
    float summed[4];
    _mm_storeu_ps(summed, sum);
    out[k] = {summed[0], summed[1], summed[2], summed[3]};
  }
}

// The half-float instructions are there exactly when the span conversions use them.
bool HasF16c() { return shaders::ui::HalfSpansUseHardware(); }
#endif

void HalfLinearClamp(const KernelTexture& t, const float* u, const float* v, std::uint32_t count, Float4* out) {
#if defined(__x86_64__)
  if (HasF16c()) {
    HalfLinearClampF16c(t, u, v, count, out);
    return;
  }
#endif
  for (std::uint32_t k = 0; k < count; ++k) out[k] = BilinearOf<detail::Format::kRgba16Float>(t, u[k], v[k], false, nullptr);
}

// BilinearOf<kBgra8Unorm> clamped at the edge for `count` points, four
// channels at once (the same divisions and mixes, in the same order); a read
// on a texel centre reports its bytes in exact[k].
void Bgra8LinearClamp(const KernelTexture& t, const float* u, const float* v, std::uint32_t count, Float4* out,
                      ExactTexel* exact) {
#if defined(__SSE2__)
  const std::int32_t w = static_cast<std::int32_t>(t.width), h = static_cast<std::int32_t>(t.height);
  auto clampX = [w](std::int32_t x) { return static_cast<std::size_t>(x < 0 ? 0 : (x >= w ? w - 1 : x)); };
  auto clampY = [h](std::int32_t y) { return static_cast<std::size_t>(y < 0 ? 0 : (y >= h ? h - 1 : y)); };
  const __m128 k255 = _mm_set1_ps(255.0f);
  const __m128i zero = _mm_setzero_si128();
  // B G R A bytes of one texel to r, g, b, a floats k / 255.
  auto unit = [&](const std::uint8_t* p) {
    std::int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    const __m128 bgra = _mm_div_ps(_mm_cvtepi32_ps(bytes), k255);
    return _mm_shuffle_ps(bgra, bgra, _MM_SHUFFLE(3, 0, 1, 2));
  };
  for (std::uint32_t k = 0; k < count; ++k) {
    exact[k].hit = false;
    const float px = TexelPosition(u[k], t.width);
    const float py = TexelPosition(v[k], t.height);
    const float fx0 = std::floor(px), fy0 = std::floor(py);
    const float fx = px - fx0, fy = py - fy0;
    const std::int32_t x0 = static_cast<std::int32_t>(fx0), y0 = static_cast<std::int32_t>(fy0);
    const std::size_t xa = clampX(x0) * 4;
    const std::uint8_t* rowA = t.texels + clampY(y0) * t.rowBytes;
    float mixed[4];
    if (fx == 0.0f && fy == 0.0f) {
      const std::uint8_t* p = rowA + xa;
      exact[k].hit = true;
      exact[k].bytes[0] = p[2];
      exact[k].bytes[1] = p[1];
      exact[k].bytes[2] = p[0];
      exact[k].bytes[3] = p[3];
      _mm_storeu_ps(mixed, unit(p));
    } else {
      const std::size_t xb = clampX(x0 + 1) * 4;
      const std::uint8_t* rowB = t.texels + clampY(y0 + 1) * t.rowBytes;
      const __m128 a = unit(rowA + xa), b = unit(rowA + xb), c = unit(rowB + xa), d = unit(rowB + xb);
      const __m128 wx = _mm_set1_ps(fx), wy = _mm_set1_ps(fy);
      const __m128 upper = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), wx));
      const __m128 lower = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), wx));
      _mm_storeu_ps(mixed, _mm_add_ps(upper, _mm_mul_ps(_mm_sub_ps(lower, upper), wy)));
    }
    out[k] = {mixed[0], mixed[1], mixed[2], mixed[3]};
  }
#else
  for (std::uint32_t k = 0; k < count; ++k) {
    exact[k].hit = false;
    out[k] = BilinearOf<detail::Format::kBgra8Unorm>(t, u[k], v[k], false, &exact[k]);
  }
#endif
}

// The encoded bicubic reads of an RGBA16 float texture at `count` points
// (at most kSpanRun), their nine bilinear reads made as one run.
constexpr std::uint32_t kSpanRun = 64;
void HalfBicubic(const KernelTexture& t, const float* u, const float* v, std::uint32_t count, Float4* out) {
#if defined(__x86_64__)
  if (HasF16c()) {
    HalfBicubicF16c(t, u, v, count, out);
    return;
  }
#endif
  float tu[9 * kSpanRun], tv[9 * kSpanRun], weight[9 * kSpanRun];
  Float4 read[9 * kSpanRun];
  for (std::uint32_t k = 0; k < count; ++k) BicubicTaps(t, u[k], v[k], tu + 9 * k, tv + 9 * k, weight + 9 * k);
  HalfLinearClamp(t, tu, tv, 9 * count, read);
  for (std::uint32_t k = 0; k < count; ++k) {
    Float4 sum;
    for (int j = 0; j < 9; ++j) sum = Add(sum, Scale(read[9 * k + j], weight[9 * k + j]));
    out[k] = sum;
  }
}

}  // namespace

void ReadLayerLinearSpan(const LayerSource& layer, const Float2* uv, std::uint32_t count, bool transparentOutside,
                         Float4* out) {
  const LayerConstants& c = *layer.constants;
  const bool bicubic = c.sampleKernel == 1;
  const bool plainRead = c.solidLayer == 0 && c.sourceFieldOrder == 0 && c.sampleKernel != 2 &&
                         c.sampleKernel != 3 && !(c.frameBlend != 0 && detail::Usable(layer.adjacent)) &&
                         detail::Usable(layer.source) &&
                         (layer.source.format == detail::Format::kRgba16Float ||
                          (layer.source.format == detail::Format::kBgra8Unorm && !bicubic));
  const bool bytes = layer.source.format == detail::Format::kBgra8Unorm;
  if (!plainRead) {
    for (std::uint32_t i = 0; i < count; ++i) out[i] = ReadLayerLinear(layer, uv[i], transparentOutside);
    return;
  }
  float us[kSpanRun], vs[kSpanRun];
  std::uint32_t at[kSpanRun];
  Float4 read[kSpanRun];
  ExactTexel exact[kSpanRun];
  for (std::uint32_t start = 0; start < count; start += kSpanRun) {
    const std::uint32_t n = count - start < kSpanRun ? count - start : kSpanRun;
    std::uint32_t m = 0;
    for (std::uint32_t i = start; i < start + n; ++i) {
      if (transparentOutside && Outside(uv[i])) {
        out[i] = {};
        continue;
      }
      us[m] = Sat(uv[i].x);
      vs[m] = Sat(uv[i].y);
      at[m++] = i;
    }
    if (bytes) {
      Bgra8LinearClamp(layer.source, us, vs, m, read, exact);
      for (std::uint32_t k = 0; k < m; ++k) {
        out[at[k]] = exact[k].hit ? DecodeExact(exact[k], read[k], c, layer.mode)
                                  : DecodeLayerSample(read[k], c, layer.mode);
      }
      continue;
    }
    if (bicubic) {
      HalfBicubic(layer.source, us, vs, m, read);
    } else {
      HalfLinearClamp(layer.source, us, vs, m, read);
    }
    for (std::uint32_t k = 0; k < m; ++k) out[at[k]] = DecodeLayerSample(read[k], c, layer.mode);
  }
}

namespace {
// The layers a row read serves: the plain byte read of ReadLayerLinearSpan,
// through a curve (the linear code reads no table).
bool RowReadable(const LayerSource& layer) {
  const LayerConstants& c = *layer.constants;
  return c.solidLayer == 0 && c.sourceFieldOrder == 0 && c.sampleKernel != 1 && c.sampleKernel != 2 &&
         c.sampleKernel != 3 && !(c.frameBlend != 0 && detail::Usable(layer.adjacent)) &&
         detail::Usable(layer.source) && layer.source.format == detail::Format::kBgra8Unorm && c.sourceTransfer != 3;
}

// A read position on a texel centre: that texel's index, clamped as
// Bgra8LinearClamp clamps it; -1 for a position between texels.
std::int32_t ExactTexelIndex(float uv, std::uint32_t size) {
  const float p = TexelPosition(Sat(uv), size);
  const float f = std::floor(p);
  if (p - f != 0.0f) return -1;
  const std::int32_t i = static_cast<std::int32_t>(f), last = static_cast<std::int32_t>(size) - 1;
  return i < 0 ? 0 : (i > last ? last : i);
}
}  // namespace

bool PlanLayerRowColumns(const LayerSource& layer, std::uint32_t x0, std::uint32_t count, float outputW,
                         std::int32_t* columns) {
  if (!RowReadable(layer)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const float u = (static_cast<float>(x0 + i) + 0.5f) / outputW;
    columns[i] = u >= 0.0f && u <= 1.0f ? ExactTexelIndex(u, layer.source.width) : -2;
  }
  return true;
}

void ReadLayerLinearRow(const LayerSource& layer, const std::int32_t* columns, std::uint32_t x0, std::uint32_t y,
                        std::uint32_t count, float outputW, float outputH, float* rgba) {
  const LayerConstants& c = *layer.constants;
  const KernelTexture& t = layer.source;
  const float v = (static_cast<float>(y) + 0.5f) / outputH;
  if (!(v >= 0.0f && v <= 1.0f)) {
    std::fill(rgba, rgba + 4 * std::size_t{count}, 0.0f);
    return;
  }
  const std::int32_t ty = ExactTexelIndex(v, t.height);
  const std::uint8_t* row = ty >= 0 ? t.texels + std::size_t(static_cast<std::uint32_t>(ty)) * t.rowBytes : nullptr;
  const std::uint32_t code = c.sourceTransfer <= 5 ? c.sourceTransfer : 0;
  const float* table = kByteTransfer.linear[layer.mode == MathMode::kPrecise ? 1 : 0][code];
  const bool ignoreAlpha = c.ignoreSourceAlpha != 0, premultiplied = c.sourcePremultiplied != 0;
  const std::uint32_t primaries = c.sourcePrimaries;
  for (std::uint32_t i = 0; i < count; ++i, rgba += 4) {
    const std::int32_t column = columns[i];
    if (column == -2) {
      rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;  // outside the picture
      continue;
    }
    const std::uint8_t* p = row != nullptr && column >= 0 ? row + std::size_t(static_cast<std::uint32_t>(column)) * 4 : nullptr;
    // Reads between texels, and alphas a premultiplied source divides by,
    // take the formula.
    if (p == nullptr || (premultiplied && !ignoreAlpha && p[3] != 0 && p[3] != 255)) {
      const Float4 q = ReadLayerLinear(layer, {(static_cast<float>(x0 + i) + 0.5f) / outputW, v}, true);
      rgba[0] = q.r;
      rgba[1] = q.g;
      rgba[2] = q.b;
      rgba[3] = q.a;
      continue;
    }
    float rgb[3] = {table[p[2]], table[p[1]], table[p[0]]};
    PrimariesToWorking(rgb, primaries);
    const float a = ignoreAlpha ? 1.0f : kByteUnits.value[p[3]];
    rgba[0] = FloorZero(rgb[0]) * a;
    rgba[1] = FloorZero(rgb[1]) * a;
    rgba[2] = FloorZero(rgb[2]) * a;
    rgba[3] = a;
  }
}

namespace {
// A bilinear tap along an axis, as HalfLinearClampF16c places it.
void PlaceTap(float p, std::uint32_t size, std::uint32_t* first, std::uint32_t* second, float* weight) {
  const float f0 = std::floor(p);
  *weight = p - f0;
  const std::int32_t i = static_cast<std::int32_t>(f0), last = static_cast<std::int32_t>(size) - 1;
  *first = static_cast<std::uint32_t>(i < 0 ? 0 : (i > last ? last : i));
  *second = static_cast<std::uint32_t>(i + 1 < 0 ? 0 : (i + 1 > last ? last : i + 1));
}
}  // namespace

LayerGridAxis PlaceLayerGridAxis(float uv, std::uint32_t size, bool bicubic) {
  LayerGridAxis axis;
  axis.outside = !(uv >= 0.0f && uv <= 1.0f);
  const float s = Sat(uv);
  if (!bicubic) {
    PlaceTap(TexelPosition(s, size), size, &axis.first[0], &axis.second[0], &axis.weight[0]);
    return axis;
  }
  // BicubicGrid takes each axis on its own: the other is given a square
  // texture's centre and ignored.
  KernelTexture square{};
  square.width = square.height = size;
  float gu[3], gv[3], cx[3], cy[3];
  BicubicGrid(square, s, 0.5f, gu, gv, cx, cy);
  for (int i = 0; i < 3; ++i) {
    PlaceTap(TexelPosition(gu[i], size), size, &axis.first[i], &axis.second[i], &axis.weight[i]);
    axis.bicubic[i] = cx[i];
  }
  return axis;
}

bool LayerReadsAsGrid(const LayerSource& layer) {
#if defined(__x86_64__)
  const LayerConstants& c = *layer.constants;
  return HasF16c() && c.solidLayer == 0 && c.sourceFieldOrder == 0 && c.sampleKernel != 2 && c.sampleKernel != 3 &&
         !(c.frameBlend != 0 && detail::Usable(layer.adjacent)) && detail::Usable(layer.source) &&
         layer.source.format == detail::Format::kRgba16Float;
#else
  (void)layer;
  return false;
#endif
}

#if defined(__x86_64__)
namespace {
// HalfLinearClampF16c's arithmetic at grid points; for bicubic reads,
// HalfBicubicF16c's nine reads and sums.
template <bool kBicubic>
[[gnu::target("avx,f16c")]] void HalfGridF16c(const KernelTexture& t, const LayerGridAxis* columns,
                                              std::uint32_t count, const LayerGridAxis& row, Float4* out) {
  constexpr int kTaps = kBicubic ? 3 : 1;
  const std::uint8_t* rowA[3];
  const std::uint8_t* rowB[3];
  __m128 wy[3];
  for (int j = 0; j < kTaps; ++j) {
    rowA[j] = t.texels + std::size_t{row.first[j]} * t.rowBytes;
    rowB[j] = t.texels + std::size_t{row.second[j]} * t.rowBytes;
    wy[j] = _mm_set1_ps(row.weight[j]);
  }
  for (std::uint32_t k = 0; k < count; ++k) {
    const LayerGridAxis& column = columns[k];
    __m128 sum = _mm_setzero_ps();
    for (int j = 0; j < kTaps; ++j) {
      for (int i = 0; i < kTaps; ++i) {
        const std::size_t xa = std::size_t{column.first[i]} * 8, xb = std::size_t{column.second[i]} * 8;
        const __m256 top = _mm256_cvtph_ps(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA[j] + xa)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA[j] + xb))));
        const __m256 bottom = _mm256_cvtph_ps(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowB[j] + xa)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowB[j] + xb))));
        const __m128 a = _mm256_castps256_ps128(top), b = _mm256_extractf128_ps(top, 1);
        const __m128 c = _mm256_castps256_ps128(bottom), d = _mm256_extractf128_ps(bottom, 1);
        const __m128 wx = _mm_set1_ps(column.weight[i]);
        const __m128 upper = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), wx));
        const __m128 lower = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), wx));
        const __m128 read = _mm_add_ps(upper, _mm_mul_ps(_mm_sub_ps(lower, upper), wy[j]));
        if constexpr (kBicubic) {
          sum = _mm_add_ps(sum, _mm_mul_ps(read, _mm_set1_ps(column.bicubic[i] * row.bicubic[j])));
        } else {
          sum = read;
        }
      }
    }
    float mixed[4];
    _mm_storeu_ps(mixed, sum);
    out[k] = {mixed[0], mixed[1], mixed[2], mixed[3]};
  }
}
}  // namespace
#endif

void ReadLayerLinearGrid(const LayerSource& layer, const LayerGridAxis* columns, std::uint32_t count,
                         const LayerGridAxis& row, Float4* out) {
  if (row.outside) {
    std::fill(out, out + count, Float4{});
    return;
  }
#if defined(__x86_64__)
  if (layer.constants->sampleKernel == 1) {
    HalfGridF16c<true>(layer.source, columns, count, row, out);
  } else {
    HalfGridF16c<false>(layer.source, columns, count, row, out);
  }
#endif
  const LayerConstants& c = *layer.constants;
  for (std::uint32_t k = 0; k < count; ++k) {
    out[k] = columns[k].outside ? Float4{} : DecodeLayerSample(out[k], c, layer.mode);
  }
}

Float4 StraightLayerSample(const LayerSource& layer, Float2 uv) {
  return StraightOf(ReadLayerLinear(layer, uv, false));
}

}  // namespace shaders::compositor
