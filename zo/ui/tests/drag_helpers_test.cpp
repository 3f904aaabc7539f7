#include "zo/ui/drag_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using testing::RecordingRenderer;

TEST(DragHelpersTest, ThresholdIsStrict) {
  EXPECT_FALSE(DragThresholdPassed(Point{0, 0}, Point{3, 4}, 5));
  EXPECT_TRUE(DragThresholdPassed(Point{0, 0}, Point{3, 4.01f}, 5));
  EXPECT_FALSE(DragThresholdPassed(Point{10, 10}, Point{10, 10}, 0));
  EXPECT_TRUE(DragThresholdPassed(Point{10, 10}, Point{9, 10}, 0));
}

TEST(DragHelpersTest, RectFromCornersInAnyOrder) {
  EXPECT_TRUE(testing::SameRect(RectFromCorners(Point{10, 20}, Point{4, 25}), Rect{4, 20, 6, 5}));
  EXPECT_TRUE(testing::SameRect(RectFromCorners(Point{4, 25}, Point{10, 20}), Rect{4, 20, 6, 5}));
  EXPECT_TRUE(testing::SameRect(RectFromCorners(Point{-3, -3}, Point{-3, -3}), Rect{-3, -3, 0, 0}));
}

TEST(DragHelpersTest, EdgeScrollGrowsQuadraticallyInTheBands) {
  const Rect viewport{100, 50, 400, 300};
  struct Case {
    const char* name;
    Rect viewport;
    Point pointer;
    double seconds;
    EdgeScrollAxes axes;
    float dx, dy;
  };
  const std::vector<Case> cases = {
      {"12 inside the left edge, dt capped", viewport, Point{112, 200}, 0.1, kEdgeScrollBoth, -15, 0},
      {"middle", viewport, Point{300, 200}, 0.05, kEdgeScrollBoth, 0, 0},
      {"beyond the right edge", viewport, Point{900, 200}, 0.05, kEdgeScrollBoth, 60, 0},
      {"at the inner edge of the bottom band", viewport, Point{300, 326}, 0.05, kEdgeScrollBoth, 0, 0},
      {"6 inside the bottom edge", viewport, Point{300, 344}, 0.02, kEdgeScrollBoth, 0,
       0.5625f * 1200 * 0.02f},
      {"top-left corner, vertical only", viewport, Point{100, 50}, 0.05, kEdgeScrollVertical, 0, -60},
      {"top-left corner, horizontal only", viewport, Point{100, 50}, 0.05, kEdgeScrollHorizontal, -60, 0},
      {"no axes", viewport, Point{100, 50}, 0.05, kEdgeScrollNone, 0, 0},
      {"no time", viewport, Point{100, 50}, 0, kEdgeScrollBoth, 0, 0},
      {"empty viewport", Rect{0, 0, 0, 100}, Point{0, 0}, 0.05, kEdgeScrollBoth, 0, 0},
      {"narrow viewport: the left band wins", Rect{0, 0, 30, 300}, Point{20, 150}, 0.05,
       kEdgeScrollHorizontal, -(4.0f / 24) * (4.0f / 24) * 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScrollStep step = ComputeEdgeScroll(c.viewport, c.pointer, c.seconds, c.axes);
    EXPECT_NEAR(step.dx, c.dx, 1e-4);
    EXPECT_NEAR(step.dy, c.dy, 1e-4);
  }
}

TEST(DragHelpersTest, MarqueeFillsOutlinesAndMarchesWithTheClock) {
  RecordingRenderer r;
  PaintSelectionMarquee(r, Rect{1, 2, 0, 5}, 0);
  EXPECT_TRUE(r.calls.empty());
  PaintSelectionMarquee(r, Rect{1, 2, 30, 5}, 1234);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"FillRect (1,2,30,5) a=0.12", "DrawRect (1,2,30,5) a=0.95 w=1",
                                               "DrawRectDashed (1,2,30,5) a=0.75 w=1 dash=4 phase=2"}));
}

TEST(DragHelpersTest, DragChipSizesToItsTextAndIcon) {
  const float s = UiScale();
  RecordingRenderer r;
  MakeDragChip(L"Clip", nullptr)(r, Point{100, 200});
  // A short text: the minimum width, no icon room.
  const std::string chip = RecordingRenderer::RectText(Rect{100 + 12 * s, 200 + 10 * s, 72 * s, 28 * s});
  EXPECT_EQ(r.Matching("FillRoundedRect"),
            (std::vector<std::string>{"FillRoundedRect " + chip +
                                      " a=0.96 r=" + RecordingRenderer::Num(GetTheme().cornerRadius)}));
  EXPECT_TRUE(r.Matching("DrawSvgIcon").empty());
  EXPECT_EQ(r.Matching("DrawText").size(), 1u);
  EXPECT_EQ(
      r.Matching("DrawText")[0].rfind(
          "DrawText " + RecordingRenderer::RectText(Rect{100 + 22 * s, 200 + 10 * s, 52 * s, 28 * s}), 0),
      0u);
  EXPECT_NE(r.Matching("DrawText")[0].find(" h=0 v=1 trim"), std::string::npos);
  EXPECT_EQ(r.texts, (std::vector<std::wstring>{L"Clip"}));

  // A long text with an icon: text width + padding + icon room.
  static const char kIcon[] = "<svg/>";
  RecordingRenderer wide;
  const std::wstring text(30, L'x');  // 180 wide in the recording renderer
  MakeDragChip(text, kIcon)(wide, Point{0, 0});
  const float width = 180 + 20 * s + 22 * s;
  EXPECT_EQ(wide.Matching("DrawRoundedRect")[0].rfind(
                "DrawRoundedRect " + RecordingRenderer::RectText(Rect{12 * s, 10 * s, width, 28 * s}), 0),
            0u);
  EXPECT_EQ(
      wide.Matching("DrawSvgIcon"),
      (std::vector<std::string>{
          "DrawSvgIcon " + RecordingRenderer::RectText(Rect{19 * s, 15 * s, 18 * s, 18 * s}) + " a=1 svg"}));
}

}  // namespace
}  // namespace zo::ui
