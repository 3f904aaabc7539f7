#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zo/ui/cursors.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using testing::RecordingRenderer;
using testing::SameRect;

CursorStyle S(int style) { return static_cast<CursorStyle>(style); }

bool IsBlank(int style) { return style == 0 || style == 29 || style == 30; }

TEST(CursorsTest, EveryStyleIsStockBuiltOrBlank) {
  // A cursor the platform does not supply must be built, or the window would
  // have nothing to show for it.
  for (int style = 0; style < kCursorStyleCount; ++style) {
    SCOPED_TRACE(style);
    const bool stock = UsesStockCursor(S(style));
    const bool built = BuildCursorImage(S(style), 1).width > 0;
    const bool drawn = CursorSvgForStyle(S(style)).layerCount > 0;
    EXPECT_EQ(stock + built + IsBlank(style), 1);
    EXPECT_EQ(built, drawn);
    EXPECT_EQ(stock, (style >= 1 && style <= 5) || style == 25);
    // The overlay can paint every style but the blank ones.
    EXPECT_EQ(OverlayCursorSvgForStyle(S(style)).layerCount > 0, !IsBlank(style));
  }
  for (int outside : {-1, 31, 1000}) {
    EXPECT_FALSE(UsesStockCursor(S(outside)));
    EXPECT_EQ(CursorSvgForStyle(S(outside)).layerCount, 0);
    EXPECT_EQ(BuildCursorImage(S(outside), 1).width, 0);
  }
}

TEST(CursorsTest, DrawingsHaveTheirColoursBoxesAndHotSpots) {
  struct Case {
    int style;
    std::uint32_t color;
    Point hot;
  };
  const std::uint32_t white = 0xFFFFFFFF, red = 0xFFE5484D, amber = 0xFFF5C518;
  const Case cases[] = {
      {6, white, {16, 16}},  {7, white, {16, 16}},  {8, red, {16, 16}},    {9, red, {16, 16}},
      {10, amber, {16, 16}}, {11, amber, {16, 16}}, {12, white, {16, 16}}, {13, white, {16, 16}},
      {14, white, {16, 16}}, {15, white, {16, 16}}, {16, white, {16, 16}}, {17, white, {7, 16}},
      {18, white, {25, 16}}, {19, white, {5, 5}},   {21, white, {16, 16}}, {22, white, {16, 16}},
      {23, white, {14, 14}}, {24, white, {14, 14}}, {26, white, {4, 28}},  {27, white, {16, 16}},
      {28, red, {16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const CursorDrawing d = CursorSvgForStyle(S(c.style));
    ASSERT_EQ(d.layerCount, 1);
    EXPECT_EQ(d.layers[0].color, c.color);
    EXPECT_TRUE(SameRect(d.layers[0].rect, Rect{3, 3, 26, 26}));
    EXPECT_EQ(d.hotSpot, c.hot);
    EXPECT_EQ(d.layers[1].svg, nullptr);
    EXPECT_TRUE(SameRect(d.layers[1].rect, Rect{}));
    EXPECT_EQ(d.layers[1].color, white);
    EXPECT_EQ(d.layers[0].svg, CursorSvgForStyle(S(c.style)).layers[0].svg);  // static text
  }
  const CursorDrawing pen = CursorSvgForStyle(kCursorPen);
  const CursorDrawing penPlus = CursorSvgForStyle(kCursorPenPlus);
  ASSERT_EQ(penPlus.layerCount, 2);
  EXPECT_STREQ(penPlus.layers[0].svg, pen.layers[0].svg);
  EXPECT_TRUE(SameRect(penPlus.layers[0].rect, Rect{2, 2, 24, 24}));
  EXPECT_TRUE(SameRect(penPlus.layers[1].rect, Rect{19, 19, 11, 11}));
  EXPECT_NE(std::strstr(penPlus.layers[1].svg, R"(d="M5 12h14")"), nullptr);
  EXPECT_EQ(penPlus.hotSpot, (Point{5, 5}));
  // The zoom-out magnifier is the zoom-in one without its vertical bar.
  EXPECT_NE(std::strstr(CursorSvgForStyle(kCursorZoomIn).layers[0].svg, R"(d="M11 8v6")"), nullptr);
  EXPECT_EQ(std::strstr(CursorSvgForStyle(kCursorZoomOut).layers[0].svg, R"(d="M11 8v6")"), nullptr);
}

TEST(CursorsTest, OverlayDrawingsOfThePlatformCursors) {
  struct Case {
    int style;
    Rect rect;
    Point hot;
    const char* shape;
  };
  const Case cases[] = {
      {1, {0, 0, 32, 32}, {5.382667f, 6.250667f}, "M4.037 4.688"},
      {2, {0, 0, 32, 32}, {10.666667f, 2.666667f}, nullptr},
      {3, {3, 3, 26, 26}, {16, 16}, R"(points="4 7 4 4 20 4 20 7")"},
      {4, {3, 3, 26, 26}, {16, 16}, R"(d="m18 8 4 4-4 4")"},
      {5, {3, 3, 26, 26}, {16, 16}, R"(d="M8 18 12 22 16 18")"},
      {25, {3, 3, 26, 26}, {16, 16}, R"(<circle cx="12" cy="12" r="10"/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const CursorDrawing d = OverlayCursorSvgForStyle(S(c.style));
    ASSERT_EQ(d.layerCount, 1);
    EXPECT_TRUE(SameRect(d.layers[0].rect, c.rect));
    EXPECT_EQ(d.hotSpot, c.hot);
    EXPECT_EQ(d.layers[0].color, 0xFFFFFFFFu);
    if (c.shape != nullptr) {
      EXPECT_NE(std::strstr(d.layers[0].svg, c.shape), nullptr);
    }
  }
  // The pointing hand is drawn as the open hand; other styles fall back.
  EXPECT_STREQ(OverlayCursorSvgForStyle(kCursorPointingHand).layers[0].svg,
               CursorSvgForStyle(kCursorOpenHand).layers[0].svg);
  EXPECT_STREQ(OverlayCursorSvgForStyle(kCursorScissors).layers[0].svg,
               CursorSvgForStyle(kCursorScissors).layers[0].svg);
  EXPECT_EQ(CursorSvgForStyle(kCursorCrosshair).layerCount, 0);  // stock: nothing to build
}

TEST(CursorsTest, EverySvgIsALineIconDocument) {
  std::vector<const char*> documents;
  for (int style = 0; style < kCursorStyleCount; ++style) {
    for (const CursorDrawing& d : {CursorSvgForStyle(S(style)), OverlayCursorSvgForStyle(S(style))}) {
      for (int i = 0; i < d.layerCount; ++i) documents.push_back(d.layers[i].svg);
    }
  }
  ASSERT_FALSE(documents.empty());
  const std::string open =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" )"
      R"(stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)";
  for (const char* svg : documents) {
    ASSERT_NE(svg, nullptr);
    const std::string text = svg;
    SCOPED_TRACE(text);
    EXPECT_EQ(text.rfind(open, 0), 0u);
    EXPECT_TRUE(text.ends_with("</svg>"));
    // Every shape element closes itself, and nothing but the root nests.
    const std::string body = text.substr(open.size(), text.size() - open.size() - 6);
    ASSERT_FALSE(body.empty());
    std::size_t at = 0;
    while (at < body.size()) {
      ASSERT_EQ(body[at], '<');
      const std::size_t end = body.find("/>", at);
      ASSERT_NE(end, std::string::npos);
      ASSERT_EQ(body.find('<', at + 1) == std::string::npos || body.find('<', at + 1) > end, true);
      const std::string tag = body.substr(at + 1, body.find(' ', at) - at - 1);
      EXPECT_TRUE(tag == "path" || tag == "circle" || tag == "rect" || tag == "line" || tag == "polyline")
          << tag;
      EXPECT_EQ(std::count(body.begin() + at, body.begin() + end, '"') % 2, 0);
      at = end + 2;
    }
  }
}

TEST(CursorsTest, ImageSizesAndHotSpots) {
  struct Case {
    int style;
    float scale;
    int side, hotX, hotY;
  };
  const Case cases[] = {
      {8, 1, 32, 16, 16}, {26, 0.25f, 16, 2, 14}, {18, 4, 128, 100, 64}, {18, 10, 128, 100, 64},
      {26, 1, 32, 4, 28}, {23, 1.5f, 48, 21, 21}, {17, 0.6f, 19, 4, 10}, {26, NAN, 32, 4, 28},
      {6, 1, 32, 16, 16}, {20, 2, 64, 10, 10},    {19, -3, 16, 3, 3},    {28, INFINITY, 128, 64, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.style << " at " << c.scale);
    const CursorImage image = BuildCursorImage(S(c.style), c.scale);
    EXPECT_EQ(image.width, c.side);
    EXPECT_EQ(image.height, c.side);
    EXPECT_EQ(image.hotX, c.hotX);
    EXPECT_EQ(image.hotY, c.hotY);
    EXPECT_TRUE(image.pixels.empty());  // the window rasterises
  }
  for (int style : {0, 1, 5, 25, 29, 30}) {
    const CursorImage image = BuildCursorImage(S(style), 1);
    EXPECT_EQ(image.width + image.height + image.hotX + image.hotY, 0) << style;
  }
}

TEST(CursorsTest, OverlayPaintsOutlineThenFillWithTheHotSpotOnThePoint) {
  for (int style : {0, 29, 30}) {
    RecordingRenderer r;
    PaintOverlayCursor(r, S(style), {50, 50}, 48);
    EXPECT_TRUE(r.calls.empty()) << style;
  }

  // The arrow at size 32: one unit per box unit, the tip on the point.
  RecordingRenderer r;
  PaintOverlayCursor(r, kCursorArrow, {100, 200}, 32);
  ASSERT_EQ(r.icons.size(), 9u);
  const Rect fill = r.icons[8].rect;
  EXPECT_NEAR(fill.x + 4.037f * fill.width / 24, 100, 1e-3);
  EXPECT_NEAR(fill.y + 4.688f * fill.height / 24, 200, 1e-3);
  const float d = 2;
  const Point offsets[8] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {d, -d}, {-d, d}, {d, d}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const auto& icon = r.icons[i];
    EXPECT_TRUE(SameRect(icon.rect, Rect{fill.x + offsets[i].x, fill.y + offsets[i].y, 32, 32}));
    EXPECT_NEAR(icon.color.r, 16.0f / 255, 1e-6);
    EXPECT_NEAR(icon.color.b, 18.0f / 255, 1e-6);
    EXPECT_EQ(icon.color.a, 1.0f);
  }
  EXPECT_EQ(r.icons[8].color.r, 1.0f);
  EXPECT_EQ(r.icons[8].color.a, 1.0f);

  // Two layers at size 64: each outline pass draws both before the next.
  RecordingRenderer two;
  PaintOverlayCursor(two, kCursorPenPlus, {10, 10}, 64);
  ASSERT_EQ(two.icons.size(), 18u);
  const CursorDrawing pen = CursorSvgForStyle(kCursorPenPlus);
  for (std::size_t i = 0; i < two.icons.size(); ++i) EXPECT_EQ(two.icons[i].svg, pen.layers[i % 2].svg) << i;
  // u = 2: the plus at (10 - 5u + 19u, 10 - 5u + 19u), 22 units wide.
  EXPECT_TRUE(SameRect(two.icons[17].rect, Rect{38, 38, 22, 22}));
  // The pen at (0 + 2u, 0 + 2u), 48 wide, first shifted left by d = 4.
  EXPECT_TRUE(SameRect(two.icons[0].rect, Rect{0, 4, 48, 48}));

  // A red cursor fills in red; styles without a drawing fall back to the arrow.
  RecordingRenderer red;
  PaintOverlayCursor(red, kCursorNotAllowed, {0, 0}, 32);
  ASSERT_EQ(red.icons.size(), 9u);
  EXPECT_NEAR(red.icons[8].color.r, 0xE5 / 255.0f, 1e-6);
  EXPECT_NEAR(red.icons[8].color.g, 0x48 / 255.0f, 1e-6);
  EXPECT_NEAR(red.icons[8].color.b, 0x4D / 255.0f, 1e-6);
  RecordingRenderer fallback;
  PaintOverlayCursor(fallback, S(77), {0, 0}, 32);
  ASSERT_EQ(fallback.icons.size(), 9u);
  EXPECT_EQ(fallback.icons[8].svg, OverlayCursorSvgForStyle(kCursorArrow).layers[0].svg);
}

}  // namespace
}  // namespace zo::ui
