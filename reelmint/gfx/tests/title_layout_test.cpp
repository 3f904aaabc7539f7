#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "reelmint/gfx/title_layout.h"
#include "reelmint/gfx/title_rasterizer.h"
#include "zo/ui/text_engine_layout.h"

namespace rmt::gfx {
namespace {

constexpr float kTolerance = 0.05f;

// Widths are derived from the face the title draws with, laid out the way the
// title engine lays out one line.
float WidthOf(const std::wstring& text, float size) {
  return zo::ui::TextLayout::Create(text, zo::ui::Font::Create(zo::ui::FindFaceByName("Inter"), size)).Width();
}

TitleRenderRequest Request(std::wstring text) {
  TitleRenderRequest r;
  r.width = 1920;
  r.height = 1080;
  r.text = std::move(text);
  r.fontFamily = L"Inter";
  r.fontSize = 40;
  r.lineHeight = 1.2f;
  return r;
}

TitleLayoutMetrics Measured(const TitleRenderRequest& request, const std::vector<TitleTextRange>& ranges = {}) {
  TitleRasterizer rasterizer;
  std::optional<TitleLayoutMetrics> metrics = rasterizer.Measure(request, ranges);
  EXPECT_TRUE(metrics.has_value()) << rasterizer.LastError();
  return metrics.value_or(TitleLayoutMetrics{});
}

TEST(TitleLayout, DefaultBoxIsEightyPercentAndLinesSitAtTheFixedPitch) {
  TitleRenderRequest r = Request(L"One\nTwo\nThree");
  r.boxX = 192;
  r.boxY = 100;
  r.verticalAlign = 0;
  r.paddingTop = 10;
  const TitleLayoutMetrics m = Measured(r);
  EXPECT_FLOAT_EQ(m.boxWidth, 1536);
  EXPECT_FLOAT_EQ(m.plate.left, 192);
  EXPECT_FLOAT_EQ(m.plate.right, 192 + 1536);
  EXPECT_FLOAT_EQ(m.boxHeight, 10 + 3 * 48);  // as tall as the text
  ASSERT_EQ(m.lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(m.lines[i].rect.top, 110 + 48 * i);
    EXPECT_FLOAT_EQ(m.lines[i].rect.bottom, 110 + 48 * (i + 1));
    EXPECT_FLOAT_EQ(m.lines[i].baseline, 110 + 48 * i + 32);
  }
  // Line ranges leave the line feed out.
  EXPECT_EQ(m.lines[0].begin, 0u);
  EXPECT_EQ(m.lines[0].end, 3u);
  EXPECT_EQ(m.lines[2].begin, 8u);
  EXPECT_EQ(m.lines[2].end, 13u);
  EXPECT_NEAR(m.lines[1].rect.right - m.lines[1].rect.left, WidthOf(L"Two", 40), kTolerance);
}

TEST(TitleLayout, BreaksLinesInsideTheBoxAndAligns) {
  const float fits = WidthOf(L"aaa bbb", 40);
  ASSERT_LT(fits, WidthOf(L"aaa bbb ccc", 40));
  struct Case {
    int align;
    float expectedLeft;  // of the first line, relative to the text box
    float expectedWidth;
  };
  const float boxWidth = fits + 2;
  // Justified: the first line is stretched to the box.
  const Case cases[] = {{0, 0, fits}, {1, (boxWidth - fits) / 2, fits}, {2, boxWidth - fits, fits}, {3, 0, boxWidth}};
  for (const Case& c : cases) {
    TitleRenderRequest r = Request(L"aaa bbb ccc");
    r.boxX = 50;
    r.boxWidth = boxWidth;
    r.align = c.align;
    const TitleLayoutMetrics m = Measured(r);
    ASSERT_EQ(m.lines.size(), 2u) << c.align;
    EXPECT_EQ(m.lines[0].end, 8u);  // the break keeps the space on the first line
    EXPECT_EQ(m.lines[1].begin, 8u);
    EXPECT_NEAR(m.lines[0].rect.left - m.textBox.left, c.expectedLeft, kTolerance) << c.align;
    EXPECT_NEAR(m.lines[0].rect.right - m.lines[0].rect.left, c.expectedWidth, kTolerance) << c.align;
    EXPECT_FALSE(m.overflows) << c.align;
  }
}

TEST(TitleLayout, WordWiderThanTheBoxIsCutBetweenCharacters) {
  TitleRenderRequest r = Request(L"abcdefghij");
  r.boxWidth = WidthOf(L"abcd", 40) + 1;
  r.align = 0;
  const TitleLayoutMetrics m = Measured(r);
  ASSERT_GE(m.lines.size(), 3u);
  EXPECT_EQ(m.lines[0].end, 4u);
  EXPECT_EQ(m.lines.back().end, 10u);
}

TEST(TitleLayout, HugKeepsTheAlignedEdgeAndStartsTheWidestLineAtThePadding) {
  TitleRenderRequest r = Request(L"Short\nA longer line");
  r.boxX = 100;
  r.boxY = 200;
  r.boxWidth = 1000;
  r.paddingLeft = 10;
  r.paddingRight = 14;
  r.paddingTop = 6;
  r.paddingBottom = 4;
  r.align = 2;
  r.verticalAlign = 0;
  r.hugText = true;
  const float widest = WidthOf(L"A longer line", 40);
  const TitleLayoutMetrics m = Measured(r);
  EXPECT_NEAR(m.plate.right, 1100, kTolerance);
  EXPECT_NEAR(m.plate.left, 1100 - (10 + widest + 14), kTolerance);
  EXPECT_NEAR(m.plate.top, 200, kTolerance);
  EXPECT_NEAR(m.boxHeight, 6 + 2 * 48 + 4, kTolerance);
  ASSERT_EQ(m.lines.size(), 2u);
  EXPECT_NEAR(m.lines[1].rect.left, m.plate.left + 10, kTolerance);
  EXPECT_NEAR(m.lines[0].rect.right, m.plate.right - 14, kTolerance);
  EXPECT_NEAR(m.textBox.left, m.plate.left + 10, kTolerance);
}

TEST(TitleLayout, HugWithoutWrapGrowsTheBoxToALongLine) {
  const std::wstring text = L"a line much longer than its narrow box";
  TitleRenderRequest r = Request(text);
  r.boxWidth = 100;
  r.wordWrap = false;
  r.hugText = true;
  r.align = 0;
  const TitleLayoutMetrics m = Measured(r);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_NEAR(m.boxWidth, WidthOf(text, 40), kTolerance);
}

TEST(TitleLayout, EmptyTextAndSpaceOnlyLines) {
  TitleRenderRequest empty = Request(L"");
  empty.boxX = 30;
  empty.boxY = 40;
  const TitleLayoutMetrics e = Measured(empty);
  EXPECT_TRUE(e.lines.empty());
  EXPECT_EQ(e.lastFittingLine, -1);
  EXPECT_FALSE(e.overflows);
  EXPECT_EQ(e.paragraph, (TitleRect{e.textBox.left, e.textBox.top, e.textBox.left, e.textBox.top}));

  TitleRenderRequest spaces = Request(L"ab\n   \ncd");
  spaces.verticalAlign = 0;
  const TitleLayoutMetrics s = Measured(spaces);
  ASSERT_EQ(s.lines.size(), 3u);
  const float middle = (s.textBox.left + s.textBox.right) / 2;
  EXPECT_FLOAT_EQ(s.lines[1].rect.left, middle);
  EXPECT_FLOAT_EQ(s.lines[1].rect.right, middle);
  EXPECT_FLOAT_EQ(s.paragraph.top, s.lines[0].rect.top);
  EXPECT_FLOAT_EQ(s.paragraph.bottom, s.lines[2].rect.bottom);
}

TEST(TitleLayout, RangesAreTrimmedAndBadRangesAreNotFound) {
  TitleRenderRequest r = Request(L"hello world   ");
  r.align = 0;
  r.boxX = 0;
  const TitleLayoutMetrics m = Measured(r, {{6, 14}, {11, 14}, {6, 15}, {5, 3}, {0, 5}});
  ASSERT_EQ(m.ranges.size(), 5u);
  EXPECT_TRUE(m.ranges[0].found);
  EXPECT_NEAR(m.ranges[0].rect.right - m.ranges[0].rect.left, WidthOf(L"world", 40), 0.5f);
  EXPECT_FLOAT_EQ(m.ranges[0].rect.top, m.lines[0].rect.top);
  EXPECT_FALSE(m.ranges[1].found);  // only trailing spaces
  EXPECT_FALSE(m.ranges[2].found);  // past the end
  EXPECT_FALSE(m.ranges[3].found);  // reversed
  EXPECT_EQ(m.ranges[3].rect, TitleRect{});
  EXPECT_TRUE(m.ranges[4].found);
  EXPECT_LE(m.ranges[4].rect.right, m.ranges[0].rect.left);
  EXPECT_EQ(m.ranges[4].firstLine, 0);
  EXPECT_EQ(m.ranges[4].lastLine, 0);
}

TEST(TitleLayout, RightToLeftWordBoxCoversOnlyItsGlyphs) {
  // "ab " then a Hebrew word: the Hebrew box lies to the right of "ab".
  TitleRenderRequest r = Request(L"ab \x05E9\x05DC\x05D5\x05DD");
  r.align = 0;
  const TitleLayoutMetrics m = Measured(r, {{0, 2}, {3, 7}});
  ASSERT_TRUE(m.ranges[0].found);
  ASSERT_TRUE(m.ranges[1].found);
  EXPECT_LE(m.ranges[0].rect.right, m.ranges[1].rect.left + kTolerance);
  EXPECT_NEAR(m.ranges[1].rect.right, m.lines[0].rect.right, kTolerance);
}

TEST(TitleLayout, OverflowAndLastFittingLineFollowVerticalAlignment) {
  struct Case {
    int verticalAlign;
    int lastFitting;
  };
  for (const Case c : {Case{0, 1}, Case{2, 3}}) {
    TitleRenderRequest r = Request(L"1\n2\n3\n4");
    r.boxY = 500;
    r.boxHeight = 100;
    r.verticalAlign = c.verticalAlign;
    const TitleLayoutMetrics m = Measured(r);
    ASSERT_EQ(m.lines.size(), 4u);
    EXPECT_TRUE(m.overflows);
    EXPECT_EQ(m.lastFittingLine, c.lastFitting) << c.verticalAlign;
    if (c.verticalAlign == 2) {
      EXPECT_FLOAT_EQ(m.lines[0].rect.top, 500 + 100 - 4 * 48);
    }
  }
}

TEST(TitleLayout, BackgroundPlatesForTextAndLineFits) {
  TitleRenderRequest r = Request(L"wide line\nab");
  r.paddingLeft = 5;
  r.paddingTop = 6;
  r.paddingRight = 7;
  r.paddingBottom = -8;  // negative padding counts as 0
  const TitleLayoutMetrics m = Measured(r);
  ASSERT_EQ(m.lines.size(), 2u);
  r.backgroundFit = 0;
  EXPECT_TRUE(detail::TitleBackgroundPlates(r, m).empty());
  r.backgroundFit = 1;
  const std::vector<TitleRect> text = detail::TitleBackgroundPlates(r, m);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_FLOAT_EQ(text[0].left, m.paragraph.left - 5);
  EXPECT_FLOAT_EQ(text[0].top, m.paragraph.top - 6);
  EXPECT_FLOAT_EQ(text[0].right, m.paragraph.right + 7);
  EXPECT_FLOAT_EQ(text[0].bottom, m.paragraph.bottom);
  r.backgroundFit = 2;
  const std::vector<TitleRect> lines = detail::TitleBackgroundPlates(r, m);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FLOAT_EQ(lines[0].top, m.lines[0].rect.top - 6);
  EXPECT_FLOAT_EQ(lines[0].bottom, m.lines[0].rect.bottom);
  EXPECT_FLOAT_EQ(lines[1].top, m.lines[1].rect.top);
  EXPECT_FLOAT_EQ(lines[1].left, m.lines[1].rect.left - 5);
  EXPECT_FLOAT_EQ(lines[1].right, m.lines[1].rect.right + 7);
}

TEST(TitleLayout, TrackingWidensLinesByOneStepPerGlyph) {
  TitleRenderRequest r = Request(L"abcd");
  r.align = 0;
  r.tracking = 3;
  const TitleLayoutMetrics m = Measured(r);
  ASSERT_EQ(m.lines.size(), 1u);
  // The step after the last visible glyph counts too, as the line's advance.
  EXPECT_NEAR(m.lines[0].rect.right - m.lines[0].rect.left, WidthOf(L"abcd", 40) + 4 * 3, kTolerance);
}

TEST(TitleLayout, BadRequestsGiveTheirSentences) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    TitleRenderRequest request;
    const char* error;
  };
  std::vector<Case> cases;
  cases.push_back({Request(L"x"), "The title raster request is empty or invalid."});
  cases.back().request.width = 0;
  cases.push_back({Request(L"x"), "The title raster request is empty or invalid."});
  cases.back().request.height = -3;
  cases.push_back({Request(L"x"), "Core Text could not lay out the title text."});
  cases.back().request.boxX = nan;
  cases.push_back({Request(L"x"), "Core Text could not lay out the title text."});
  cases.back().request.fontSize = inf;
  cases.push_back({Request(L"x"), "Core Text could not lay out the title text."});
  cases.back().request.lineHeight = nan;
  for (const Case& c : cases) {
    TitleRasterizer rasterizer;
    EXPECT_FALSE(rasterizer.Measure(c.request, {}).has_value());
    EXPECT_EQ(rasterizer.LastError(), c.error);
  }
  // A tiny font size is clamped, not refused; the error clears on success.
  TitleRasterizer rasterizer;
  TitleRenderRequest bad = Request(L"x");
  bad.width = 0;
  EXPECT_FALSE(rasterizer.Measure(bad, {}).has_value());
  TitleRenderRequest tiny = Request(L"x");
  tiny.fontSize = 0;
  const std::optional<TitleLayoutMetrics> m = rasterizer.Measure(tiny, {});
  ASSERT_TRUE(m.has_value());
  EXPECT_TRUE(rasterizer.LastError().empty());
  EXPECT_NEAR(m->lines[0].rect.bottom - m->lines[0].rect.top, 1.2f, 1e-3f);
}

}  // namespace
}  // namespace rmt::gfx

namespace rmt::gfx {
namespace {

TEST(TitleLayout, JustifiedLinesFillTheBoxExceptEachParagraphsLast) {
  TitleRenderRequest r = Request(L"aaa bbb ccc\nend");
  r.boxX = 10;
  r.boxWidth = WidthOf(L"aaa bbb", 40) + 30;
  r.align = 3;
  const TitleLayoutMetrics m = Measured(r, {{4, 7}});
  ASSERT_EQ(m.lines.size(), 3u);
  EXPECT_NEAR(m.lines[0].rect.left, m.textBox.left, kTolerance);
  EXPECT_NEAR(m.lines[0].rect.right, m.textBox.right, kTolerance);
  // The word after the stretched space ends at the box's right edge.
  ASSERT_TRUE(m.ranges[0].found);
  EXPECT_NEAR(m.ranges[0].rect.right, m.textBox.right, kTolerance);
  EXPECT_NEAR(m.ranges[0].rect.right - m.ranges[0].rect.left, WidthOf(L"bbb", 40), 0.5f);
  // "ccc" ends its paragraph and "end" the text: neither is stretched.
  EXPECT_NEAR(m.lines[1].rect.right - m.lines[1].rect.left, WidthOf(L"ccc", 40), kTolerance);
  EXPECT_NEAR(m.lines[2].rect.left, m.textBox.left, kTolerance);
  EXPECT_NEAR(m.lines[2].rect.right - m.lines[2].rect.left, WidthOf(L"end", 40), kTolerance);
}

}  // namespace
}  // namespace rmt::gfx
