#include "zo/core/cutout_matte.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "zo/core/square_window_filter.h"

namespace zo::infer {
namespace {

constexpr size_t kBytesPerPixel = 4;

// a * b, or false when it does not fit in size_t.
bool CheckedMul(size_t a, size_t b, size_t& out) { return !__builtin_mul_overflow(a, b, &out); }

// Clamps into [lo, hi]; NaN gives lo, so nothing undefined reaches the
// float-to-integer conversions below.
float ClampOrLow(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }

const std::array<float, 256>& UnitTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
    return t;
  }();
  return table;
}

// Median per channel of every pixel within `band` of an edge: for every
// column the top and bottom band rows, then the left and right band columns
// of the rows between them.
std::array<float, 3> BackgroundColour(const uint8_t* image, size_t width, size_t height, size_t band) {
  const auto& unit = UnitTable();
  std::array<std::vector<float>, 3> samples;
  auto add = [&](size_t x, size_t y) {
    const uint8_t* p = image + (y * width + x) * kBytesPerPixel;
    for (int c = 0; c < 3; ++c) samples[c].push_back(unit[p[c]]);
  };
  const bool sides = band < height - band;
  const size_t count = 2 * band * width + (sides ? 2 * band * (height - 2 * band) : 0);
  for (auto& s : samples) s.reserve(count);
  for (size_t x = 0; x < width; ++x) {
    for (size_t y = 0; y < band; ++y) add(x, y);
    for (size_t y = height - band; y < height; ++y) add(x, y);
  }
  if (sides) {
    for (size_t y = band; y < height - band; ++y) {
      for (size_t x = 0; x < band; ++x) add(x, y);
      for (size_t x = width - band; x < width; ++x) add(x, y);
    }
  }
  std::array<float, 3> colour{};
  for (int c = 0; c < 3; ++c) {
    auto& s = samples[c];
    auto middle = s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2);
    std::nth_element(s.begin(), middle, s.end());
    colour[c] = *middle;
  }
  return colour;
}

void ScorePixels(const uint8_t* image, size_t width, size_t height, const std::array<float, 3>& background,
                 float* scores) {
  const auto& unit = UnitTable();
  const float cx = static_cast<float>(width - 1) / 2.0f;
  const float cy = static_cast<float>(height - 1) / 2.0f;
  const float reach = std::sqrt(cx * cx + cy * cy) + 1.0f;
  for (size_t y = 0; y < height; ++y) {
    const float dy = static_cast<float>(y) - cy;
    const uint8_t* row = image + y * width * kBytesPerPixel;
    float* out = scores + y * width;
    for (size_t x = 0; x < width; ++x) {
      const uint8_t* p = row + x * kBytesPerPixel;
      const float d0 = unit[p[0]] - background[0];
      const float d1 = unit[p[1]] - background[1];
      const float d2 = unit[p[2]] - background[2];
      const float distance = std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
      const float dx = static_cast<float>(x) - cx;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float score = 1.15f * distance + 0.18f * (1.0f - r / reach);
      out[x] = std::clamp(score, 0.0f, 1.0f);
    }
  }
}

// Window radius for a choke: round(|choke| * 24), halves away from zero. A
// radius past the longer side acts like the longer side, so it is capped there.
size_t ChokeRadius(float choke, size_t longerSide) {
  const float scaled = std::fabs(choke) * 24.0f;
  if (!(scaled >= 0.5f)) return 0;  // also NaN
  if (scaled >= static_cast<float>(longerSide)) return longerSide;
  return static_cast<size_t>(std::round(scaled));
}

}  // namespace

void ComputeCutoutMatte(std::span<const uint8_t> image, int width, int height, std::span<uint8_t> matte,
                        const CutoutRefine& refine) {
  if (width <= 0 || height <= 0) return;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  size_t pixels = 0;
  size_t imageBytes = 0;
  if (!CheckedMul(w, h, pixels) || !CheckedMul(pixels, kBytesPerPixel, imageBytes)) return;
  if (image.size() < imageBytes || matte.size() < pixels) return;

  const size_t shorter = std::min(w, h);
  const size_t band = std::min(std::max<size_t>(shorter, 95) / 32, shorter);
  const std::array<float, 3> background = BackgroundColour(image.data(), w, h, band);

  std::vector<float> scores(pixels);
  ScorePixels(image.data(), w, h, background, scores.data());

  const size_t radius = ChokeRadius(refine.choke, std::max(w, h));
  if (radius >= 1) {
    detail::SquareWindowFilter(scores.data(), w, h, radius,
                               refine.choke > 0 ? detail::WindowOp::kMax : detail::WindowOp::kMin,
                               detail::BestWindowFilterPath());
  }

  const float threshold = ClampOrLow(refine.threshold, 0.02f, 0.98f);
  const float feather = ClampOrLow(refine.feather, 0.0f, 0.5f);
  const float lo = threshold - feather / 2.0f;
  const float hi = threshold + feather / 2.0f;
  const float span = hi - lo + 0.000001f;
  for (size_t i = 0; i < pixels; ++i) {
    const float v = refine.invert ? 1.0f - scores[i] : scores[i];
    uint8_t alpha;
    if (v <= lo) {
      alpha = 0;
    } else if (v >= hi) {
      alpha = 255;
    } else {
      alpha = static_cast<uint8_t>(std::round(255.0f * (v - lo) / span));
    }
    matte[i] = alpha;
  }
}

}  // namespace zo::infer
