#include "reelmint/project/caption_lines.h"

#include <gtest/gtest.h>

namespace rmt::project {
namespace {

TranscriptRules Cpl(int32_t cpl) {
  TranscriptRules rules = DefaultTranscriptRules();
  rules.charsPerLine = cpl;
  return rules;
}

using Lines = std::vector<std::wstring>;

TEST(CaptionLinesTest, ParagraphsAndSpaces) {
  EXPECT_TRUE(CaptionLines(L"", Cpl(42)).empty());
  EXPECT_TRUE(CaptionLines(L" \t\n \n", Cpl(42)).empty());
  EXPECT_EQ(CaptionLines(L"one  \ttwo\r\n\r\nthree", Cpl(42)), (Lines{L"one two", L"three"}));
  EXPECT_EQ(CaptionLines(L"one two\nthree", Cpl(42)), CaptionLines(L"one two\r\nthree", Cpl(42)));
  EXPECT_EQ(CaptionLines(L"extraordinarily", Cpl(5)), (Lines{L"extraordinarily"}));
  EXPECT_EQ(CaptionLines(L"abc de", Cpl(6)), (Lines{L"abc de"}));
  EXPECT_EQ(CaptionLines(L"a b c", Cpl(0)), (Lines{L"a", L"b", L"c"}));
  EXPECT_EQ(CaptionLineText(L"aaaa bbbb\ncc", Cpl(4)), L"aaaa\nbbbb\ncc");
  EXPECT_EQ(CaptionLineText(L"  ", Cpl(4)), L"");
}

TEST(CaptionLinesTest, BalancedBreaks) {
  // First fit would give 41 + 18 characters; the balanced layout evens them.
  const std::wstring text = L"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll";
  ASSERT_EQ(text.size(), 59u);
  const Lines lines = CaptionLines(text, Cpl(42));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], L"aaaa bbbb cccc dddd eeee ffff");
  EXPECT_EQ(lines[1], L"gggg hhhh iiii jjjj kkkk llll");
  // Of two equal layouts the shorter first line wins.
  EXPECT_EQ(CaptionLines(L"aa bb cc", Cpl(5)), (Lines{L"aa", L"bb cc"}));
  // A clause mark pulls the break; an article pushes it away.
  EXPECT_EQ(CaptionLines(L"aaaa bbbb, cccc dddd eeee", Cpl(20)), (Lines{L"aaaa bbbb,", L"cccc dddd eeee"}));
  EXPECT_EQ(CaptionLines(L"aaaa bbbb cccc the dddd eeee ffff", Cpl(20)),
            (Lines{L"aaaa bbbb cccc", L"the dddd eeee ffff"}));
  // 257 words fall back to first fit.
  std::wstring many;
  for (int i = 0; i < 257; ++i) many += i == 0 ? L"ab" : L" ab";
  const Lines first = CaptionLines(many, Cpl(40));
  std::vector<std::wstring> words(257, L"ab");
  std::vector<std::wstring_view> views(words.begin(), words.end());
  EXPECT_EQ(first, FirstFitLines(views, 40));
  EXPECT_EQ(first.front().size(), 38u);
}

TEST(CaptionLinesTest, WordClasses) {
  struct Case {
    const wchar_t* word;
    double cost;
  } cases[] = {{L"The", 9},   {L"AN", 9},       {L"a.", -9},  {L"end.\u201D", -9}, {L"why?)", -9},
               {L"so,", -4},  {L"\u3001", -4},  {L"(", 0},     {L"\"'", 0},        {L"", 0},
               {L"word", 0},  {L"\u3002", -9},  {L"x;", -4}};
  for (const Case& c : cases) EXPECT_EQ(BreakCostAfter(c.word), c.cost) << std::wstring(c.word).size();
  EXPECT_FALSE(IsArticleText(L"the,"));
  EXPECT_FALSE(IsArticleText(L"\u00C0"));
  for (wchar_t c : std::wstring(L"!\"'(),-.:;<>?[]`{}\u00A1\u00AB\u00BB\u00BF\u2010\u2013\u2014\u2018\u2019"
                                L"\u201C\u201D\u2026\u3001\u3002\uFF01\uFF0C\uFF1A\uFF1B\uFF1F")) {
    EXPECT_TRUE(IsWordEdgePunctuation(c)) << static_cast<int>(c);
  }
  for (wchar_t c : std::wstring(L"a/_#@*&\u2011\u00B7")) EXPECT_FALSE(IsWordEdgePunctuation(c));
  std::vector<std::wstring_view> words = {L"a", L"bb", L"c"};
  EXPECT_EQ(JoinWords(words, 0, 3), L"a bb c");
  EXPECT_EQ(JoinWords(words, 2, 1), L"");
}

}  // namespace
}  // namespace rmt::project
