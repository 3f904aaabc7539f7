#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/shipped_face.h"
#include "zo/ui/text_breaks.h"
#include "zo/ui/text_engine_layout.h"
#include "zo/ui/text_measure.h"
#include "zo/ui/text_paragraph.h"
#include "zo/ui/text_wrap.h"

namespace zo::ui {
namespace {

Font Inter(float size = 13) { return Font::Create(CopyShippedFaceDescriptor("Inter-Regular"), size); }
float Width(std::wstring_view text) { return TextLayout::Create(text, Inter()).Width(); }

using Lines = std::vector<std::wstring>;

Lines Wrap(std::wstring_view text, float width) {
  return WrapUiText(text, width, 13, false, kUiFontFamily, false);
}

class TextWrapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SelectTheme("dark")); }
};

TEST_F(TextWrapTest, WordsFillLinesGreedily) {
  EXPECT_EQ(Wrap(L"", 100), Lines{});
  EXPECT_EQ(Wrap(L"no width at all", 0), Lines{L"no width at all"});
  EXPECT_EQ(Wrap(L"  a  b", 1000), Lines{L"a b"});
  EXPECT_EQ(Wrap(L"   ", 1000), Lines{L""});
  EXPECT_EQ(Wrap(L"one\n\ntwo", 1000), (Lines{L"one", L"", L"two"}));

  const float room = Width(L"alpha beta");
  EXPECT_EQ(Wrap(L"alpha beta gamma", room), (Lines{L"alpha beta", L"gamma"}));
  EXPECT_EQ(Wrap(L"alpha beta\tgamma  ", room - 0.01f), (Lines{L"alpha", L"beta", L"gamma"}));
}

TEST_F(TextWrapTest, BreaksAfterSlashesAndDashesInsideAWord) {
  // Room for either part but not for both.
  auto room = [](std::wstring_view a, std::wstring_view b) { return std::max(Width(a), Width(b)) + 1; };
  EXPECT_EQ(Wrap(L"input/output", room(L"input/", L"output")), (Lines{L"input/", L"output"}));
  EXPECT_EQ(Wrap(L"well\u2014known", room(L"well\u2014", L"known")), (Lines{L"well\u2014", L"known"}));
  // A hyphen before a space is the end of its word like any character.
  EXPECT_EQ(Wrap(L"pre- post", room(L"pre-", L"post")), (Lines{L"pre-", L"post"}));
  EXPECT_EQ(Wrap(L"pre- post", 1000), Lines{L"pre- post"});
}

TEST_F(TextWrapTest, SplitsAnOverlongWordBetweenGraphemeClusters) {
  EXPECT_EQ(Wrap(L"abcdef", Width(L"abc") + 0.5f), (Lines{L"abc", L"def"}));
  EXPECT_EQ(Wrap(L"W", 1), Lines{L"W"});  // a character wider than the width stands alone

  // Accented letters (decomposed) and an emoji sequence never come apart.
  const std::wstring accented = L"e\u0301e\u0301e\u0301e\u0301";
  const Lines parts = Wrap(accented, Width(L"e\u0301") + 0.5f);
  ASSERT_EQ(parts.size(), 4u);
  for (const std::wstring& part : parts) EXPECT_EQ(part, L"e\u0301");
  const std::wstring family{0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467};
  const Lines split = Wrap(L"ab" + family + L"cd", 1);
  EXPECT_EQ(split, (Lines{L"a", L"b", family, L"c", L"d"}));
  // A dash that carries a mark is no break point.
  EXPECT_EQ(Wrap(L"ab-\u0301cd", 1000), Lines{L"ab-\u0301cd"});
}

TEST_F(TextWrapTest, ParagraphLinesBreakAtLineBreakOpportunities) {
  const std::wstring text = L"The quick brown fox jumps over the lazy dog";
  const float width = Width(L"The quick brown") + 1;
  const WrappedParagraph paragraph = WrapParagraph(text, Inter(), width);
  std::vector<std::wstring> lines;
  for (const WrappedLine& line : paragraph.lines) {
    lines.emplace_back(line.layout.Text().begin(), line.layout.Text().end());
    EXPECT_LE(line.layout.Width(), width);
  }
  EXPECT_EQ(lines, (Lines{L"The quick brown", L"fox jumps over", L"the lazy dog"}));
  EXPECT_FLOAT_EQ(paragraph.width, Width(L"The quick brown"));
  EXPECT_FLOAT_EQ(paragraph.lines[1].top, paragraph.lines[0].Height());
  EXPECT_FLOAT_EQ(paragraph.height, 3 * TextLayout::Create(text, Inter()).Height());
  EXPECT_EQ(paragraph.lines[0].end, 16u);  // the hanging space belongs to the first line

  // Measured through the cache: same lines.
  const Size measured = MeasureUiText(text, 13, false, width, kUiFontFamily, false, false);
  EXPECT_FLOAT_EQ(measured.width, paragraph.width);
  EXPECT_EQ(measured.height, std::ceil(paragraph.height));
}

TEST_F(TextWrapTest, ParagraphBreaksHardAndCutsOverlongWordsByCluster) {
  const WrappedParagraph hard = WrapParagraph(L"a\n\nb\n", Inter(), 1000);
  ASSERT_EQ(hard.lines.size(), 3u);
  EXPECT_TRUE(hard.lines[1].layout.Text().empty());

  const std::wstring word = L"x\u0308x\u0308x\u0308";
  const WrappedParagraph cut = WrapParagraph(word, Inter(), 1);
  ASSERT_EQ(cut.lines.size(), 3u);
  for (const WrappedLine& line : cut.lines) EXPECT_EQ(line.end - line.begin, 2u);

  // Ideographs break between characters without spaces (UAX #14).
  const WrappedParagraph cjk = WrapParagraph(L"\u65E5\u672C\u8A9E\u6587", Inter(), 30);
  EXPECT_GE(cjk.lines.size(), 2u);
  EXPECT_TRUE(WrapParagraph(L"", Inter(), 100).lines.empty());
}

TEST_F(TextWrapTest, GraphemeAndLineBoundariesFromIcu) {
  const std::vector<bool> clusters = GraphemeBoundaries(std::wstring_view(L"e\u0301a"));
  EXPECT_EQ(clusters, (std::vector<bool>{true, false, true, true}));
  const std::vector<LineBreakOpportunity> breaks = LineBreakOpportunities(U"ab cd\nef");
  ASSERT_EQ(breaks.size(), 3u);
  EXPECT_EQ(breaks[0].position, 3u);
  EXPECT_FALSE(breaks[0].hard);
  EXPECT_EQ(breaks[1].position, 6u);
  EXPECT_TRUE(breaks[1].hard);
  EXPECT_EQ(breaks[2].position, 8u);
}

}  // namespace
}  // namespace zo::ui
