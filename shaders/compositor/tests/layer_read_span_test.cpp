// The run forms of the layer reads against a plain transcription of the
// one-point reads they replace (per-tap texel loads through the reference
// half conversion, the library transfer curves), over random pictures that
// hold NaN, infinities, negatives and subnormals, at random, edge, centre
// and non-finite coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/texel_io.h"
#include "shaders/compositor/transfer_tables.h"
#include "shaders/ui/pixel_io.h"

namespace shaders::compositor {
namespace {

using Format = zo::platform::SoftGpuPixelFormat;

struct Picture {
  std::vector<std::uint8_t> bytes;
  KernelTexture view{};
};

Picture RandomPicture(Format format, std::uint32_t w, std::uint32_t h, std::mt19937& rng) {
  Picture p;
  const std::uint32_t texel = format == Format::kRgba16Float ? 8 : 4;
  const std::size_t rowBytes = std::size_t{w} * texel + 8;  // padded rows
  p.bytes.resize(rowBytes * h);
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : p.bytes) b = static_cast<std::uint8_t>(byte(rng));
  if (format == Format::kRgba16Float) {
    // Mostly ordinary values, with every kind of special half sprinkled in.
    const std::uint16_t specials[] = {0x7C00, 0xFC00, 0x7E00, 0x7C01, 0x8000, 0x0001, 0x03FF, 0xBC00, 0x7BFF};
    std::uniform_real_distribution<float> value(-0.25f, 1.5f);
    std::uniform_int_distribution<int> pick(0, 40);
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w * 4; ++x) {
        const int k = pick(rng);
        const std::uint16_t half =
            k < static_cast<int>(std::size(specials)) ? specials[k] : shaders::ui::FloatToHalf(value(rng));
        std::memcpy(&p.bytes[y * rowBytes + x * 2], &half, 2);
      }
    }
  }
  p.view = {p.bytes.data(), w, h, rowBytes, format};
  return p;
}

// ---- The one-point reads as they were -------------------------------------

Float4 RefTexel(const KernelTexture& t, std::int32_t x, std::int32_t y) {
  const std::int32_t w = static_cast<std::int32_t>(t.width), h = static_cast<std::int32_t>(t.height);
  x = x < 0 ? 0 : (x >= w ? w - 1 : x);
  y = y < 0 ? 0 : (y >= h ? h - 1 : y);
  const std::uint8_t* p = t.texels + std::size_t(y) * t.rowBytes;
  if (t.format == Format::kRgba16Float) {
    std::uint16_t v[4];
    std::memcpy(v, p + std::size_t(x) * 8, 8);
    return {shaders::ui::HalfToFloat(v[0]), shaders::ui::HalfToFloat(v[1]), shaders::ui::HalfToFloat(v[2]),
            shaders::ui::HalfToFloat(v[3])};
  }
  p += std::size_t(x) * 4;
  return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
}

float RefPosition(float uv, std::uint32_t size) {
  return fx::Clamp(uv * static_cast<float>(size) - 0.5f, -4.0f, static_cast<float>(size) + 4.0f);
}

Float4 RefBilinear(const KernelTexture& t, float u, float v) {
  const float px = RefPosition(u, t.width), py = RefPosition(v, t.height);
  const float fx0 = std::floor(px), fy0 = std::floor(py);
  const float fx = px - fx0, fy = py - fy0;
  const std::int32_t x0 = static_cast<std::int32_t>(fx0), y0 = static_cast<std::int32_t>(fy0);
  const Float4 a = RefTexel(t, x0, y0), b = RefTexel(t, x0 + 1, y0), c = RefTexel(t, x0, y0 + 1),
               d = RefTexel(t, x0 + 1, y0 + 1);
  return fx::Mix4(fx::Mix4(a, b, fx), fx::Mix4(c, d, fx), fy);
}

Float4 RefBicubic(const KernelTexture& t, float u, float v) {
  const float px = RefPosition(u, t.width), py = RefPosition(v, t.height);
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
  const float w12x = wx[1] + wx[2], w12y = wy[1] + wy[2];
  const float ox = wx[2] / fx::Max(w12x, 0.0001f), oy = wy[2] / fx::Max(w12y, 0.0001f);
  const float tx[3] = {ix - 1.0f, ix + ox, ix + 2.0f};
  const float ty[3] = {iy - 1.0f, iy + oy, iy + 2.0f};
  const float cx[3] = {wx[0], w12x, wx[3]};
  const float cy[3] = {wy[0], w12y, wy[3]};
  const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  Float4 sum;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const Float4 r = RefBilinear(t, (tx[i] + 0.5f) / w, (ty[j] + 0.5f) / h);
      const float k = cx[i] * cy[j];
      sum = {sum.r + r.r * k, sum.g + r.g * k, sum.b + r.b * k, sum.a + r.a * k};
    }
  }
  return sum;
}

Float4 RefDecode(Float4 s, const LayerConstants& c, MathMode mode) {
  if (c.ignoreSourceAlpha != 0) s.a = 1.0f;
  float rgb[3] = {s.r, s.g, s.b};
  if (c.sourcePremultiplied != 0 && s.a > 0.00001f) {
    for (float& v : rgb) v /= s.a;
  }
  if (c.sourceTransfer == 3) return {rgb[0] * s.a, rgb[1] * s.a, rgb[2] * s.a, s.a};
  for (float& v : rgb) {
    v = ClampUnit(v);
    v = mode == MathMode::kPrecise ? TransferToLinear<MathMode::kPrecise>(v, c.sourceTransfer)
                                   : TransferToLinear<MathMode::kFast>(v, c.sourceTransfer);
  }
  PrimariesToWorking(rgb, c.sourcePrimaries);
  const float a = ClampUnit(s.a);
  return {FloorZero(rgb[0]) * a, FloorZero(rgb[1]) * a, FloorZero(rgb[2]) * a, a};
}

Float4 RefReadLayerLinear(const KernelTexture& t, Float2 uv, const LayerConstants& c, MathMode mode) {
  if (!(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f)) return {};
  const float u = fx::Sat(uv.x), v = fx::Sat(uv.y);
  return RefDecode(c.sampleKernel == 1 ? RefBicubic(t, u, v) : RefBilinear(t, u, v), c, mode);
}

// ---- Comparison --------------------------------------------------------------

std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Equal bits, any NaN matching any NaN; with `tolerance`, finite values may
// differ by that much relative to their size (at least 1e-7 absolute).
bool Same(float got, float want, float tolerance) {
  if (std::isnan(got) || std::isnan(want)) return std::isnan(got) && std::isnan(want);
  if (tolerance == 0.0f) return Bits(got) == Bits(want);
  if (!std::isfinite(want)) return got == want;
  return std::fabs(got - want) <= tolerance * std::fabs(want) + 1e-7f;
}

std::vector<Float2> Points(const KernelTexture& t, std::mt19937& rng) {
  std::vector<Float2> points;
  std::uniform_real_distribution<float> wide(-0.2f, 1.2f), unit(0.0f, 1.0f);
  for (int i = 0; i < 100; ++i) points.push_back({unit(rng), unit(rng)});
  for (int i = 0; i < 30; ++i) points.push_back({wide(rng), wide(rng)});
  // Texel centres, computed as the kernels compute them, and the frame edges.
  for (std::uint32_t y = 0; y < t.height; y += 7) {
    for (std::uint32_t x = 0; x < t.width; ++x) {
      points.push_back({(static_cast<float>(x) + 0.5f) / static_cast<float>(t.width),
                        (static_cast<float>(y) + 0.5f) / static_cast<float>(t.height)});
    }
  }
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (Float2 p : {Float2{0, 0}, Float2{1, 1}, Float2{0, 1}, Float2{1, 0}, Float2{nan, 0.5f}, Float2{0.5f, nan},
                   Float2{inf, 0.5f}, Float2{-inf, 0.5f}, Float2{0.5f, 1e30f}}) {
    points.push_back(p);
  }
  return points;
}

struct ReadCase {
  Format format;
  std::uint32_t kernel;
};

TEST(LayerReadSpan, RunsMatchTheOnePointReadsOverRandomPictures) {
  std::mt19937 rng(7);
  const ReadCase cases[] = {{Format::kBgra8Unorm, 0}, {Format::kRgba16Float, 0}, {Format::kRgba16Float, 1},
                            {Format::kBgra8Unorm, 1}};
  for (const ReadCase& rc : cases) {
    for (std::uint32_t w : {1u, 2u, 37u}) {
      const std::uint32_t h = w == 37 ? 23 : w;
      const Picture picture = RandomPicture(rc.format, w, h, rng);
      const std::vector<Float2> points = Points(picture.view, rng);
      for (std::uint32_t transfer : {0u, 1u, 3u, 4u, 5u, 9u}) {
        for (int flags = 0; flags < 4; ++flags) {
          for (MathMode mode : {MathMode::kFast, MathMode::kPrecise}) {
            LayerConstants c{};
            c.sourceSize[0] = w;
            c.sourceSize[1] = h;
            c.sampleKernel = rc.kernel;
            c.sourceTransfer = transfer;
            c.sourcePrimaries = static_cast<std::uint32_t>(flags);
            c.sourcePremultiplied = flags & 1;
            c.ignoreSourceAlpha = flags >> 1;
            LayerSource layer;
            layer.source = picture.view;
            layer.constants = &c;
            layer.mode = mode;
            std::vector<Float4> run(points.size());
            ReadLayerLinearSpan(layer, points.data(), static_cast<std::uint32_t>(points.size()), true, run.data());
            // The fast sRGB decode is a table: close, not the same bits.
            const bool table = mode == MathMode::kFast && (transfer == 0 || transfer > 5);
            const float tolerance = table ? 2e-5f : 0.0f;
            for (std::size_t i = 0; i < points.size(); ++i) {
              const Float4 want = RefReadLayerLinear(picture.view, points[i], c, mode);
              const Float4 single = ReadLayerLinear(layer, points[i], true);
              const float got[4] = {run[i].r, run[i].g, run[i].b, run[i].a};
              const float one[4] = {single.r, single.g, single.b, single.a};
              const float ref[4] = {want.r, want.g, want.b, want.a};
              for (int ch = 0; ch < 4; ++ch) {
                ASSERT_TRUE(Same(got[ch], ref[ch], tolerance) && Same(one[ch], ref[ch], tolerance))
                    << "format " << static_cast<int>(rc.format) << " kernel " << rc.kernel << " size " << w
                    << " transfer " << transfer << " flags " << flags << " precise " << (mode == MathMode::kPrecise)
                    << " point (" << points[i].x << ", " << points[i].y << ") channel " << ch << ": run "
                    << got[ch] << ", point " << one[ch] << ", reference " << ref[ch];
              }
            }
          }
        }
      }
    }
  }
}

// The table against the curve in double precision over a dense sweep of
// 0..1 and every half in it. Measured largest relative error: 2.8e-6 (just
// above the linear segment, where the curve bends most for its size),
// against 4.9e-4 for one step of a half.
TEST(LayerReadSpan, SrgbTableStaysWithinAFewUlpOfTheCurve) {
  double worst = 0.0;
  auto check = [&](float v) {
    const double exact =
        v < 0.04045f ? static_cast<double>(v / 12.92f) : std::pow((double{v} + 0.055) / 1.055, 2.4);
    const double got = detail::SrgbToLinearTable(v);
    const double relative = exact > 0 ? std::fabs(got - exact) / exact : std::fabs(got);
    if (relative > worst) worst = relative;
  };
  for (std::uint32_t i = 0; i <= (1u << 20); ++i) check(static_cast<float>(i) / static_cast<float>(1u << 20));
  for (std::uint32_t h = 0; h <= 0x3C00; ++h) check(shaders::ui::HalfToFloat(static_cast<std::uint16_t>(h)));
  EXPECT_LT(worst, 4e-6) << "largest relative error " << worst;
  EXPECT_EQ(detail::SrgbToLinearTable(0.0f), 0.0f);
  EXPECT_EQ(detail::SrgbToLinearTable(1.0f), 1.0f);
}

// Rows of texels load and store as texel by texel would, NaN halves included
// (a run of halves is converted as a whole, so every lane position is met).
TEST(LayerReadSpan, TexelRowsMatchSingleTexels) {
  std::mt19937 rng(3);
  for (Format format : {Format::kRgba16Float, Format::kBgra8Unorm, Format::kRgba32Float}) {
    const std::uint32_t texel = detail::TexelBytes(format);
    const std::uint32_t w = 150;
    std::vector<std::uint8_t> bytes(std::size_t{w} * texel);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(rng));
    const KernelTexture t{bytes.data(), w, 1, bytes.size(), format};
    std::vector<float> row(std::size_t{w} * 4);
    detail::LoadTexelRow(t, 3, 0, w - 3, row.data());
    for (std::uint32_t x = 3; x < w; ++x) {
      float one[4];
      detail::LoadTexel(t, x, 0, one);
      for (int c = 0; c < 4; ++c) ASSERT_TRUE(Same(row[(x - 3) * 4 + c], one[c], 0.0f)) << x << " " << c;
    }
    // Store random floats with specials, then compare against single stores.
    std::uniform_real_distribution<float> value(-2.0f, 70000.0f);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -0.0f, 1e-9f, 0.49999997f / 255.0f};
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = i % 7 == 0 ? specials[(i / 7) % 6] : value(rng);
    std::vector<std::uint8_t> single(bytes.size());
    const KernelTexture s{single.data(), w, 1, single.size(), format};
    detail::StoreTexelRow(t, 0, 0, w, row.data());
    for (std::uint32_t x = 0; x < w; ++x) detail::StoreTexel(s, x, 0, &row[std::size_t{x} * 4]);
    EXPECT_EQ(bytes, single) << static_cast<int>(format);
  }
}

// The byte row store against single stores where the rounding is decided:
// values across 0..1 with every half step between codes, its neighbours
// one float away, and the clamps (NaN, infinities, -0, beyond 1).
TEST(LayerReadSpan, ByteRowStoreRoundsAsSingleStores) {
  std::vector<float> row;
  for (int k = 0; k < 256; ++k) {
    const float step = (static_cast<float>(k) + 0.5f) / 255.0f;
    row.push_back(step);
    row.push_back(std::nextafter(step, 0.0f));
    row.push_back(std::nextafter(step, 2.0f));
    row.push_back(static_cast<float>(k) / 255.0f);
  }
  for (float v : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::infinity(), -0.0f, -1e-30f, 1.0f, std::nextafter(1.0f, 2.0f), 300.0f,
                  1e-45f}) {
    row.push_back(v);
  }
  while (row.size() % 4 != 0) row.push_back(0.25f);
  row.insert(row.end(), {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f});  // a run that ends off a multiple of 4 texels
  const auto w = static_cast<std::uint32_t>(row.size() / 4);
  for (std::uint32_t count : {w, w - 1, 3u, 1u}) {
    std::vector<std::uint8_t> run(std::size_t{w} * 4, 7), single(std::size_t{w} * 4, 7);
    const KernelTexture r{run.data(), w, 1, run.size(), Format::kBgra8Unorm};
    const KernelTexture s{single.data(), w, 1, single.size(), Format::kBgra8Unorm};
    detail::StoreTexelRow(r, 0, 0, count, row.data());
    for (std::uint32_t x = 0; x < count; ++x) detail::StoreTexel(s, x, 0, &row[std::size_t{x} * 4]);
    EXPECT_EQ(run, single) << count;
  }
}

TEST(LayerReadSpan, UnormCodeRoundsLikeLround) {
  for (float maximum : {255.0f, 1023.0f, 3.0f}) {
    for (std::uint32_t i = 0; i <= (1u << 20); ++i) {
      const float v = static_cast<float>(i) / static_cast<float>(1u << 20);
      ASSERT_EQ(detail::UnormCode(v, maximum), static_cast<std::uint32_t>(std::lround(v * maximum))) << v;
      const float next = std::nextafter(v, 2.0f);
      ASSERT_EQ(detail::UnormCode(next, maximum), static_cast<std::uint32_t>(std::lround(ClampUnit(next) * maximum)));
    }
  }
  EXPECT_EQ(detail::UnormCode(std::numeric_limits<float>::quiet_NaN(), 255.0f), 0u);
  EXPECT_EQ(detail::UnormCode(-1.0f, 255.0f), 0u);
  EXPECT_EQ(detail::UnormCode(2.0f, 255.0f), 255u);
}


// The row read against the span read it stands in for, bit for bit, over
// byte pictures read 1:1 (every read on a texel centre), at sizes whose
// centres land between texels, scaled, and with alphas that a premultiplied
// source divides by; and its refusals.
TEST(LayerReadSpan, RowReadMatchesTheSpanReadBitForBit) {
  std::mt19937 rng(11);
  const Picture picture = RandomPicture(Format::kBgra8Unorm, 37, 23, rng);
  struct Grid {
    float w, h;
  };
  const Grid grids[] = {{37, 23}, {36, 23}, {74, 46}, {19, 40}, {3, 1}};
  for (const Grid grid : grids) {
    for (std::uint32_t transfer : {0u, 1u, 2u, 4u, 5u, 9u}) {
      for (int flags = 0; flags < 8; ++flags) {
        for (MathMode mode : {MathMode::kFast, MathMode::kPrecise}) {
          LayerConstants c{};
          c.sourceSize[0] = 37;
          c.sourceSize[1] = 23;
          c.sourceTransfer = transfer;
          c.sourcePrimaries = static_cast<std::uint32_t>(flags & 3);
          c.sourcePremultiplied = flags & 1;
          c.ignoreSourceAlpha = (flags >> 2) & 1;
          LayerSource layer;
          layer.source = picture.view;
          layer.constants = &c;
          layer.mode = mode;
          const auto width = static_cast<std::uint32_t>(grid.w);
          std::vector<float> row(4 * width);
          std::vector<Float2> uv(width);
          std::vector<Float4> span(width);
          std::vector<std::int32_t> columns(width);
          ASSERT_TRUE(PlanLayerRowColumns(layer, 0, width, grid.w, columns.data()));
          for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(grid.h); ++y) {
            ReadLayerLinearRow(layer, columns.data(), 0, y, width, grid.w, grid.h, row.data());
            for (std::uint32_t x = 0; x < width; ++x) {
              uv[x] = {(static_cast<float>(x) + 0.5f) / grid.w, (static_cast<float>(y) + 0.5f) / grid.h};
            }
            ReadLayerLinearSpan(layer, uv.data(), width, true, span.data());
            for (std::uint32_t x = 0; x < width; ++x) {
              const float want[4] = {span[x].r, span[x].g, span[x].b, span[x].a};
              for (int ch = 0; ch < 4; ++ch) {
                ASSERT_TRUE(Same(row[4 * x + ch], want[ch], 0.0f))
                    << "grid " << grid.w << "x" << grid.h << " transfer " << transfer << " flags " << flags
                    << " pixel " << x << "," << y << " channel " << ch;
              }
            }
          }
        }
      }
    }
  }
  // Layers the row read leaves to the walk.
  const Picture halves = RandomPicture(Format::kRgba16Float, 4, 4, rng);
  std::int32_t columns[4];
  for (int refusal = 0; refusal < 5; ++refusal) {
    LayerConstants c{};
    c.sourceSize[0] = c.sourceSize[1] = 4;
    LayerSource layer;
    layer.source = picture.view;
    layer.constants = &c;
    if (refusal == 0) c.sourceTransfer = 3;
    if (refusal == 1) c.sampleKernel = 1;
    if (refusal == 2) c.solidLayer = 1;
    if (refusal == 3) c.sourceFieldOrder = 1;
    if (refusal == 4) layer.source = halves.view;
    EXPECT_FALSE(PlanLayerRowColumns(layer, 0, 4, 4, columns)) << refusal;
  }
}

}  // namespace
}  // namespace shaders::compositor
