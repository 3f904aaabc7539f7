#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zo/core/active_theme.h"
#include "zo/core/ui_text.h"
#include "zo/ui/renderer.h"
#include "zo/ui/shipped_face.h"
#include "zo/ui/text_engine_layout.h"

namespace zo::ui {
namespace {

TextLayout Line(std::string_view face, float size, std::wstring_view text) {
  const Font font = Font::Create(CopyShippedFaceDescriptor(face), size);
  EXPECT_TRUE(font) << face;
  return TextLayout::Create(text, font);
}

class RendererTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SelectTheme("dark")); }
  void TearDown() override { SelectTheme("dark"); }
  Renderer renderer;
};

TEST_F(RendererTextTest, MeasuresWithTheEngineAndCachesPerStyle) {
  const Size size =
      renderer.MeasureText(L"Export", 13, false, 1000000, kUiFontFamily, false, TextKind::Verbatim);
  const TextLayout line = Line("Inter-Regular", 13, L"Export");
  EXPECT_FLOAT_EQ(size.width, line.Width());
  EXPECT_FLOAT_EQ(size.height, line.Height());
  EXPECT_EQ(renderer.CachedTextMeasureCount(), 1u);
  EXPECT_EQ(renderer.TextMeasureCacheHits(), 0u);

  EXPECT_EQ(renderer.MeasureText(L"Export", 13, false, 1000000, kUiFontFamily, false, TextKind::Verbatim),
            size);
  EXPECT_EQ(renderer.TextMeasureCacheHits(), 1u);
  // Each style part of the key is its own entry; the short form is the UI
  // family, upright, as given.
  renderer.MeasureText(L"Export", 13, true, 1000000, kUiFontFamily, false, TextKind::Verbatim);
  renderer.MeasureText(L"Export", 13, false, 1000000, kUiFontFamily, true, TextKind::Verbatim);
  renderer.MeasureText(L"Export", 13, false, 1000000, kMonoFontFamily, false, TextKind::Verbatim);
  renderer.MeasureText(L"Export", 13, false, 50, kUiFontFamily, false, TextKind::Verbatim);
  EXPECT_EQ(renderer.CachedTextMeasureCount(), 5u);
  EXPECT_EQ(renderer.MeasureText(L"Export", 13, false, 1000000), size);
  EXPECT_EQ(renderer.TextMeasureCacheHits(), 2u);

  // A NaN width measures one line and stays findable.
  const float nan = std::nanf("");
  EXPECT_EQ(renderer.MeasureText(L"Export", 13, false, nan, kUiFontFamily, false, TextKind::Verbatim), size);
  EXPECT_EQ(renderer.CachedTextMeasureCount(), 5u);
  // Empty text counts nothing.
  EXPECT_EQ(renderer.MeasureText(L"", 13, false, 1000000, kUiFontFamily, false, TextKind::Verbatim), Size{});
  const Renderer::TextCounters& counters = renderer.TextCounterValues();
  EXPECT_EQ(counters.measures, 8u);
  EXPECT_EQ(counters.measureHits, 3u);
}

TEST_F(RendererTextTest, ThemeChangeAndDpiChangeRetireEntries) {
  renderer.MeasureText(L"Open", 13, false, 1000000, kUiFontFamily, false, TextKind::Verbatim);
  ASSERT_TRUE(SelectTheme("light"));
  renderer.MeasureText(L"Open", 13, false, 1000000, kUiFontFamily, false, TextKind::Verbatim);
  EXPECT_EQ(renderer.TextMeasureCacheHits(), 0u);
  EXPECT_EQ(renderer.CachedTextMeasureCount(), 2u);
  std::wstring out;
  EXPECT_TRUE(renderer.TrimLocalizedText(L"Open the document", 30, 13, false, kUiFontFamily, false, out));
  EXPECT_EQ(renderer.CachedTextTrimCount(), 1u);
  renderer.SetDpi(144);
  EXPECT_EQ(renderer.CachedTextMeasureCount(), 0u);
  EXPECT_EQ(renderer.CachedTextTrimCount(), 0u);
}

TEST_F(RendererTextTest, InterfaceTextIsMeasuredAsTranslatedWhileTheSwitchIsOn) {
  SetUiTextRewrite([](std::wstring& text) {
    if (text == L"Open") text = L"Open a much longer text";
  });
  const float shown =
      renderer.MeasureText(L"Open", 13, false, 1e6f, kUiFontFamily, false, TextKind::Interface).width;
  const float asIs =
      renderer.MeasureText(L"Open", 13, false, 1e6f, kUiFontFamily, false, TextKind::Verbatim).width;
  renderer.translateText = false;
  const float off =
      renderer.MeasureText(L"Open", 13, false, 1e6f, kUiFontFamily, false, TextKind::Interface).width;
  SetUiTextRewrite(nullptr);
  EXPECT_FLOAT_EQ(shown, Line("Inter-Regular", 13, L"Open a much longer text").Width());
  EXPECT_FLOAT_EQ(asIs, Line("Inter-Regular", 13, L"Open").Width());
  EXPECT_FLOAT_EQ(off, asIs);
}

TEST_F(RendererTextTest, MonospacedMetricsComeFromTheMonospacedFace) {
  const TextLayout digits = Line("JetBrainsMono-Regular", 12, L"0123456789");
  EXPECT_FLOAT_EQ(renderer.MonoAdvance(12), digits.Width() / 10);
  EXPECT_FLOAT_EQ(renderer.MonoAdvance(0), digits.Width() / 10);  // the theme's monospaced size
  EXPECT_FLOAT_EQ(renderer.MonoLineHeight(12), Line("JetBrainsMono-Regular", 12, L"Mg").Height());
  EXPECT_EQ(renderer.CachedTextMeasureCount(), 0u);  // not cached
}

TEST_F(RendererTextTest, CaretClustersInCharacterIndices) {
  const std::wstring text{L'a', static_cast<wchar_t>(0x1D11E), L'b'};  // G clef above U+FFFF
  const std::vector<Renderer::TextCluster> clusters =
      renderer.MeasureTextClusters(text, 13, false, kUiFontFamily, false);
  ASSERT_EQ(clusters.size(), 3u);
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(clusters[i].begin, i);
    EXPECT_EQ(clusters[i].end, i + 1);
  }
  EXPECT_FLOAT_EQ(clusters[0].leadingX, 0);
  EXPECT_FLOAT_EQ(clusters[0].trailingX, clusters[1].leadingX);

  // A combining mark stays in its base's cluster; right-to-left clusters
  // lead on their right edge.
  const auto marked = renderer.MeasureTextClusters(L"e\u0301x", 13, false, kUiFontFamily, false);
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_EQ(marked[0].end, 2u);
  const auto hebrew = renderer.MeasureTextClusters(L"\u05D0\u05D1", 13, false, kUiFontFamily, false);
  ASSERT_EQ(hebrew.size(), 2u);
  EXPECT_GT(hebrew[0].leadingX, hebrew[0].trailingX);
  EXPECT_GT(hebrew[0].leadingX, hebrew[1].leadingX);
  EXPECT_TRUE(renderer.MeasureTextClusters(L"", 13, false, kUiFontFamily, false).empty());
}

TEST_F(RendererTextTest, TextFitAuditRecordsTextsThatOverflowTheirBox) {
  const float export13 = Line("Inter-Regular", 13, L"Export").Width();
  renderer.NoteTextFit(L"Export", Rect{0, 0, 5, 20}, 13, false, kUiFontFamily, false, TextKind::Verbatim);
  EXPECT_TRUE(renderer.TextOverflows().empty()) << "off by default";

  renderer.SetTextFitDiagnostics(true);
  renderer.NoteTextFit(L"Export", Rect{0, 0, 20, 20}, 13, false, kUiFontFamily, false, TextKind::Verbatim);
  // Within half a dip of the box: fits.
  renderer.NoteTextFit(L"Export", Rect{0, 0, export13 - 0.5f, 20}, 13, false, kUiFontFamily, false,
                       TextKind::Verbatim);
  renderer.NoteTextFit(L"Export", Rect{0, 0, 0, 20}, 13, false, kUiFontFamily, false, TextKind::Verbatim);
  const std::vector<std::wstring> found = renderer.TakeTextOverflows();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], L"Export needs " + std::to_wstring(static_cast<int>(export13 + 0.5f)) + L" dip in 20");
  EXPECT_TRUE(renderer.TextOverflows().empty());

  // A region limits the audit to boxes centred inside it (left and top
  // edges in, right and bottom out).
  renderer.SetTextFitRegion(Rect{100, 100, 50, 50});
  renderer.NoteTextFit(L"Export", Rect{0, 0, 10, 10}, 13, false, kUiFontFamily, false, TextKind::Verbatim);
  renderer.NoteTextFit(L"Export", Rect{145, 95, 10, 10}, 13, false, kUiFontFamily, false, TextKind::Verbatim);
  renderer.NoteTextFit(L"Export", Rect{95, 95, 10, 10}, 13, false, kUiFontFamily, false, TextKind::Verbatim);
  EXPECT_EQ(renderer.TakeTextOverflows().size(), 1u);
}

}  // namespace
}  // namespace zo::ui
