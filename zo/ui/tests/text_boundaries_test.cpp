// Character and word boundaries in wide text, and type-ahead search.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zo/ui/text_boundaries.h"
#include "zo/ui/type_ahead.h"

namespace zo::ui {
namespace {

struct Case {
  const wchar_t* text;
  std::size_t position;
  std::size_t expected;
};

TEST(TextBoundariesTest, WordStartBefore) {
  for (const Case c : {Case{L"foo bar", 7, 4}, Case{L"foo bar", 4, 0}, Case{L"a, b", 3, 1},
                       Case{L"x\ny", 2, 2}, Case{L"   ", 3, 0}, Case{L"foo", 99, 0}, Case{L"x\n", 2, 2},
                       Case{L"", 0, 0}, Case{L"snake_case9", 11, 0}, Case{L"über straße", 11, 5}}) {
    EXPECT_EQ(WordStartBefore(c.text, c.position), c.expected) << "'" << c.text << "' at " << c.position;
  }
}

TEST(TextBoundariesTest, WordEndAfter) {
  for (const Case c : {Case{L"foo  bar", 0, 5}, Case{L"a...b", 1, 2}, Case{L"a...b", 2, 3},
                       Case{L"a...b", 3, 4}, Case{L"foo", 0, 3}, Case{L"foo", 50, 3}, Case{L"a\nb", 1, 1},
                       Case{L"a\t b", 1, 3}, Case{L"日本 語", 0, 3}}) {
    EXPECT_EQ(WordEndAfter(c.text, c.position), c.expected) << "'" << c.text << "' at " << c.position;
  }
}

TEST(TextBoundariesTest, CharacterBoundariesKeepSurrogatePairsWhole) {
  const std::wstring pair{wchar_t(0xD83D), wchar_t(0xDE00)};
  EXPECT_EQ(PreviousCharacterBoundary(pair, 2), 0u);
  EXPECT_EQ(NextCharacterBoundary(pair, 0), 2u);
  const std::wstring loneLow{L'a', wchar_t(0xDE00), L'b'};
  EXPECT_EQ(NextCharacterBoundary(loneLow, 1), 2u);
  EXPECT_EQ(PreviousCharacterBoundary(loneLow, 2), 1u);
  const std::wstring loneHigh{wchar_t(0xD83D), L'x'};
  EXPECT_EQ(NextCharacterBoundary(loneHigh, 0), 1u);
  EXPECT_EQ(PreviousCharacterBoundary(L"ab", 1), 0u);
  EXPECT_EQ(PreviousCharacterBoundary(L"ab", 9), 1u);
  EXPECT_EQ(NextCharacterBoundary(L"ab", 1), 2u);
  EXPECT_EQ(NextCharacterBoundary(L"ab", 7), 2u);
  EXPECT_EQ(PreviousCharacterBoundary(L"", 0), 0u);
}

TEST(TextBoundariesTest, WordRangeAtSelectsWordsOrRunsOfOtherCharacters) {
  using Range = std::pair<std::size_t, std::size_t>;
  struct RangeCase {
    const wchar_t* text;
    std::size_t position;
    Range expected;
  };
  for (const RangeCase& c :
       {RangeCase{L"hello world", 5, {0, 5}}, RangeCase{L"hello world", 11, {6, 11}},
        RangeCase{L"hello world", 2, {0, 5}}, RangeCase{L"a  b", 1, {0, 1}}, RangeCase{L"a  b", 2, {1, 3}},
        RangeCase{L"", 0, {0, 0}}, RangeCase{L"x -- y", 3, {1, 5}}, RangeCase{L"a.\n.b", 3, {3, 4}},
        RangeCase{L"...", 40, {0, 3}}}) {
    EXPECT_EQ(WordRangeAt(c.text, c.position), c.expected) << "'" << c.text << "' at " << c.position;
  }
}

TEST(TextBoundariesTest, WordCharactersAreLettersDigitsAndUnderscore) {
  for (wchar_t c : {L'a', L'Z', L'0', L'_', L'é', L'ß', L'日', L'٣'})
    EXPECT_TRUE(IsWordCharacter(c)) << int(c);
  for (wchar_t c : {L' ', L'\t', L'\n', L'.', L'-', L'€', L'→', wchar_t(0xD800), wchar_t(0x110000)}) {
    EXPECT_FALSE(IsWordCharacter(c)) << int(c);
  }
}

class TypeAheadTest : public ::testing::Test {
 protected:
  // The owner selects each returned index, as a list would.
  int Type(wchar_t c, std::int64_t at) {
    const int index = search.AcceptAt(at, c, current, static_cast<int>(items.size()),
                                      [this](int i) { return items[static_cast<std::size_t>(i)]; });
    if (index >= 0) current = index;
    return index;
  }
  std::vector<std::wstring> items{L"Alpha", L"Beta", L"bravo", L"Bronze"};
  TypeAheadSearch search;
  int current = -1;
};

TEST_F(TypeAheadTest, RepeatedLetterCyclesThroughItsItems) {
  EXPECT_EQ(Type(L'b', 10000), 1);
  EXPECT_EQ(Type(L'b', 10100), 2);
  EXPECT_EQ(Type(L'b', 10200), 3);
  EXPECT_EQ(Type(L'b', 10300), 1);  // wraps past the end
}

TEST_F(TypeAheadTest, MixedPrefixMatchesFromTheTopAndUnmatchedKeysAreDropped) {
  EXPECT_EQ(Type(L'b', 10000), 1);
  EXPECT_EQ(Type(L'R', 10500), 2);
  EXPECT_EQ(search.prefix, L"bR");
  EXPECT_EQ(Type(L'z', 10600), -1);
  EXPECT_EQ(search.prefix, L"bR");
  EXPECT_EQ(search.lastKeyMs, 10600);
  EXPECT_EQ(Type(L'o', 11500), 3);  // exactly 900 ms continues: "bro"
}

TEST_F(TypeAheadTest, PauseRestartsAndEmptySourcesChangeNothing) {
  EXPECT_EQ(Type(L'b', 10000), 1);
  EXPECT_EQ(Type(L'a', 10901), 0);  // more than 900 ms: "a" alone
  EXPECT_EQ(search.prefix, L"a");
  EXPECT_EQ(search.AcceptAt(20000, L'b', 0, 0, [](int) { return std::wstring(L"b"); }), -1);
  EXPECT_EQ(search.AcceptAt(20000, L'b', 0, 3, nullptr), -1);
  EXPECT_EQ(search.prefix, L"a");
  EXPECT_EQ(search.lastKeyMs, 10901);
  search.Reset();
  EXPECT_TRUE(search.prefix.empty());
  EXPECT_EQ(search.lastKeyMs, 0);
}

}  // namespace
}  // namespace zo::ui
