// The film response tables. The samples of each stock are generated from its
// reference points: a monotone curve through the five neutral points, and
// toward each primary corner a smooth correction that meets the corner's
// stored value exactly and vanishes on the neutral axis.

#include "reelmint/gfx/film_response.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "zo/core/cube_lut.h"

namespace rmt::gfx {
namespace {

// Reference samples per stock: the neutral axis at grid 0, 16, 32, 48, 64,
// then the red, green and blue corners.
struct StockPoints {
  std::uint16_t neutral[5][3];
  std::uint16_t corner[3][3];
};

constexpr StockPoints kStocks[kFilmResponseStocks] = {
    {{{1931, 2366, 2776}, {6748, 8328, 9320}, {44319, 44991, 40959}, {62367, 61727, 57727}, {64575, 63999, 61055}},
     {{65119, 60511, 50719}, {61151, 63583, 54079}, {58655, 61631, 61695}}},
    {{{2484, 2654, 2748}, {8164, 8068, 8992}, {43967, 44959, 40959}, {62143, 61183, 58463}, {64639, 63903, 61439}},
     {{65247, 59455, 47743}, {59903, 63935, 56543}, {58559, 60991, 62847}}},
    {{{1916, 2462, 2672}, {7296, 8060, 8904}, {43775, 44767, 41023}, {62463, 61663, 58591}, {64799, 64063, 61535}},
     {{65215, 59711, 49439}, {60831, 63935, 56383}, {58303, 62079, 62527}}},
    {{{2380, 2928, 2926}, {7928, 8060, 8648}, {43743, 44863, 40511}, {62431, 61663, 57983}, {64831, 64127, 61279}},
     {{65247, 58879, 45727}, {60735, 63903, 55711}, {59007, 62367, 62367}}},
};

// Monotone cubic (Fritsch-Carlson) through the neutral points of one
// channel: the five values and their slopes.
struct NeutralCurve {
  double y[5];
  double m[5];

  double At(double t) const {
    const int i = std::clamp(static_cast<int>(t / 16.0), 0, 3);
    const double u = (t - 16.0 * i) / 16.0;
    const double h00 = (1 + 2 * u) * (1 - u) * (1 - u), h10 = u * (1 - u) * (1 - u);
    const double h01 = u * u * (3 - 2 * u), h11 = u * u * (u - 1);
    return h00 * y[i] + h10 * 16.0 * m[i] + h01 * y[i + 1] + h11 * 16.0 * m[i + 1];
  }
};

struct StockModel {
  NeutralCurve neutral[3];
  double cornerResidual[3][3];  // [corner][channel]
};

NeutralCurve MakeCurve(const StockPoints& s, int channel) {
  NeutralCurve curve;
  double d[4];
  for (int i = 0; i < 5; ++i) curve.y[i] = s.neutral[i][channel];
  for (int i = 0; i < 4; ++i) d[i] = (curve.y[i + 1] - curve.y[i]) / 16.0;
  double* m = curve.m;
  m[0] = d[0];
  m[4] = d[3];
  for (int i = 1; i < 4; ++i) m[i] = d[i - 1] * d[i] <= 0 ? 0.0 : (d[i - 1] + d[i]) / 2.0;
  for (int i = 0; i < 4; ++i) {
    if (d[i] == 0) {
      m[i] = m[i + 1] = 0;
      continue;
    }
    const double a = m[i] / d[i], b = m[i + 1] / d[i];
    const double h = a * a + b * b;
    if (h > 9.0) {
      const double k = 3.0 / std::sqrt(h);
      m[i] = k * a * d[i];
      m[i + 1] = k * b * d[i];
    }
  }
  return curve;
}

const std::array<StockModel, kFilmResponseStocks>& Models() {
  static const std::array<StockModel, kFilmResponseStocks> models = [] {
    std::array<StockModel, kFilmResponseStocks> built{};
    for (int stock = 0; stock < kFilmResponseStocks; ++stock) {
      for (int c = 0; c < 3; ++c) built[stock].neutral[c] = MakeCurve(kStocks[stock], c);
      // A primary corner sits at mean grid position 64 / 3.
      for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
          built[stock].cornerResidual[k][c] = kStocks[stock].corner[k][c] - built[stock].neutral[c].At(64.0 / 3.0);
    }
    return built;
  }();
  return models;
}

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

std::array<std::shared_ptr<const zo::color::CubeLut>, kFilmResponseStocks> BuildTables() {
  std::array<std::shared_ptr<const zo::color::CubeLut>, kFilmResponseStocks> tables;
  constexpr std::uint32_t n = kFilmResponsePoints;
  for (int stock = 0; stock < kFilmResponseStocks; ++stock) {
    auto lut = std::make_shared<zo::color::CubeLut>();
    lut->is3d = 1;
    lut->size = n;
    lut->values.resize(std::size_t{n} * n * n);
    for (std::uint32_t b = 0; b < n; ++b)
      for (std::uint32_t g = 0; g < n; ++g)
        for (std::uint32_t r = 0; r < n; ++r) {
          const auto sample = FilmResponseSample(stock, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
          auto& entry = lut->values[r + n * (g + std::size_t{n} * b)];
          for (int c = 0; c < 3; ++c) entry[c] = static_cast<float>(sample[c]) / 65535.0f;
        }
    tables[stock] = std::move(lut);
  }
  return tables;
}

}  // namespace

std::array<std::uint16_t, 3> FilmResponseSample(int stock, int r, int g, int b) {
  const StockModel& model = Models()[std::clamp(stock, 0, kFilmResponseStocks - 1)];
  r = std::clamp(r, 0, 64);
  g = std::clamp(g, 0, 64);
  b = std::clamp(b, 0, 64);
  const double mean = (r + g + b) / 3.0;
  // How far the point leans toward each primary: 1 at that corner, 0 on the
  // neutral axis and toward the other primaries.
  const double lean[3] = {Smooth(std::max(0, r - std::max(g, b)) / 64.0),
                          Smooth(std::max(0, g - std::max(r, b)) / 64.0),
                          Smooth(std::max(0, b - std::max(r, g)) / 64.0)};
  std::array<std::uint16_t, 3> out{};
  for (int c = 0; c < 3; ++c) {
    double v = model.neutral[c].At(mean);
    for (int k = 0; k < 3; ++k) v += lean[k] * model.cornerResidual[k][c];
    out[c] = static_cast<std::uint16_t>(std::clamp(std::llround(v), 0LL, 65535LL));
  }
  return out;
}

const std::shared_ptr<const zo::color::CubeLut>& FilmResponseLut(int index) {
  static const std::array<std::shared_ptr<const zo::color::CubeLut>, kFilmResponseStocks> tables = BuildTables();
  return tables[std::clamp(index, 0, kFilmResponseStocks - 1)];
}

std::vector<float> CubeLutTexels(const zo::color::CubeLut& lut) {
  std::vector<float> texels;
  if (!lut.IsValid()) return texels;
  const std::size_t n = lut.size;
  texels.resize(n * n * n * 4);
  std::size_t i = 0;
  for (std::size_t z = 0; z < n; ++z)
    for (std::size_t y = 0; y < n; ++y)
      for (std::size_t x = 0; x < n; ++x, i += 4) {
        if (lut.is3d != 0) {
          const auto& e = lut.values[x + n * (y + n * z)];
          texels[i] = e[0], texels[i + 1] = e[1], texels[i + 2] = e[2];
        } else {
          texels[i] = lut.values[x][0], texels[i + 1] = lut.values[y][1], texels[i + 2] = lut.values[z][2];
        }
        texels[i + 3] = 1.0f;
      }
  return texels;
}

}  // namespace rmt::gfx
