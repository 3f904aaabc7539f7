#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "zo/core/active_theme.h"
#include "zo/core/ui_text.h"
#include "zo/ui/display_list.h"
#include "zo/ui/packed_color.h"
#include "zo/ui/renderer.h"
#include "zo/ui/shipped_face.h"
#include "zo/ui/tests/render_probe.h"
#include "zo/ui/text_engine_layout.h"

namespace zo::ui {
namespace {

using testing::PixelAt;
using testing::RenderFrame;

const Color kInk{1, 1, 1, 1};

TextLayout Line(std::wstring_view text, float size = 13) {
  return TextLayout::Create(text, Font::Create(CopyShippedFaceDescriptor("Inter-Regular"), size));
}

// The smallest rectangle of pixels with any ink; empty when there is none.
struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
  int maxAlpha = 0;
  bool Empty() const { return right < 0; }
};

InkBox InkOf(const FrameCapture& capture) {
  InkBox box;
  for (std::uint32_t y = 0; y < capture.height; ++y) {
    for (std::uint32_t x = 0; x < capture.width; ++x) {
      const int a = PixelAt(capture, x, y).a;
      if (a == 0) continue;
      box.left = std::min(box.left, static_cast<int>(x));
      box.right = std::max(box.right, static_cast<int>(x));
      box.top = std::min(box.top, static_cast<int>(y));
      box.bottom = std::max(box.bottom, static_cast<int>(y));
      box.maxAlpha = std::max(box.maxAlpha, a);
    }
  }
  return box;
}

InkBox DrawAndMeasure(const Rect& box, TextAlignment h, ParagraphAlignment v,
                      std::wstring_view text = L"Hello", bool trim = false) {
  return InkOf(RenderFrame(240, 120, [&](Renderer& r) {
    r.DrawText(text, box, kInk, 13, false, h, v, trim, kUiFontFamily, false, TextKind::Verbatim);
  }));
}

class TextDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SelectTheme("dark")); }
};

TEST_F(TextDrawTest, InkLiesInTheLineBoxOfTheMeasuredLayout) {
  const TextLayout line = Line(L"Hello");
  const Rect box{20, 10, 200, 40};
  const InkBox ink = DrawAndMeasure(box, TextAlignment::Leading, ParagraphAlignment::Top);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.maxAlpha, 200);
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, static_cast<int>(std::ceil(20 + line.Width())));
  EXPECT_GT(ink.right - ink.left, line.Width() * 0.8f);
  const float baseline = 10 + line.Ascent();
  EXPECT_GE(ink.top, static_cast<int>(std::floor(10.0f)));
  // "Hello" has no descender: the ink ends on the baseline.
  EXPECT_NEAR(ink.bottom + 1, baseline, 1.0f);
  // Cap height of Inter is about 0.73 em.
  EXPECT_NEAR(ink.bottom + 1 - ink.top, 13 * 0.73f, 1.5f);
}

TEST_F(TextDrawTest, AlignmentMovesTheInk) {
  const TextLayout line = Line(L"Hello");
  const Rect box{20, 10, 200, 60};
  const InkBox left = DrawAndMeasure(box, TextAlignment::Leading, ParagraphAlignment::Top);
  const InkBox centre = DrawAndMeasure(box, TextAlignment::Center, ParagraphAlignment::Center);
  const InkBox right = DrawAndMeasure(box, TextAlignment::Trailing, ParagraphAlignment::Bottom);
  const InkBox odd = DrawAndMeasure(box, static_cast<TextAlignment>(7), static_cast<ParagraphAlignment>(-1));
  const float free = box.width - line.Width();
  EXPECT_NEAR(centre.left - left.left, free / 2, 1.0f);
  EXPECT_NEAR(right.left - left.left, free, 1.0f);
  const float vertical = box.height - line.Ascent() - line.Descent();
  EXPECT_NEAR(centre.top - left.top, vertical / 2, 1.0f);
  EXPECT_NEAR(right.top - left.top, vertical, 1.0f);
  EXPECT_EQ(odd.left, left.left);  // unknown alignments draw as left and top
  EXPECT_EQ(odd.top, left.top);
}

TEST_F(TextDrawTest, ClipsAtTheSidesOnlyAndTrimsWithTheEllipsis) {
  const Rect narrow{30, 20, 40, 6};  // shorter than the line: still not cut at top or bottom
  const InkBox clipped =
      DrawAndMeasure(narrow, TextAlignment::Center, ParagraphAlignment::Top, L"A long label that overflows");
  ASSERT_FALSE(clipped.Empty());
  EXPECT_GE(clipped.left, 30);
  EXPECT_LE(clipped.right, 69);
  EXPECT_GT(clipped.bottom, 26);

  const InkBox trimmed = DrawAndMeasure(Rect{30, 20, 60, 20}, TextAlignment::Leading, ParagraphAlignment::Top,
                                        L"A long label that overflows", true);
  Renderer measuring;
  std::wstring shown;
  ASSERT_TRUE(measuring.TrimLocalizedText(L"A long label that overflows", 60, 13, false, kUiFontFamily, false,
                                          shown));
  const float shownWidth = Line(shown).Width();
  EXPECT_LE(shownWidth, 60.5f);
  EXPECT_LE(trimmed.right, static_cast<int>(std::ceil(30 + shownWidth)));
  EXPECT_GE(trimmed.right, static_cast<int>(30 + shownWidth) - 3);  // the ellipsis ends the ink
}

TEST_F(TextDrawTest, OpacityAndColourReachThePixels) {
  const FrameCapture capture = RenderFrame(120, 40, [](Renderer& r) {
    r.PushOpacity(0.5f);
    r.DrawText(L"Ink", Rect{5, 5, 100, 30}, Color{1, 0, 0, 1}, 20, true, TextAlignment::Leading,
               ParagraphAlignment::Top, false);
    r.PopOpacity();
  });
  const InkBox ink = InkOf(capture);
  EXPECT_NEAR(ink.maxAlpha, 128, 2);
  for (std::uint32_t y = 0; y < capture.height; ++y) {
    for (std::uint32_t x = 0; x < capture.width; ++x) {
      const testing::Bgra p = PixelAt(capture, x, y);
      EXPECT_EQ(p.g, 0);
      EXPECT_EQ(p.r, p.a);  // premultiplied pure red
    }
  }
}

TEST_F(TextDrawTest, ParagraphsWrapIntoLinesOnTheBitmap) {
  const TextLayout one = Line(L"Mg");
  const float lineHeight = one.Height();
  // Two lines of text, then a third that lies wholly below the box.
  const Rect box{10, 10, Line(L"HHHH").Width() + 1, 2 * lineHeight + 1};
  Renderer* seen = nullptr;
  const FrameCapture capture = RenderFrame(200, 120, [&](Renderer& r) {
    seen = &r;
    r.DrawText(L"HHHH HHHH\nHHHH HHHH", box, kInk, 13, false, TextAlignment::Leading,
               ParagraphAlignment::Bottom, false);
    EXPECT_EQ(r.TextCounterValues().paragraphs, 1u);
  });
  const InkBox ink = InkOf(capture);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(ink.bottom, static_cast<int>(box.y + box.height));
  // Ink in the first two line bands (vertical alignment is ignored).
  int bands = 0;
  for (int band = 0; band < 4; ++band) {
    const int y = static_cast<int>(box.y + band * lineHeight + one.Ascent() - 3);
    if (y >= 0 && y < 120 && testing::CoveredInRow(capture, static_cast<std::uint32_t>(y)) > 0) ++bands;
  }
  EXPECT_EQ(bands, 2);
}

TEST_F(TextDrawTest, SuppressedTextStillFillsTheLineCache) {
  Renderer renderer;
  ASSERT_TRUE(renderer.InitializeOffscreen(80, 30, 96));
  renderer.paintSuppression = kSuppressText;
  ASSERT_TRUE(renderer.BeginDraw());
  renderer.Clear(Color{0, 0, 0, 0});
  renderer.DrawText(L"Hidden", Rect{0, 0, 80, 30}, kInk, 13, false, TextAlignment::Leading,
                    ParagraphAlignment::Top, false);
  FrameCapture capture;
  ASSERT_TRUE(renderer.EndDraw(nullptr, &capture));
  EXPECT_TRUE(InkOf(capture).Empty());
  EXPECT_EQ(renderer.CachedTextLayoutCount(), 1u);
  renderer.SetDpi(144);
  EXPECT_EQ(renderer.CachedTextLayoutCount(), 0u);
}

// --- The display-list path ----------------------------------------------------

class RecordedTextTest : public TextDrawTest {
 protected:
  void SetUp() override {
    TextDrawTest::SetUp();
    renderer.SetRecordingListForTesting(&list);
  }
  std::wstring TextOf(std::size_t command) const {
    return std::wstring(list.TextOf(list.textRuns[list.commands[command].data]));
  }
  render::DisplayList list;
  Renderer renderer;
};

TEST_F(RecordedTextTest, SingleLinesRecordOneRunWithStyleFlags) {
  renderer.DrawText(L"Title", Rect{1, 2, 300, 20}, kInk, 0, true, TextAlignment::Trailing,
                    ParagraphAlignment::Center, false, kUiFontFamily, true, TextKind::Verbatim);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].kind, static_cast<std::uint8_t>(render::CommandKind::TextRun));
  const render::TextRunRef& run = list.textRuns[0];
  EXPECT_EQ(TextOf(0), L"Title");
  EXPECT_EQ(run.fontSize, 13.0f);  // the theme size stands in for 0
  EXPECT_EQ(run.runFlags, render::kTextRunBold | render::kTextRunItalic |
                              (2 << render::kTextRunHorizontalShift) | (1 << render::kTextRunVerticalShift));
  EXPECT_EQ(renderer.TextCounterValues().textDraws, 1u);
  EXPECT_EQ(renderer.TextCounterValues().textCharacters, 5u);

  renderer.DrawText(L"A label too long for its box", Rect{0, 0, 60, 20}, kInk, 13, false,
                    TextAlignment::Leading, ParagraphAlignment::Top, true, kUiFontFamily, false,
                    TextKind::Verbatim);
  std::wstring expected;
  ASSERT_TRUE(renderer.TrimLocalizedText(L"A label too long for its box", 60, 13, false, kUiFontFamily, false,
                                         expected));
  EXPECT_EQ(TextOf(1), expected);
  EXPECT_EQ(TextOf(1).substr(TextOf(1).size() - 3), L"...");

  // Nothing for empty text or an empty box.
  renderer.DrawText(L"", Rect{0, 0, 60, 20}, kInk, 13, false, TextAlignment::Leading, ParagraphAlignment::Top,
                    false);
  renderer.DrawText(L"x", Rect{0, 0, 0, 20}, kInk, 13, false, TextAlignment::Leading, ParagraphAlignment::Top,
                    false);
  EXPECT_EQ(list.commands.size(), 2u);
}

TEST_F(RecordedTextTest, InterfaceTextIsTranslatedAndAudited) {
  SetUiTextRewrite([](std::wstring& text) {
    if (text == L"Export") text = L"Exporter";
  });
  renderer.SetTextFitDiagnostics(true);
  renderer.DrawText(L"Export", Rect{0, 0, 20, 20}, kInk, 13, false, TextAlignment::Leading,
                    ParagraphAlignment::Top, false, kUiFontFamily, false, TextKind::Interface);
  renderer.translateText = false;
  renderer.DrawText(L"Export", Rect{0, 0, 200, 20}, kInk, 13, false, TextAlignment::Leading,
                    ParagraphAlignment::Top, false, kUiFontFamily, false, TextKind::Interface);
  // Paragraphs are not audited.
  renderer.DrawText(L"Export\nnow", Rect{0, 0, 5, 40}, kInk, 13, false, TextAlignment::Leading,
                    ParagraphAlignment::Top, false, kUiFontFamily, false, TextKind::Interface);
  SetUiTextRewrite(nullptr);
  ASSERT_GE(list.commands.size(), 2u);
  EXPECT_EQ(TextOf(0), L"Exporter");
  EXPECT_EQ(TextOf(1), L"Export");
  const std::vector<std::wstring> overflows = renderer.TakeTextOverflows();
  ASSERT_EQ(overflows.size(), 1u);
  EXPECT_EQ(overflows[0], L"Exporter needs " +
                              std::to_wstring(static_cast<int>(Line(L"Exporter").Width() + 0.5f)) +
                              L" dip in 20");
}

TEST_F(RecordedTextTest, LineFeedsMakeAParagraphOfRecordedLines) {
  const float lineHeight = Line(L"Mg").Height();
  renderer.DrawText(L"first\nsecond", Rect{5, 5, 200, 100}, kInk, 13, true, TextAlignment::Center,
                    ParagraphAlignment::Bottom, true);
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_EQ(TextOf(0), L"first");
  EXPECT_EQ(TextOf(1), L"second");
  EXPECT_FLOAT_EQ(list.commands[1].rect[1], 5 + lineHeight);
  EXPECT_EQ(list.textRuns[1].runFlags, render::kTextRunBold | (1 << render::kTextRunHorizontalShift));
  EXPECT_EQ(renderer.TextCounterValues().paragraphs, 1u);
  EXPECT_EQ(renderer.TextCounterValues().textDraws, 0u);
}

TEST_F(RecordedTextTest, ParagraphFramesGrowByLessThanALineOnly) {
  const float lineHeight = Line(L"Mg").Height();
  const float width = Line(L"word").Width() + 1;
  // Three lines in a box a little short of three: the frame grows, all kept.
  renderer.DrawParagraph(L"word word word", Rect{0, 0, width, 3 * lineHeight - 4}, kInk, 13, false,
                         TextAlignment::Leading, kUiFontFamily, TextKind::Verbatim);
  EXPECT_EQ(list.commands.size(), 3u);
  // In a box of one line and a bit: cut at the box, the lines below dropped.
  list.Clear();
  list.ResetState();
  renderer.DrawParagraph(L"word word word", Rect{0, 0, width, lineHeight + 2}, kInk, 13, false,
                         TextAlignment::Leading, kUiFontFamily, TextKind::Verbatim);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(TextOf(0), L"word");
}

TEST_F(RecordedTextTest, NumericTextDrawsEachCharacterInItsOwnBox) {
  renderer.DrawNumericText(L"12:30", Rect{10, 0, 200, 20}, kInk, 13, false, TextAlignment::Trailing,
                           ParagraphAlignment::Center, kUiFontFamily, false);
  ASSERT_EQ(list.commands.size(), 5u);
  float total = 0;
  for (wchar_t c : std::wstring(L"12:30")) total += Line(std::wstring(1, c)).Width();
  float x = 210 - total;
  for (std::size_t i = 0; i < 5; ++i) {
    const float w = Line(std::wstring(1, L"12:30"[i])).Width();
    EXPECT_NEAR(list.commands[i].rect[0], x, 1e-3);
    EXPECT_NEAR(list.commands[i].rect[2], w + 1, 1e-3);
    x += w;
  }
  list.Clear();
  list.ResetState();
  renderer.DrawNumericText(L"12h30", Rect{10, 0, 200, 20}, kInk, 13, false, TextAlignment::Leading,
                           ParagraphAlignment::Center, kUiFontFamily, false);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(TextOf(0), L"12h30");
}

}  // namespace
}  // namespace zo::ui
