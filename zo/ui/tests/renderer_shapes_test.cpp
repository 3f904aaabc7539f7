// Shape and stroke primitives: what they draw on the bitmap path (probed by
// pixels, coverage and bounds) and what they record on the GPU path.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "zo/platform/path_text.h"
#include "zo/platform/tests/test_folder.h"
#include "zo/ui/display_list.h"
#include "zo/ui/image_file.h"
#include "zo/ui/renderer.h"
#include "zo/ui/renderer_impl.h"
#include "zo/ui/tests/render_probe.h"

namespace zo::ui {
namespace {

using testing::Coverage;
using testing::CoveredInRow;
using testing::PixelAt;
using testing::RenderFrame;

constexpr Color kWhite{1, 1, 1, 1};
constexpr double kPi = std::numbers::pi;

TEST(RendererShapesTest, RectanglesFillAndStroke) {
  const FrameCapture fill = RenderFrame(20, 20, [](Renderer& r) { r.FillRect(Rect{2, 3, 5, 4}, Color{1, 0, 0, 1}); });
  EXPECT_DOUBLE_EQ(Coverage(fill), 20.0);
  EXPECT_EQ(PixelAt(fill, 2, 3).r, 255);
  EXPECT_EQ(PixelAt(fill, 6, 6).a, 255);
  EXPECT_EQ(PixelAt(fill, 7, 6).a, 0);
  EXPECT_EQ(PixelAt(fill, 2, 7).a, 0);

  // A 2-dip outline is centred on the edges: one pixel outside, one inside.
  const FrameCapture outline = RenderFrame(20, 20, [](Renderer& r) { r.DrawRect(Rect{5, 5, 10, 10}, kWhite, 2); });
  EXPECT_EQ(PixelAt(outline, 4, 10).a, 255);
  EXPECT_EQ(PixelAt(outline, 5, 10).a, 255);
  EXPECT_EQ(PixelAt(outline, 6, 10).a, 0);
  EXPECT_EQ(PixelAt(outline, 3, 10).a, 0);
  EXPECT_DOUBLE_EQ(Coverage(outline), 12.0 * 12.0 - 8.0 * 8.0);

  // Zero-sized shapes draw nothing but are still recorded.
  render::DisplayList list;
  const FrameCapture empty = RenderFrame(8, 8, [&](Renderer& r) {
    r.SetRecordingListForTesting(&list);
    r.FillRect(Rect{1, 1, 0, 5}, kWhite);
    r.FillRoundedRect(Rect{1, 1, 5, -1}, 1, kWhite);
    r.FillCircle(Point{4, 4}, 0, kWhite);
    r.SetRecordingListForTesting(nullptr);
  });
  EXPECT_EQ(Coverage(empty), 0.0);
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[2].kind, static_cast<std::uint8_t>(render::CommandKind::Circle));
}

TEST(RendererShapesTest, DashedOutlinesAlternateAlongTheEdges) {
  // 4-dip dashes and gaps on a 16 x 16 square with a 2-dip line: the top edge
  // is covered on [-1, 5) and [7, 13), plus the line's half width at each end.
  const FrameCapture dashed =
      RenderFrame(24, 24, [](Renderer& r) { r.DrawRectDashed(Rect{4, 4, 16, 16}, kWhite, 2, 4, 0); });
  EXPECT_EQ(PixelAt(dashed, 5, 4).a, 255);   // first dash
  EXPECT_EQ(PixelAt(dashed, 10, 4).a, 0);    // gap
  EXPECT_EQ(PixelAt(dashed, 13, 4).a, 255);  // second dash
  const double solid = Coverage(RenderFrame(24, 24, [](Renderer& r) { r.DrawRect(Rect{4, 4, 16, 16}, kWhite, 2); }));
  EXPECT_GT(Coverage(dashed), solid * 0.4);
  EXPECT_LT(Coverage(dashed), solid * 0.8);

  // A phase of one dash swaps dashes and gaps; no dash length draws solid.
  const FrameCapture shifted =
      RenderFrame(24, 24, [](Renderer& r) { r.DrawRectDashed(Rect{4, 4, 16, 16}, kWhite, 2, 4, 4); });
  EXPECT_EQ(PixelAt(shifted, 10, 4).a, 255);
  const FrameCapture solidFallback =
      RenderFrame(24, 24, [](Renderer& r) { r.DrawRectDashed(Rect{4, 4, 16, 16}, kWhite, 2, 0, 0); });
  EXPECT_DOUBLE_EQ(Coverage(solidFallback), solid);
}

TEST(RendererShapesTest, StateStacksShapeWhatIsDrawn) {
  // Opacity multiplies into the colour; a translation moves; a clip cuts.
  const FrameCapture c = RenderFrame(20, 20, [](Renderer& r) {
    r.PushOpacity(0.5f);
    r.FillRect(Rect{0, 0, 2, 2}, kWhite);
    r.PopOpacity();
    r.PushTransform(10, 10);
    r.PushClip(Rect{0, 0, 3, 3}, false);
    r.FillRect(Rect{-5, -5, 20, 20}, kWhite);
    r.PopClip();
    r.PopTransform();
  });
  EXPECT_NEAR(PixelAt(c, 1, 1).a, 128, 1);
  EXPECT_EQ(PixelAt(c, 10, 10).a, 255);
  EXPECT_EQ(PixelAt(c, 12, 12).a, 255);
  EXPECT_EQ(PixelAt(c, 13, 12).a, 0);
  EXPECT_EQ(PixelAt(c, 9, 10).a, 0);
  EXPECT_NEAR(Coverage(c), 9 + 4 * 0.5, 0.05);

  // At 192 dpi one dip is two pixels; a rotation turns the rectangle.
  const FrameCapture scaled = RenderFrame(
      20, 20,
      [](Renderer& r) {
        r.PushTransform(Matrix3x2{0, 1, -1, 0, 8, 1});  // quarter turn, then moved right
        r.FillRect(Rect{0, 0, 4, 2}, kWhite);           // becomes 2 wide, 4 high
        r.PopTransform();
      },
      192);
  EXPECT_DOUBLE_EQ(Coverage(scaled), 32.0);
  EXPECT_EQ(PixelAt(scaled, 12, 2).a, 255);
  EXPECT_EQ(PixelAt(scaled, 15, 9).a, 255);
  EXPECT_EQ(PixelAt(scaled, 16, 2).a, 0);
  EXPECT_EQ(PixelAt(scaled, 12, 10).a, 0);
}

TEST(RendererShapesTest, RoundedRectanglesAndCircles) {
  const FrameCapture rounded =
      RenderFrame(40, 40, [](Renderer& r) { r.FillRoundedRect(Rect{5, 5, 30, 20}, 6.0f, kWhite); });
  EXPECT_EQ(PixelAt(rounded, 5, 5).a, 0);  // corner cut away
  EXPECT_EQ(PixelAt(rounded, 20, 15).a, 255);
  EXPECT_EQ(PixelAt(rounded, 20, 5).a, 255);  // straight edge
  EXPECT_NEAR(Coverage(rounded), 600 - (4 - kPi) * 36, 1.0);

  // The argument order of the element code and of the shape calls agree.
  const FrameCapture same =
      RenderFrame(40, 40, [](Renderer& r) { r.FillRoundedRect(Rect{5, 5, 30, 20}, kWhite, 6.0f); });
  EXPECT_EQ(same.pixels, rounded.pixels);

  // A radius past half the shorter side gives the round ends, not a tangle.
  const FrameCapture pill =
      RenderFrame(40, 40, [](Renderer& r) { r.FillRoundedRect(Rect{10, 10, 20, 20}, 50.0f, kWhite); });
  EXPECT_NEAR(Coverage(pill), kPi * 100, kPi);  // within 1%: curves are flattened

  const FrameCapture ring =
      RenderFrame(40, 40, [](Renderer& r) { r.DrawRoundedRect(Rect{10, 10, 20, 20}, 4.0f, kWhite, 2.0f); });
  EXPECT_EQ(PixelAt(ring, 20, 20).a, 0);
  EXPECT_EQ(PixelAt(ring, 20, 10).a, 255);
  EXPECT_NEAR(Coverage(ring), 4 * 12 * 2 + 2 * kPi * 4 * 2, 1.5);

  const FrameCapture circle = RenderFrame(40, 40, [](Renderer& r) { r.FillCircle(Point{20, 20}, 8, kWhite); });
  EXPECT_NEAR(Coverage(circle), kPi * 64, kPi * 0.64);
  EXPECT_EQ(CoveredInRow(circle, 20), 16);
  EXPECT_EQ(PixelAt(circle, 11, 11).a, 0);
}

TEST(RendererShapesTest, LinesHaveRoundCapsAndObeyTheLineBit) {
  const FrameCapture line =
      RenderFrame(30, 20, [](Renderer& r) { r.DrawLine(Point{10, 10}, Point{20, 10}, kWhite, 4); });
  EXPECT_EQ(PixelAt(line, 15, 9).a, 255);
  EXPECT_EQ(PixelAt(line, 9, 10).a, 255);  // inside the round cap
  EXPECT_GT(PixelAt(line, 8, 10).a, 0);
  EXPECT_EQ(PixelAt(line, 7, 10).a, 0);
  EXPECT_EQ(PixelAt(line, 15, 12).a, 0);
  EXPECT_NEAR(Coverage(line), 40 + kPi * 4, 1.0);

  const FrameCapture suppressed = RenderFrame(30, 20, [](Renderer& r) {
    r.paintSuppression = kSuppressLine;
    r.DrawLine(Point{10, 10}, Point{20, 10}, kWhite, 4);
    r.FillRect(Rect{0, 0, 1, 1}, kWhite);
    r.paintSuppression = kSuppressShape;
    r.FillRect(Rect{2, 0, 1, 1}, kWhite);
    r.FillCircle(Point{10, 10}, 1, kWhite);  // circles ignore the mask
  });
  EXPECT_EQ(PixelAt(suppressed, 15, 10).a, 0);
  EXPECT_EQ(PixelAt(suppressed, 0, 0).a, 255);
  EXPECT_EQ(PixelAt(suppressed, 2, 0).a, 0);
  EXPECT_NEAR(Coverage(suppressed), 1 + kPi, 0.3);
}

// An L-shaped hexagon: concave.
const Point kEll[] = {{2, 2}, {12, 2}, {12, 6}, {6, 6}, {6, 12}, {2, 12}};
const Point kPentagon[] = {{10, 0}, {20, 8}, {16, 20}, {4, 20}, {0, 8}};
const Point kTriangle[] = {{0, 0}, {10, 0}, {0, 10}};

TEST(RendererShapesTest, PolygonsDrawAnyShapeButRecordOnlyConvexOnes) {
  render::DisplayList list;
  const FrameCapture ell = RenderFrame(16, 16, [&](Renderer& r) {
    r.SetRecordingListForTesting(&list);
    r.countDraws = true;
    r.FillPolygon(kEll, 6, kWhite);
    EXPECT_EQ(r.DrawCount(kCountPolygons), 1u);
    r.SetRecordingListForTesting(nullptr);
  });
  EXPECT_DOUBLE_EQ(Coverage(ell), 40 + 24);
  EXPECT_EQ(PixelAt(ell, 9, 9).a, 0);  // the notch
  EXPECT_EQ(PixelAt(ell, 3, 10).a, 255);
  EXPECT_TRUE(list.commands.empty());
  EXPECT_EQ(list.unsupportedCount, 1u);

  Renderer r;
  r.SetRecordingListForTesting(&list);
  r.FillPolygon(kPentagon, 5, kWhite);
  ASSERT_EQ(list.triangles.size(), 3u);
  EXPECT_EQ(list.triangles[0].edgeMask, 5u);
  EXPECT_EQ(list.triangles[1].edgeMask, 1u);
  EXPECT_EQ(list.triangles[2].edgeMask, 3u);
  EXPECT_EQ(list.triangles[1].x1, 16.0f);  // (p0, p2, p3)
  r.FillPolygon(kTriangle, 3, kWhite);
  EXPECT_EQ(list.triangles.back().edgeMask, 7u);
  const Point square[] = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};  // a collinear triple is fine
  r.FillPolygon(square, 5, kWhite);
  EXPECT_EQ(list.unsupportedCount, 1u);
  r.FillPolygon(kTriangle, 2, kWhite);
  r.FillPolygon(nullptr, 3, kWhite);
  EXPECT_EQ(list.triangles.size(), 4u + 2u);  // one degenerate triangle of the square dropped
}

double TriangleArea(const render::TriangleRef& t) {
  return std::fabs((t.x1 - t.x0) * (t.y2 - t.y0) - (t.y1 - t.y0) * (t.x2 - t.x0)) / 2.0;
}

TEST(RendererShapesTest, RectangleMinusConvexHole) {
  const Rect area{0, 0, 100, 50};
  const Point hole[] = {{40, 10}, {60, 10}, {60, 30}, {40, 30}};
  render::DisplayList list;
  Renderer recorder;
  recorder.SetRecordingListForTesting(&list);
  recorder.RecordRectMinusConvex(area, hole, 4, kWhite);
  ASSERT_EQ(list.triangles.size(), 8u);
  double covered = 0;
  for (const render::TriangleRef& t : list.triangles) covered += TriangleArea(t);
  EXPECT_NEAR(covered, 100 * 50 - 20 * 20, 1e-3);

  // Hole and triangles never overlap: each triangle's centre lies outside the hole.
  for (const render::TriangleRef& t : list.triangles) {
    const float cx = (t.x0 + t.x1 + t.x2) / 3, cy = (t.y0 + t.y1 + t.y2) / 3;
    EXPECT_FALSE(cx > 40 && cx < 60 && cy > 10 && cy < 30);
  }

  // Outside the rectangle, concave, or too few points: the plain rectangle.
  const Point apart[] = {{200, 200}, {210, 200}, {210, 210}};
  const struct {
    const Point* points;
    unsigned long count;
  } kPlain[] = {{apart, 3}, {kEll, 6}, {hole, 2}, {nullptr, 4}};
  for (const auto& c : kPlain) {
    list.Clear();
    recorder.RecordRectMinusConvex(area, c.points, c.count, kWhite);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].kind, static_cast<std::uint8_t>(render::CommandKind::Rect));
    EXPECT_EQ(list.unsupportedCount, c.points == kEll ? 1u : 0u);
  }
}

TEST(RendererShapesTest, RectangleMinusConvexOnTheBitmap) {
  const Point hole[] = {{4, 4}, {12, 4}, {12, 12}, {4, 12}};
  const FrameCapture c = RenderFrame(16, 16, [&](Renderer& r) {
    r.FillRectMinusConvex(Rect{0, 0, 16, 16}, hole, 4, kWhite);
    r.FillRect(Rect{0, 0, 1, 1}, Color{1, 0, 0, 1});  // the state was restored
  });
  EXPECT_DOUBLE_EQ(Coverage(c), 256 - 64);
  EXPECT_EQ(PixelAt(c, 8, 8).a, 0);
  EXPECT_EQ(PixelAt(c, 0, 0).r, 255);

  render::DisplayList list;
  const FrameCapture none = RenderFrame(16, 16, [&](Renderer& r) {
    r.SetRecordingListForTesting(&list);
    r.FillRectMinusConvex(Rect{0, 0, 16, 16}, hole, 4, Color{1, 1, 1, 0});  // transparent: nothing
    r.FillRectMinusConvex(Rect{0, 0, 0, 16}, hole, 4, kWhite);             // empty: nothing
    EXPECT_TRUE(list.commands.empty());
    r.FillRectMinusConvex(Rect{0, 0, 4, 4}, hole, 2, kWhite);  // two points: a plain fill
    r.SetRecordingListForTesting(nullptr);
  });
  EXPECT_DOUBLE_EQ(Coverage(none), 16);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].kind, static_cast<std::uint8_t>(render::CommandKind::Rect));
}

TEST(RendererShapesTest, PatternTiles) {
  const HeldImage tile = detail::BuildPatternTile(PatternId::ScatterA, kWhite, Color{0, 0, 0, 0});
  const int kColumns[] = {2, 6, 1, 4, 7, 3, 5, 0};
  for (int y = 0; y < 8; ++y) {
    int inked = 0;
    for (int x = 0; x < 8; ++x) {
      if (tile.pixels[y * 8 + x] != 0) {
        ++inked;
        EXPECT_EQ(x, kColumns[y]) << "row " << y;
        EXPECT_EQ(tile.pixels[y * 8 + x], 0xFFFFFFFFu);
      }
    }
    EXPECT_EQ(inked, 1) << "row " << y;
  }
  const int kScatterB[] = {5, 0, 4, 7, 2, 6, 3, 1};
  for (int y = 0; y < 8; ++y) EXPECT_TRUE(PatternInk(PatternId::ScatterB, kScatterB[y], y));
  EXPECT_FALSE(PatternInk(static_cast<PatternId>(42), 0, 0));
  // Half-transparent red ink is stored premultiplied.
  const HeldImage half = detail::BuildPatternTile(PatternId::Corner, Color{1, 0, 0, 0.5f}, kWhite);
  EXPECT_EQ(half.pixels[0], 0x80800000u);
  EXPECT_EQ(half.pixels[1], 0xFFFFFFFFu);

  EXPECT_EQ(detail::MakePatternKey(PatternId::Dots, kWhite, kWhite, 0.5f),
            detail::MakePatternKey(PatternId::Dots, kWhite, kWhite, 1.0f));
  EXPECT_EQ(detail::MakePatternKey(PatternId::Dots, kWhite, kWhite, 1.0f).tileScale, 256u);
  EXPECT_NE(PatternKeyHash{}(detail::MakePatternKey(PatternId::Dots, kWhite, kWhite, 1.0f)),
            PatternKeyHash{}(detail::MakePatternKey(PatternId::Dots, kWhite, kWhite, 2.0f)));
}

// The bitmap library stops drawing for the rest of a frame once it is handed
// a transform it cannot invert. A call with such geometry draws nothing, and
// whatever is drawn after it still lands.
TEST(RendererShapesTest, NonFiniteGeometryDoesNotSpoilTheRestOfTheFrame) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(Renderer&)> draw;
  };
  const std::vector<Case> cases = {
      {"circle of infinite radius", [](Renderer& r) { r.FillCircle(Point{4, 4}, kInf, kWhite); }},
      {"circle whose diameter overflows", [](Renderer& r) { r.FillCircle(Point{4, 4}, 3e38f, kWhite); }},
      {"circle with an infinite centre", [](Renderer& r) { r.FillCircle(Point{kInf, 4}, 2, kWhite); }},
      {"circle with a NaN centre", [](Renderer& r) { r.FillCircle(Point{4, kNan}, 2, kWhite); }},
      {"pattern of infinite scale",
       [](Renderer& r) { r.FillRectPattern(Rect{0, 0, 4, 4}, PatternId::Dots, kWhite, kWhite, kInf); }},
      {"transform of infinite scale",
       [](Renderer& r) {
         r.PushTransform(Matrix3x2{kInf, 0, 0, 1, 0, 0});
         r.FillRect(Rect{0, 0, 2, 2}, kWhite);
         r.PopTransform();
       }},
      {"transform with a NaN scale",
       [](Renderer& r) {
         r.PushTransform(Matrix3x2{1, 0, 0, kNan, 0, 0});
         r.PopTransform();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameCapture frame = RenderFrame(8, 8, [&](Renderer& r) {
      c.draw(r);
      r.FillRect(Rect{6, 6, 2, 2}, Color{1, 0, 0, 1});
    });
    EXPECT_EQ(PixelAt(frame, 7, 7).r, 255);
    EXPECT_EQ(PixelAt(frame, 7, 7).a, 255);
  }
  // The tile key of a huge scale saturates instead of overflowing.
  EXPECT_EQ(detail::MakePatternKey(PatternId::Dots, kWhite, kWhite, 1e30f).tileScale, 0xFFFFFFFFu);
  EXPECT_EQ(detail::MakePatternKey(PatternId::Dots, kWhite, kWhite, kInf).tileScale, 0xFFFFFFFFu);
}

TEST(RendererShapesTest, PatternFillsTileFromTheOrigin) {
  const Color ink{1, 1, 1, 1};
  const Color clear{0, 0, 0, 0};
  auto draw = [&](float scale, bool split) {
    return RenderFrame(32, 16, [&](Renderer& r) {
      if (split) {
        r.FillRectPattern(Rect{0, 0, 13, 16}, PatternId::Checkerboard, ink, clear, scale);
        r.FillRectPattern(Rect{13, 0, 19, 16}, PatternId::Checkerboard, ink, clear, scale);
      } else {
        r.FillRectPattern(Rect{0, 0, 32, 16}, PatternId::Checkerboard, ink, clear, scale);
      }
    });
  };
  const FrameCapture whole = draw(1, false);
  EXPECT_EQ(draw(1, true).pixels, whole.pixels);  // split fills meet seamlessly
  EXPECT_EQ(draw(0.5f, false).pixels, whole.pixels);  // scale held at 1
  EXPECT_DOUBLE_EQ(Coverage(whole), 32 * 16 / 2);
  for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(whole, x, 0).a, x % 2 == 0 ? 255 : 0);

  const FrameCapture doubled = draw(2, false);  // cells of 2 x 2 pixels
  EXPECT_EQ(PixelAt(doubled, 0, 0).a, 255);
  EXPECT_EQ(PixelAt(doubled, 1, 1).a, 255);
  EXPECT_EQ(PixelAt(doubled, 2, 0).a, 0);
  EXPECT_EQ(PixelAt(doubled, 2, 2).a, 255);

  render::DisplayList list;
  Renderer recorder;
  recorder.SetRecordingListForTesting(&list);
  recorder.countDraws = true;
  recorder.FillRectPattern(Rect{0, 0, 0, 5}, PatternId::Dots, ink, clear, 1);  // empty: nothing at all
  EXPECT_EQ(recorder.DrawCount(kCountPatterns), 0u);
  recorder.FillRectPattern(Rect{0, 0, 5, 5}, PatternId::Dots, ink, Color{0, 0, 1, 1}, 0);
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_EQ(list.commands[0].color, 0xFF0000FFu);  // the background first
  EXPECT_EQ(list.commands[1].kind, static_cast<std::uint8_t>(render::CommandKind::Pattern));
  EXPECT_EQ(list.commands[1].data, 1u);
  EXPECT_EQ(list.commands[1].metric, 1.0f);
  EXPECT_EQ(recorder.DrawCount(kCountPatterns), 1u);
}

// A small scene compared with a reference image the test computes itself
// (each pixel's coverage by 16 x 16 supersampling), both kept as PNG files.
TEST(RendererShapesTest, SceneMatchesComputedReference) {
  platform::testing::TestFolder folder;
  constexpr int kSize = 24;
  auto inside = [](double x, double y) {
    const bool square = x >= 2 && x < 10 && y >= 3 && y < 9;
    const bool disc = (x - 16) * (x - 16) + (y - 15) * (y - 15) <= 36;
    const bool tri = y >= 12 && y <= 22 && x >= 2 && x <= 2 + (y - 12);
    return square || disc || tri;
  };
  std::vector<std::uint32_t> reference(kSize * kSize);
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      int hits = 0;
      for (int sy = 0; sy < 16; ++sy)
        for (int sx = 0; sx < 16; ++sx) hits += inside(px + (sx + 0.5) / 16, py + (sy + 0.5) / 16) ? 1 : 0;
      const std::uint32_t a = static_cast<std::uint32_t>(hits * 255 / 256.0 + 0.5);
      reference[py * kSize + px] = (a << 24) | (a << 16) | (a << 8) | a;  // white, premultiplied
    }
  }
  const auto referencePath = folder.work() / "reference.png";
  ASSERT_TRUE(SavePngFile(referencePath, reference.data(), kSize, kSize, true));

  const Point tri[] = {{2, 12}, {12, 22}, {2, 22}};
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(kSize, kSize, 96));
  ASSERT_TRUE(r.BeginDraw());
  r.Clear(Color{0, 0, 0, 0});
  r.FillRect(Rect{2, 3, 8, 6}, kWhite);
  r.FillCircle(Point{16, 15}, 6, kWhite);
  r.FillPolygon(tri, 3, kWhite);
  const auto scenePath = folder.work() / "scene.png";
  ASSERT_TRUE(r.EndDraw(platform::WideFromPathBytes(scenePath.native()).c_str()));

  const DecodedImage expected = LoadImageFile(referencePath);
  const DecodedImage actual = LoadImageFile(scenePath);
  ASSERT_EQ(actual.width, kSize);
  ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
  int worst = 0;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    const int a = static_cast<int>(actual.pixels[i] >> 24);
    const int e = static_cast<int>(expected.pixels[i] >> 24);
    worst = std::max(worst, std::abs(a - e));
  }
  EXPECT_LE(worst, 16) << "anti-aliasing strays from exact coverage";
}

}  // namespace
}  // namespace zo::ui
