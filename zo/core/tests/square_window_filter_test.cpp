#include "zo/core/square_window_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace zo::infer::detail {
namespace {

std::vector<float> BruteForce(const std::vector<float>& in, size_t w, size_t h, size_t r, WindowOp op) {
  std::vector<float> out(in.size());
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      float best = in[y * w + x];
      const size_t y0 = y >= r ? y - r : 0, y1 = std::min(h - 1, y + r);
      const size_t x0 = x >= r ? x - r : 0, x1 = std::min(w - 1, x + r);
      for (size_t yy = y0; yy <= y1; ++yy) {
        for (size_t xx = x0; xx <= x1; ++xx) {
          const float v = in[yy * w + xx];
          best = op == WindowOp::kMax ? std::max(best, v) : std::min(best, v);
        }
      }
      out[y * w + x] = best;
    }
  }
  return out;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(SquareWindowFilterTest, EveryPathMatchesBruteForceOnRandomPlanes) {
  std::mt19937 rng(20240611);
  std::vector<WindowFilterPath> paths = {WindowFilterPath::kScalar};
  for (auto p : {WindowFilterPath::kSse2, WindowFilterPath::kAvx2}) {
    if (WindowFilterPathSupported(p)) paths.push_back(p);
  }
  // Sizes cover single rows and columns, lane remainders and more than one
  // column strip; radii cover 1, radii past the plane and block boundaries.
  const size_t sizes[][2] = {{1, 1}, {1, 9}, {13, 1}, {7, 5}, {17, 23}, {64, 3}, {131, 37}, {200, 70}};
  const size_t radii[] = {1, 2, 3, 5, 12, 24, 100, 1000};
  int checked = 0;
  for (const auto& size : sizes) {
    const size_t w = size[0], h = size[1];
    for (size_t r : radii) {
      if (w * h * (2 * std::min(r, std::max(w, h)) + 1) > 120000) continue;  // keep the brute force fast
      for (WindowOp op : {WindowOp::kMax, WindowOp::kMin}) {
        std::vector<float> input(w * h);
        // Quantised values so that ties are common, as in real score planes.
        const bool coarse = (checked % 2) == 0;
        std::uniform_int_distribution<int> level(0, coarse ? 7 : 1 << 20);
        for (float& v : input) v = static_cast<float>(level(rng)) / (coarse ? 7.0f : float(1 << 20));
        const std::vector<float> expected = BruteForce(input, w, h, r, op);
        for (WindowFilterPath path : paths) {
          std::vector<float> plane = input;
          SquareWindowFilter(plane.data(), w, h, r, op, path);
          EXPECT_TRUE(SameBits(plane, expected))
              << "w=" << w << " h=" << h << " r=" << r << " op=" << int(op) << " path=" << int(path);
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 60);
}

TEST(SquareWindowFilterTest, ScalarAndVectorAgreeOnLargePlanes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const size_t w = 263, h = 197;
  std::vector<float> input(w * h);
  for (float& v : input) v = unit(rng);
  for (size_t r : {1u, 12u, 24u}) {
    for (WindowOp op : {WindowOp::kMax, WindowOp::kMin}) {
      std::vector<float> scalar = input;
      SquareWindowFilter(scalar.data(), w, h, r, op, WindowFilterPath::kScalar);
      std::vector<float> vector = input;
      SquareWindowFilter(vector.data(), w, h, r, op, BestWindowFilterPath());
      EXPECT_TRUE(SameBits(scalar, vector)) << "r=" << r;
      EXPECT_FALSE(SameBits(scalar, input));
    }
  }
}

TEST(SquareWindowFilterTest, RadiusZeroAndEmptyPlanesAreLeftAlone) {
  std::vector<float> plane = {0.1f, 0.9f, 0.5f, 0.3f};
  const std::vector<float> before = plane;
  SquareWindowFilter(plane.data(), 2, 2, 0, WindowOp::kMax, BestWindowFilterPath());
  EXPECT_TRUE(SameBits(plane, before));
  SquareWindowFilter(nullptr, 0, 5, 3, WindowOp::kMax, BestWindowFilterPath());
  SquareWindowFilter(nullptr, 5, 0, 3, WindowOp::kMin, WindowFilterPath::kScalar);
}

}  // namespace
}  // namespace zo::infer::detail
