// The UI and layer kernels on hand-made instances: pattern inks, lines,
// triangle edges, rounded corners, clips, layers and half floats.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shaders/ui/pixel_io.h"
#include "shaders/ui/ui_program.h"

namespace shaders::ui {
namespace {

struct Canvas {
  std::uint32_t width, height;
  std::vector<std::uint32_t> pixels;

  Canvas(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t{w} * h, 0) {}
  TextureView View() { return TextureView{pixels.data(), width, height, width * 4u, PixelFormat::BGRA8Unorm}; }
  std::uint32_t Alpha(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x] >> 24; }
};

Primitive Make(std::uint32_t shape, float x, float y, float w, float h) {
  Primitive p{};
  p.bounds[0] = x;
  p.bounds[1] = y;
  p.bounds[2] = w;
  p.bounds[3] = h;
  p.clip[0] = p.clip[1] = -1e7f;
  p.clip[2] = p.clip[3] = 1e7f;
  p.color = 0xFFFFFFFFu;
  p.shape = shape;
  return p;
}

void Draw(Canvas& canvas, const std::vector<Primitive>& primitives, float scale = 1,
          const std::vector<Transform>& transforms = {}) {
  static std::uint8_t emptyAtlas = 0;
  static std::uint32_t emptyImage = 0;
  Transform identity{{1, 0, 0, 1}, {0, 0}, {0, 0}};
  const std::vector<Transform> table = transforms.empty() ? std::vector<Transform>{identity} : transforms;
  UiDrawBindings b;
  b.frame = FrameConstants{{2.0f / canvas.width, 2.0f / canvas.height, -1, -1}, 0, scale, {0, 0}};
  b.primitives = primitives.data();
  b.primitiveCount = static_cast<std::uint32_t>(primitives.size());
  b.transforms = table.data();
  b.transformCount = static_cast<std::uint32_t>(table.size());
  b.atlas = TextureView{&emptyAtlas, 1, 1, 1, PixelFormat::R8Unorm};
  b.image = TextureView{&emptyImage, 1, 1, 4, PixelFormat::BGRA8Unorm};
  b.instanceCount = b.primitiveCount;
  std::vector<InstanceSetup> setups;
  RunUiVertexStage(b, canvas.width, canvas.height, setups);
  // Two bands, to see that band edges change nothing.
  RunUiFragmentStage(b, setups.data(), setups.size(), canvas.View(), 0, canvas.height / 2);
  RunUiFragmentStage(b, setups.data(), setups.size(), canvas.View(), canvas.height / 2, canvas.height);
}

TEST(UiProgramTest, PatternsInkTheirCells) {
  struct Case {
    std::uint32_t id;
    int columns[8];
  } cases[] = {{4, {2, 6, 1, 4, 7, 3, 5, 0}}, {5, {5, 0, 4, 7, 2, 6, 3, 1}}};
  for (const Case& c : cases) {
    Canvas canvas(8, 8);
    Primitive p = Make(7, 0, 0, 8, 8);
    p.radius = 1;
    p.stroke = static_cast<float>(c.id);
    Draw(canvas, {p});
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(canvas.Alpha(x, y), x == static_cast<std::uint32_t>(c.columns[y]) ? 255u : 0u)
            << c.id << " " << x << "," << y;
      }
    }
  }
  // A checkerboard of 2-pixel cells at scale 2 follows the target's grid.
  Canvas board(8, 8);
  Primitive p = Make(7, 0, 0, 4, 4);
  p.radius = 1;
  Draw(board, {p}, 2);
  EXPECT_EQ(board.Alpha(0, 0), 255u);
  EXPECT_EQ(board.Alpha(1, 1), 255u);
  EXPECT_EQ(board.Alpha(2, 0), 0u);
  EXPECT_EQ(board.Alpha(2, 2), 255u);
}

TEST(UiProgramTest, LinesAreAtLeastOneUnitWide) {
  Canvas thin(20, 20);
  Primitive line = Make(3, 2, 10, 18, 10);  // from (2, 10) to (18, 10)
  line.stroke = 0.25f;
  Draw(thin, {line});
  double column = 0;
  for (std::uint32_t y = 0; y < 20; ++y) column += thin.Alpha(10, y) / 255.0;
  EXPECT_NEAR(column, 1.0, 0.05);

  // A zero-length line takes the x direction: its stroke runs down y.
  Canvas dot(20, 20);
  Primitive zero = Make(3, 10.5f, 10.5f, 10.5f, 10.5f);
  zero.stroke = 4;
  Draw(dot, {zero});
  int wide = 0, high = 0;
  for (std::uint32_t i = 0; i < 20; ++i) {
    wide += dot.Alpha(i, 10) > 0;
    high += dot.Alpha(10, i) > 0;
  }
  EXPECT_EQ(wide, 1);
  EXPECT_EQ(high, 5);  // 4 units, half-covered rows at both ends
}

TEST(UiProgramTest, TriangleEdgesFollowTheMask) {
  auto partials = [](std::uint32_t mask) {
    Canvas canvas(24, 24);
    Primitive t = Make(6, 2, 2, 21, 5);  // corners (2, 2), (21, 5) and (6, 22)
    t.uv[0] = 6;
    t.uv[1] = 22;
    t.uv[2] = static_cast<float>(mask);
    Draw(canvas, {t});
    int partial = 0, full = 0;
    for (std::uint32_t a : canvas.pixels) {
      partial += (a >> 24) > 0 && (a >> 24) < 255;
      full += (a >> 24) == 255;
    }
    return std::make_pair(partial, full);
  };
  const auto hard = partials(0);
  const auto soft = partials(7);
  EXPECT_EQ(hard.first, 0);
  EXPECT_GT(hard.second, 100);
  EXPECT_GT(soft.first, 20);
}

TEST(UiProgramTest, RoundedCornersAndCircles) {
  // A radius beyond half the height draws as half the height.
  Canvas big(40, 20), capped(40, 20);
  Primitive a = Make(1, 5, 5, 30, 10);
  a.radius = 50;
  Draw(big, {a});
  a.radius = 5;
  Draw(capped, {a});
  EXPECT_EQ(big.pixels, capped.pixels);
  EXPECT_EQ(big.Alpha(20, 10), 255u);
  EXPECT_EQ(big.Alpha(5, 5), 0u);

  // A circle of radius 8 covers about pi * 64 pixels; an outline less.
  Canvas circle(20, 20);
  Draw(circle, {Make(2, 2, 2, 16, 16)});
  double ink = 0;
  for (std::uint32_t p : circle.pixels) ink += (p >> 24) / 255.0;
  EXPECT_NEAR(ink, 3.14159 * 64, 2.0);
  // A rectangle outline is an inner band of the stroke's width.
  Canvas band(20, 20);
  Primitive outline = Make(0, 2, 2, 16, 16);
  outline.stroke = 2;
  Draw(band, {outline});
  EXPECT_EQ(band.Alpha(2, 10), 255u);
  EXPECT_EQ(band.Alpha(3, 10), 255u);
  EXPECT_EQ(band.Alpha(4, 10), 0u);
  EXPECT_EQ(band.Alpha(1, 10), 0u);
}

TEST(UiProgramTest, ClipsRotationsAndBlending) {
  Canvas canvas(20, 20);
  Primitive clipped = Make(0, 0, 0, 20, 20);
  clipped.clip[0] = 5;
  clipped.clip[1] = 6;
  clipped.clip[2] = 10;
  clipped.clip[3] = 12;
  clipped.color = 0x80FF0000u;  // half-transparent red
  Draw(canvas, {clipped});
  EXPECT_EQ(canvas.Alpha(4, 8), 0u);
  EXPECT_EQ(canvas.Alpha(5, 6), 128u);
  EXPECT_EQ(canvas.pixels[6 * 20 + 5], 0x80800000u);  // premultiplied in the target
  EXPECT_EQ(canvas.Alpha(10, 8), 0u);
  EXPECT_EQ(canvas.Alpha(9, 11), 128u);

  // A rectangle under a quarter turn about (10, 10) lands where expected.
  Canvas turned(20, 20);
  const std::vector<Transform> t = {{{1, 0, 0, 1}, {0, 0}, {0, 0}}, {{0, 1, -1, 0}, {20, 0}, {0, 0}}};
  Primitive r = Make(0, 2, 4, 6, 2);  // x 2..8, y 4..6 -> x 14..16, y 2..8
  r.transformIndex = 1;
  Draw(turned, {r}, 1, t);
  EXPECT_EQ(turned.Alpha(15, 5), 255u);
  EXPECT_EQ(turned.Alpha(5, 5), 0u);
  EXPECT_EQ(turned.Alpha(13, 5), 0u);
}

TEST(UiProgramTest, LayersAndHalfFloats) {
  // Normal mode: the artwork times the opacity, over the target.
  std::vector<std::uint16_t> art(4 * 4 * 4, 0);
  for (std::size_t i = 0; i < art.size(); i += 4) {
    art[i] = FloatToHalf(0.5f);  // premultiplied red 0.5 at alpha 0.5
    art[i + 3] = FloatToHalf(0.5f);
  }
  Canvas target(4, 4);
  std::fill(target.pixels.begin(), target.pixels.end(), 0xFF0000FFu);  // opaque blue
  const TextureView artwork{art.data(), 4, 4, 32, PixelFormat::RGBA16Float};
  RunLayerComposite(LayerParameters{1.0f, 0}, artwork, target.View(), 0, 4);
  EXPECT_EQ(target.pixels[0], 0xFF800080u);  // half red over blue

  for (const float v : {0.0f, 1.0f, -2.5f, 0.333f, 65504.0f, 1e-6f}) {
    EXPECT_NEAR(HalfToFloat(FloatToHalf(v)), v, std::max(1e-3f * std::fabs(v), 1e-7f)) << v;
  }
}

}  // namespace
}  // namespace shaders::ui
