#include "reelmint/media/svg_raster.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <thread>

#include "reelmint/media/svg_rasterizer.h"
#include "reelmint/media/tests/test_media.h"

namespace rmt::media {
namespace {

namespace fs = std::filesystem;

// Premultiplied B, G, R, A at (x, y).
std::array<int, 4> Pixel(const SvgRaster& r, int x, int y) {
  const uint8_t* p = r.pixels->data() + static_cast<size_t>(y) * r.stride + static_cast<size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

SvgRaster Draw(const std::string& body, int w = 20, int h = 20, int outW = 0, int outH = 0) {
  return RasterizeSvgBytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                               "\" height=\"" + std::to_string(h) + "\">" + body + "</svg>",
                           outW, outH);
}

constexpr std::array<int, 4> kClear{0, 0, 0, 0};
constexpr std::array<int, 4> kRed{0, 0, 255, 255};
constexpr std::array<int, 4> kBlue{255, 0, 0, 255};

TEST(SvgRaster, FillsShapesAtKnownPoints) {
  const SvgRaster r = Draw(
      "<rect x=\"2\" y=\"2\" width=\"6\" height=\"6\" fill=\"#f00\"/>"
      "<circle cx=\"15\" cy=\"15\" r=\"4\" fill=\"blue\"/>"
      "<path d=\"M10 2 h6 v6 z\" fill=\"rgb(0, 100%, 0)\"/>");
  ASSERT_TRUE(r.Usable()) << r.error;
  EXPECT_EQ(r.width, 20);
  EXPECT_EQ(r.stride, 80);
  EXPECT_EQ(Pixel(r, 4, 4), kRed);
  EXPECT_EQ(Pixel(r, 1, 1), kClear);
  EXPECT_EQ(Pixel(r, 15, 15), kBlue);
  EXPECT_EQ(Pixel(r, 10, 15), kClear) << "outside the circle";
  EXPECT_EQ(Pixel(r, 15, 3), (std::array<int, 4>{0, 255, 0, 255})) << "inside the triangle";
  EXPECT_EQ(Pixel(r, 11, 6), kClear) << "below the triangle's diagonal";
  // A rectangle edge half way through a pixel gives half coverage.
  const SvgRaster half = Draw("<rect x=\"0\" y=\"0\" width=\"2.5\" height=\"20\" fill=\"red\"/>");
  EXPECT_NEAR(Pixel(half, 2, 5)[3], 128, 2);
  EXPECT_NEAR(Pixel(half, 2, 5)[2], 128, 2) << "premultiplied";
}

TEST(SvgRaster, FillRulesAndTransforms) {
  // Two nested squares drawn the same way round: non-zero fills the middle,
  // even-odd leaves a hole.
  const std::string rings = "M2 2 h16 v16 h-16 z M6 6 h8 v8 h-8 z";
  const SvgRaster nonZero = Draw("<path d=\"" + rings + "\" fill=\"red\"/>");
  const SvgRaster evenOdd = Draw("<path d=\"" + rings + "\" fill=\"red\" fill-rule=\"evenodd\"/>");
  EXPECT_EQ(Pixel(nonZero, 10, 10), kRed);
  EXPECT_EQ(Pixel(evenOdd, 10, 10), kClear);
  EXPECT_EQ(Pixel(evenOdd, 3, 3), kRed);

  const SvgRaster moved = Draw(
      "<g transform=\"translate(10 0)\"><rect width=\"4\" height=\"4\" fill=\"red\" transform=\"scale(2)\"/></g>");
  EXPECT_EQ(Pixel(moved, 17, 7), kRed);
  EXPECT_EQ(Pixel(moved, 9, 1), kClear);
  // viewBox scaling: a 10-unit box drawn at 20 pixels.
  const SvgRaster boxed = RasterizeSvgBytes(
      "<svg width=\"20\" height=\"20\" viewBox=\"0 0 10 10\"><rect x=\"5\" width=\"5\" height=\"5\" fill=\"red\"/></svg>",
      0, 0);
  EXPECT_EQ(Pixel(boxed, 15, 5), kRed);
  EXPECT_EQ(Pixel(boxed, 5, 5), kClear);
}

TEST(SvgRaster, StrokesAndOpacity) {
  const SvgRaster r = Draw(
      "<line x1=\"2\" y1=\"10\" x2=\"18\" y2=\"10\" stroke=\"red\" stroke-width=\"4\"/>"
      "<rect x=\"0\" y=\"0\" width=\"20\" height=\"4\" fill=\"none\" stroke=\"blue\" stroke-width=\"2\""
      " stroke-dasharray=\"4\"/>");
  EXPECT_EQ(Pixel(r, 10, 9), kRed);
  EXPECT_EQ(Pixel(r, 10, 13), kClear);
  EXPECT_EQ(Pixel(r, 1, 10), kClear) << "butt caps end at the end points";
  EXPECT_EQ(Pixel(r, 2, 0), kBlue) << "first dash";
  EXPECT_EQ(Pixel(r, 6, 0), kClear) << "first gap";
  const SvgRaster round = Draw(
      "<polyline points=\"4 10 16 10\" fill=\"none\" stroke=\"red\" stroke-width=\"6\" stroke-linecap=\"round\"/>");
  EXPECT_EQ(Pixel(round, 2, 10), kRed);
  // Straight (255, 0, 0, 128) becomes premultiplied BGRA (0, 0, 128, 128).
  const SvgRaster faded = Draw("<rect width=\"20\" height=\"20\" fill=\"red\" fill-opacity=\"0.502\"/>");
  EXPECT_EQ(Pixel(faded, 5, 5), (std::array<int, 4>{0, 0, 128, 128}));
  uint8_t px[4] = {255, 0, 0, 128};
  detail::StraightRgbaToPremultipliedBgra(px, 1);
  EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}), (std::array<int, 4>{0, 0, 128, 128}));
}

TEST(SvgRaster, LineJoins) {
  // A right-angled corner at (4, 4) with a 4-pixel stroke: the miter fills
  // the outer corner pixel, the bevel leaves it empty, the round join covers
  // it in part.
  const auto corner = [](const char* join) {
    const SvgRaster r = Draw(std::string("<polyline points=\"4 18 4 4 18 4\" fill=\"none\" stroke=\"red\""
                                         " stroke-width=\"4\" stroke-linejoin=\"") + join + "\"/>");
    return Pixel(r, 2, 2)[3];
  };
  EXPECT_EQ(corner("miter"), 255);
  EXPECT_EQ(corner("bevel"), 0);
  const int round = corner("round");
  EXPECT_GT(round, 0);
  EXPECT_LT(round, 255);
  // Past the miter limit the join falls back to a bevel.
  const SvgRaster sharp = Draw(
      "<polyline points=\"2 18 10 2 18 18\" fill=\"none\" stroke=\"red\" stroke-width=\"2\""
      " stroke-miterlimit=\"1\"/>");
  EXPECT_EQ(Pixel(sharp, 10, 0)[3], 0);
  const SvgRaster mitered = Draw(
      "<polyline points=\"2 18 10 2 18 18\" fill=\"none\" stroke=\"red\" stroke-width=\"2\"/>");
  EXPECT_GT(Pixel(mitered, 10, 0)[3], 0) << "the default limit of 4 keeps this miter";
}

TEST(SvgRaster, Gradients) {
  const SvgRaster r = Draw(
      "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#000\"/>"
      "<stop offset=\"1\" stop-color=\"#fff\"/></linearGradient></defs>"
      "<rect width=\"20\" height=\"20\" fill=\"url(#g)\"/>",
      20, 20);
  ASSERT_TRUE(r.Usable()) << r.error;
  EXPECT_LT(Pixel(r, 1, 10)[0], 30);
  EXPECT_NEAR(Pixel(r, 10, 10)[0], 134, 8);
  EXPECT_GT(Pixel(r, 19, 10)[0], 225);
  // A reference to another file is never followed: nothing is painted.
  const SvgRaster outside = Draw("<rect width=\"20\" height=\"20\" fill=\"url(other.svg#g)\"/>");
  EXPECT_EQ(Pixel(outside, 10, 10), kClear);
}

TEST(SvgRaster, SizesClampAndDefault) {
  const SvgRaster own = Draw("<rect width=\"20\" height=\"20\" fill=\"red\"/>", 30, 12, 0, 0);
  EXPECT_EQ(own.width, 30);
  EXPECT_EQ(own.height, 12);
  const SvgRaster clamped = Draw("", 20, 20, 10000, 1);
  EXPECT_EQ(clamped.width, 8192);
  EXPECT_EQ(clamped.height, 1);
  // The scale follows the width; a taller request pads at the bottom.
  const SvgRaster padded = Draw("<rect width=\"20\" height=\"20\" fill=\"red\"/>", 20, 20, 40, 80);
  EXPECT_EQ(Pixel(padded, 20, 39), kRed);
  EXPECT_EQ(Pixel(padded, 20, 41), kClear);
  const SvgRaster failed = RasterizeSvgBytes("<html/>", 10, 10);
  EXPECT_FALSE(failed.Usable());
  EXPECT_EQ(failed.error, "The document root is not an SVG element.");
}

TEST(SvgRaster, BandsMatchOneBand) {
  const std::string svg =
      "<svg width=\"800\" height=\"800\"><circle cx=\"400\" cy=\"400\" r=\"390\" fill=\"red\" stroke=\"blue\""
      " stroke-width=\"9\"/><path d=\"M0 0 L800 799\" stroke=\"#0f0\" stroke-width=\"3\"/></svg>";
  const unsigned cores = std::thread::hardware_concurrency();
  const int expected = std::clamp(cores == 0 ? 1 : static_cast<int>(cores), 1, 8);
  EXPECT_EQ(detail::SvgRasterBandCount(800, 800), expected);
  EXPECT_EQ(detail::SvgRasterBandCount(700, 700), 1);
  const SvgRaster threaded = RasterizeSvgBytes(svg, 0, 0);
  SetSvgRasterThreadsEnabledForTesting(false);
  EXPECT_EQ(detail::SvgRasterBandCount(800, 800), 1);
  const SvgRaster single = RasterizeSvgBytes(svg, 0, 0);
  SetSvgRasterThreadsEnabledForTesting(true);
  ASSERT_TRUE(threaded.Usable() && single.Usable());
  EXPECT_EQ(*threaded.pixels, *single.pixels);
}

TEST(SvgRaster, HostileGeometryStaysBounded) {
  // Coordinates far outside the picture, NaN, and a dash pattern far finer
  // than a pixel: each draws what it can, quickly, without failing.
  const SvgRaster r = Draw(
      "<path d=\"M-1e30 -1e30 L1e30 1e30 L-1e30 1e30 Z\" fill=\"red\"/>"
      "<path d=\"M0 0 C1e38 0 0 1e38 20 20\" stroke=\"blue\"/>"
      "<rect width=\"nan\" height=\"5\" fill=\"blue\"/>"
      "<circle cx=\"10\" cy=\"10\" r=\"1e39\" fill=\"blue\"/>"
      "<path d=\"M0 19 H1e6\" stroke=\"blue\" stroke-dasharray=\"0.0001\"/>");
  ASSERT_TRUE(r.Usable()) << r.error;
  EXPECT_EQ(r.width, 20);
  const SvgRaster dashes = Draw(
      "<path d=\"M0 19.5 H1e6\" stroke=\"blue\" stroke-dasharray=\"0.0001\"/>"
      "<path d=\"M0 0.5 H1e6\" stroke=\"blue\" stroke-dasharray=\"1.5\"/>");
  // A dash pattern finer than a pixel shows as its average: half covered
  // under a half-on pattern.
  EXPECT_NEAR(Pixel(dashes, 5, 19)[3], 128, 1);
  EXPECT_EQ(Pixel(dashes, 2, 0)[3], 0) << "the gap of the 1.5-pixel dashes";
  EXPECT_EQ(Pixel(dashes, 1, 0)[3], 128) << "half a row of the first dash";
}

TEST(SvgRaster, FilesAreCountedAndReadErrorsWorded) {
  const fs::path dir = rmt::media::testing::TestScratchDir("svg_raster_test");
  std::ofstream(dir / "a.svg") << "<svg width=\"4\" height=\"2\"><rect width=\"4\" height=\"2\" fill=\"red\"/></svg>";
  const int64_t before = SvgFileRasterCountForTesting();
  const SvgRaster ok = RasterizeSvgFile(dir / "a.svg", 0, 0);
  EXPECT_EQ(ok.width, 4);
  EXPECT_EQ(Pixel(ok, 3, 1), kRed);
  EXPECT_EQ(RasterizeSvgFile(dir / "missing.svg", 0, 0).error, "The SVG file could not be read.");
  EXPECT_EQ(SvgFileRasterCountForTesting(), before + 2);
}

}  // namespace
}  // namespace rmt::media
