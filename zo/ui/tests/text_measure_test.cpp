#include "zo/ui/text_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/shipped_face.h"
#include "zo/ui/text_engine_layout.h"

namespace zo::ui {
namespace {

// The engine's own reading of the shipped font file: what every measurement
// must agree with.
TextLayout Line(std::string_view face, float size, std::wstring_view text) {
  const Font font = Font::Create(CopyShippedFaceDescriptor(face), size);
  EXPECT_TRUE(font) << face;
  return TextLayout::Create(text, font);
}

class MeasureUiTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SelectTheme("dark"));
    detail::ResetUiTextMeasureCache();
  }
  void TearDown() override { SelectTheme("dark"); }
};

TEST_F(MeasureUiTextTest, OneLineIsTheLineWidthAndUnroundedLineHeight) {
  const TextLayout line = Line("Inter-Regular", 13, L"Export selection");
  const FontMetrics metrics = MetricsOf(Font::Create(CopyShippedFaceDescriptor("Inter-Regular"), 13));
  const Size size = MeasureUiText(L"Export selection", 13, false, 1000000, kUiFontFamily, false, false);
  EXPECT_FLOAT_EQ(size.width, line.Width());
  EXPECT_FLOAT_EQ(size.height, metrics.ascent + metrics.descent + metrics.leading);
  EXPECT_NE(size.height, std::ceil(size.height)) << "the one-line height is not rounded";

  // 100000 is already one line; the width is held to the wrap width.
  const Size capped = MeasureUiText(L"Export selection", 13, false, 100000, kUiFontFamily, false, false);
  EXPECT_EQ(capped, size);
  const Size bold = MeasureUiText(L"Export selection", 13, true, 1000000, kUiFontFamily, false, false);
  EXPECT_FLOAT_EQ(bold.width, Line("Inter-Bold", 13, L"Export selection").Width());
  const Size italic = MeasureUiText(L"Export selection", 13, false, 1000000, kUiFontFamily, false, true);
  EXPECT_FLOAT_EQ(italic.width, Line("Inter-Italic", 13, L"Export selection").Width());
}

TEST_F(MeasureUiTextTest, DefaultSizesFollowTheFamily) {
  const Size ui = MeasureUiText(L"0123", 0, false, 1000000, kUiFontFamily, false, false);
  EXPECT_FLOAT_EQ(ui.width, Line("Inter-Regular", 13, L"0123").Width());
  const Size mono = MeasureUiText(L"0123", -1, false, 1000000, kMonoFontFamily, false, false);
  EXPECT_FLOAT_EQ(mono.width, Line("JetBrainsMono-Regular", 12, L"0123").Width());
  EXPECT_EQ(MeasureUiText(L"", 13, false, 1000000, kUiFontFamily, false, false), Size{});
}

TEST_F(MeasureUiTextTest, WrappedTextRoundsTheHeightUpAndNotTheWidth) {
  const std::wstring text = L"alpha beta gamma";
  const TextLayout first = Line("Inter-Regular", 13, L"alpha beta");
  const TextLayout whole = Line("Inter-Regular", 13, text);
  // Room for "alpha beta" but not for "alpha beta gamma".
  const float width = first.Width() + 2;
  ASSERT_LT(width, Line("Inter-Regular", 13, L"alpha beta gamma").Width());
  const Size size = MeasureUiText(text, 13, false, width, kUiFontFamily, false, false);
  EXPECT_FLOAT_EQ(size.width, first.Width());
  EXPECT_EQ(size.height, std::ceil(2 * whole.Height()));
  EXPECT_NE(size.width, std::round(size.width));

  // A line feed always breaks; a trailing one adds no line.
  const Size two = MeasureUiText(L"alpha\nbeta\n", 13, false, 500, kUiFontFamily, false, false);
  EXPECT_EQ(two.height, std::ceil(2 * whole.Height()));
  EXPECT_FLOAT_EQ(two.width, Line("Inter-Regular", 13, L"alpha").Width());
}

TEST_F(MeasureUiTextTest, WidthsBelowOneShareTheEntryOfOne) {
  const Size zero = MeasureUiText(L"wrap me", 13, false, 0, kUiFontFamily, false, false);
  EXPECT_EQ(detail::UiTextMeasureCacheStatistics().misses, 1u);
  const Size one = MeasureUiText(L"wrap me", 13, false, 1, kUiFontFamily, false, false);
  EXPECT_EQ(zero, one);
  const auto stats = detail::UiTextMeasureCacheStatistics();
  EXPECT_EQ(stats.hits, 1u);
  EXPECT_EQ(stats.entries, 1u);
  // Sizes within a twentieth of a dip share an entry too.
  MeasureUiText(L"wrap me", 13.04f, false, 0, kUiFontFamily, false, false);
  EXPECT_EQ(detail::UiTextMeasureCacheStatistics().hits, 2u);
}

TEST_F(MeasureUiTextTest, TheOldestEntryGoesFirstEvenWhenJustHit) {
  MeasureUiText(L"first", 13, false, 1000000, kUiFontFamily, false, false);
  for (int i = 1; i < 2048; ++i) {
    MeasureUiText(L"n" + std::to_wstring(i), 13, false, 1000000, kUiFontFamily, false, false);
  }
  EXPECT_EQ(detail::UiTextMeasureCacheStatistics().entries, 2048u);
  MeasureUiText(L"first", 13, false, 1000000, kUiFontFamily, false, false);  // a hit: no reordering
  EXPECT_EQ(detail::UiTextMeasureCacheStatistics().hits, 1u);
  MeasureUiText(L"new", 13, false, 1000000, kUiFontFamily, false, false);
  EXPECT_EQ(detail::UiTextMeasureCacheStatistics().entries, 2048u);
  const std::uint64_t misses = detail::UiTextMeasureCacheStatistics().misses;
  MeasureUiText(L"first", 13, false, 1000000, kUiFontFamily, false, false);
  EXPECT_EQ(detail::UiTextMeasureCacheStatistics().misses, misses + 1);
  MeasureUiText(L"n2", 13, false, 1000000, kUiFontFamily, false, false);  // "n1" went for "first"
  EXPECT_EQ(detail::UiTextMeasureCacheStatistics().misses, misses + 1);
}

TEST_F(MeasureUiTextTest, AThemeChangeMakesTheNextMeasurementAMiss) {
  const Size before = MeasureUiText(L"Theme", 13, false, 1000000, kUiFontFamily, false, false);
  MeasureUiText(L"Theme", 13, false, 1000000, kUiFontFamily, false, false);
  EXPECT_EQ(detail::UiTextMeasureCacheStatistics().misses, 1u);
  ASSERT_TRUE(SelectTheme("light"));
  const Size after = MeasureUiText(L"Theme", 13, false, 1000000, kUiFontFamily, false, false);
  EXPECT_EQ(detail::UiTextMeasureCacheStatistics().misses, 2u);
  EXPECT_EQ(after, before);  // same fonts, new entry
}

TEST_F(MeasureUiTextTest, LineHeightIsTheHeightOfMg) {
  const TextLayout mg = Line("Inter-Bold", 15, L"Mg");
  EXPECT_FLOAT_EQ(UiTextLineHeight(15, true, kUiFontFamily, false), mg.Height());
}

// Several UI threads may lay out text at once: the shared cache must hold.
TEST_F(MeasureUiTextTest, ManyThreadsShareTheCache) {
  const float expected = MeasureUiText(L"shared 0", 13, false, 1000000, kUiFontFamily, false, false).width;
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, expected, &wrong] {
      for (int i = 0; i < 300; ++i) {
        const std::wstring text = L"shared " + std::to_wstring(i % 40);
        const float width = MeasureUiText(text, 13, false, 1000000, kUiFontFamily, false, false).width;
        if (i % 40 == 0 && width != expected) ++wrong[t];
        MeasureUiText(L"thread " + std::to_wstring(t * 1000 + i), 13, false, 120, kUiFontFamily, false,
                      false);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
  EXPECT_LE(detail::UiTextMeasureCacheStatistics().entries, 2048u);
}

}  // namespace
}  // namespace zo::ui
