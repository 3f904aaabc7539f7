#include "zo/core/cutout_matte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zo::infer {
namespace {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Image(int w, int h, uint8_t r, uint8_t g, uint8_t b) : width(w), height(h), pixels(size_t(w) * h * 4) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) Set(x, y, r, g, b);
    }
  }
  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 77;  // the fourth byte is never read
  }
  void FillRect(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) Set(x, y, r, g, b);
    }
  }
};

std::vector<uint8_t> Matte(const Image& image, const CutoutRefine& refine) {
  std::vector<uint8_t> matte(size_t(image.width) * image.height, 0x5A);
  ComputeCutoutMatte(image.pixels, image.width, image.height, matte, refine);
  return matte;
}

// Expected matte of a square [x0, x1) x [y0, y1) in a w x h image.
std::vector<uint8_t> SquareMatte(int w, int h, int x0, int y0, int x1, int y1, uint8_t inside,
                                 uint8_t outside) {
  std::vector<uint8_t> m(size_t(w) * h, outside);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) m[size_t(y) * w + x] = inside;
  }
  return m;
}

TEST(CutoutMatteTest, UniformImageFollowsOnlyTheCentreTerm) {
  const Image image(41, 31, 90, 140, 200);
  EXPECT_EQ(Matte(image, {.threshold = 0.5f}), std::vector<uint8_t>(41 * 31, 0));

  const std::vector<uint8_t> matte = Matte(image, {.threshold = 0.1f});
  const double cx = 20, cy = 15, reach = std::sqrt(cx * cx + cy * cy) + 1;
  int opaque = 0;
  for (int y = 0; y < 31; ++y) {
    for (int x = 0; x < 41; ++x) {
      const double score = 0.18 * (1 - std::hypot(x - cx, y - cy) / reach);
      if (std::fabs(score - 0.1) < 1e-4) continue;  // float rounding may go either way
      EXPECT_EQ(matte[size_t(y) * 41 + x], score > 0.1 ? 255 : 0) << x << "," << y;
      opaque += score > 0.1;
    }
  }
  EXPECT_GT(opaque, 100);
  EXPECT_EQ(matte[15 * 41 + 20], 255);
  EXPECT_EQ(matte[0], 0);
}

TEST(CutoutMatteTest, RedSquareOnWhiteWithInvertAndChoke) {
  Image image(100, 90, 255, 255, 255);
  image.FillRect(30, 25, 70, 65, 255, 0, 0);
  struct Case {
    CutoutRefine refine;
    std::vector<uint8_t> expected;
  } cases[] = {
      {{.threshold = 0.5f}, SquareMatte(100, 90, 30, 25, 70, 65, 255, 0)},
      {{.threshold = 0.5f, .invert = true}, SquareMatte(100, 90, 30, 25, 70, 65, 0, 255)},
      {{.threshold = 0.5f, .choke = 0.5f}, SquareMatte(100, 90, 18, 13, 82, 77, 255, 0)},
      {{.threshold = 0.5f, .choke = -0.5f}, SquareMatte(100, 90, 42, 37, 58, 53, 255, 0)},
      // Inversion comes after the filter: the high-scoring region still grows.
      {{.threshold = 0.5f, .choke = 0.5f, .invert = true}, SquareMatte(100, 90, 18, 13, 82, 77, 0, 255)},
      // Below 1/48 the radius rounds to 0.
      {{.threshold = 0.5f, .choke = 0.02f}, SquareMatte(100, 90, 30, 25, 70, 65, 255, 0)},
      {{.threshold = 0.5f, .choke = -0.02f}, SquareMatte(100, 90, 30, 25, 70, 65, 255, 0)},
      // A radius larger than the image grows the subject over everything.
      {{.threshold = 0.5f, .choke = 1e30f}, std::vector<uint8_t>(100 * 90, 255)},
      {{.threshold = 0.5f, .choke = -1e30f}, std::vector<uint8_t>(100 * 90, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Matte(image, c.refine), c.expected) << "choke=" << c.refine.choke << " invert=" << c.refine.invert;
  }
}

TEST(CutoutMatteTest, FeatherMakesASoftBandAndIsClamped) {
  // A horizontal ramp of grey on black edges gives many different scores.
  Image image(64, 48, 0, 0, 0);
  for (int x = 8; x < 56; ++x) {
    const uint8_t g = uint8_t((x - 8) * 5);
    for (int y = 8; y < 40; ++y) image.Set(x, y, g, g, g);
  }
  const std::vector<uint8_t> hard = Matte(image, {.threshold = 0.4f, .feather = 0});
  for (uint8_t a : hard) EXPECT_TRUE(a == 0 || a == 255);

  const std::vector<uint8_t> soft = Matte(image, {.threshold = 0.4f, .feather = 0.5f});
  int between = 0;
  for (uint8_t a : soft) between += a > 0 && a < 255;
  EXPECT_GT(between, 100);
  EXPECT_EQ(Matte(image, {.threshold = 0.4f, .feather = 0.9f}), soft);
  EXPECT_EQ(Matte(image, {.threshold = 0.0f}), Matte(image, {.threshold = 0.02f}));
  EXPECT_EQ(Matte(image, {.threshold = 1.0f}), Matte(image, {.threshold = 0.98f}));
}

TEST(CutoutMatteTest, OnePixelImageScoresTheCentreBias) {
  const Image image(1, 1, 12, 200, 99);
  // Score 0.18 in a band from 0 to 0.4: round(255 * 0.18 / 0.400001) = 115.
  EXPECT_EQ(Matte(image, {.threshold = 0.2f, .feather = 0.4f}), std::vector<uint8_t>{115});
  EXPECT_EQ(Matte(image, {.threshold = 0.2f, .feather = 0.4f, .invert = true}), std::vector<uint8_t>{255});
  EXPECT_EQ(Matte(image, {.threshold = 0.17f}), std::vector<uint8_t>{255});
  EXPECT_EQ(Matte(image, {.threshold = 0.19f}), std::vector<uint8_t>{0});
}

TEST(CutoutMatteTest, BackgroundIsTheMedianOfEachChannel) {
  // A checkerboard of red and blue: half of the edge band each, so the upper
  // medians make magenta, which no edge pixel has.
  Image image(10, 10, 0, 0, 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      if ((x + y) % 2) image.Set(x, y, 255, 0, 0); else image.Set(x, y, 0, 0, 255);
    }
  }
  image.Set(5, 5, 255, 0, 255);
  const std::vector<uint8_t> matte = Matte(image, {.threshold = 0.5f});
  EXPECT_EQ(matte[5 * 10 + 5], 0);   // magenta scores only the centre term
  EXPECT_EQ(matte[5 * 10 + 4], 255);  // red and blue are 1 away
  EXPECT_EQ(matte[4 * 10 + 5], 255);
}

TEST(CutoutMatteTest, RefusesBadSizesWithoutTouchingTheMatte) {
  const Image image(20, 10, 255, 255, 255);
  const std::vector<uint8_t> untouched(200, 0x5A);
  auto run = [&](std::span<const uint8_t> pixels, int w, int h, size_t matteSize) {
    std::vector<uint8_t> matte(matteSize, 0x5A);
    ComputeCutoutMatte(pixels, w, h, matte, {.threshold = 0.5f});
    return matte;
  };
  const std::span<const uint8_t> all(image.pixels);
  EXPECT_EQ(run(all.first(all.size() - 1), 20, 10, 200), untouched);
  EXPECT_EQ(run(all, 20, 10, 199), std::vector<uint8_t>(199, 0x5A));
  EXPECT_EQ(run(all, 0, 10, 200), untouched);
  EXPECT_EQ(run(all, 20, -1, 200), untouched);
  // Products that wrap in 32-bit arithmetic (65536 * 16384 * 4 = 2^32) must
  // not pass for small buffers.
  EXPECT_EQ(run(all, 65536, 16384, 200), untouched);
  EXPECT_EQ(run(all, 46341, 46341, 200), untouched);
  EXPECT_EQ(run(all, 2147483647, 2147483647, 200), untouched);
  EXPECT_NE(run(all, 20, 10, 200), untouched);
}

TEST(CutoutMatteTest, NonFiniteSettingsStayDefined) {
  Image image(30, 30, 255, 255, 255);
  image.FillRect(10, 10, 20, 20, 0, 0, 0);
  const float nan = std::nanf("");
  EXPECT_EQ(Matte(image, {.threshold = 0.5f, .choke = nan}), Matte(image, {.threshold = 0.5f}));
  EXPECT_EQ(Matte(image, {.threshold = nan}), Matte(image, {.threshold = 0.02f}));
  EXPECT_EQ(Matte(image, {.threshold = 0.5f, .feather = nan}), Matte(image, {.threshold = 0.5f}));
}

}  // namespace
}  // namespace zo::infer
