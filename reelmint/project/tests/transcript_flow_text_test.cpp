#include "reelmint/project/transcript_flow_text.h"

#include <gtest/gtest.h>

namespace rmt::project {
namespace {

TranscriptWord W(std::wstring text, long long start, long long end, float confidence = 0.9f) {
  return TranscriptWord{start, end, std::move(text), confidence, false};
}

using Tokens = std::vector<std::wstring>;

TEST(TranscriptFlowTextTest, Tokenising) {
  EXPECT_EQ(TokenizeTranscriptFlowText(L" a\tb\r\nc  "), (Tokens{L"a", L"b", L"c"}));
  EXPECT_TRUE(TokenizeTranscriptFlowText(L" \n ").empty());
  // A phrase hint spelt out exactly stays one token; a hint that only starts
  // the text without a space after it does not match.
  const std::vector<TranscriptWord> hints = {W(L"New York", 0, 10), W(L"is", 10, 20), W(L"big", 20, 30)};
  EXPECT_EQ(TokenizeTranscriptFlowText(L"New York is bigger", hints), (Tokens{L"New York", L"is", L"bigger"}));
  EXPECT_EQ(TokenizeTranscriptFlowText(L"is New York", hints), (Tokens{L"is", L"New", L"York"}));
}

TEST(TranscriptFlowTextTest, KeptWordsKeepTiming) {
  const std::vector<TranscriptWord> old = {W(L"hello", 0, 10), W(L"world.", 10, 20), W(L"\u00E9t\u00E9", 20, 30)};
  const auto out = ApplyTranscriptFlowText(old, L"Hello, world! \u00C9t\u00E9", 2, 0, 30);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (TranscriptWord{0, 10, L"Hello,", 0.9f, false}));
  EXPECT_EQ(out[1], (TranscriptWord{10, 20, L"world!", 0.9f, false}));
  // A non-ASCII case change replaces the word: same slot, interpolated.
  EXPECT_EQ(out[2], (TranscriptWord{20, 30, L"\u00C9t\u00E9", 0.0f, true}));
}

TEST(TranscriptFlowTextTest, InsertedWordsAreSpreadByLength) {
  const std::vector<TranscriptWord> old = {W(L"one", 0, 10), W(L"two", 30, 40)};
  const auto out = ReconcileTranscriptWords(old, {L"one", L"ab", L"abcdef", L"two"}, 2, 0, 40);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1], (TranscriptWord{10, 15, L"ab", 0.0f, true}));
  EXPECT_EQ(out[2], (TranscriptWord{15, 30, L"abcdef", 0.0f, true}));
  EXPECT_EQ(out[3].sourceStart, 30);
  // Appending at the end: a zero-length range, each new word the minimum.
  const auto tail = ReconcileTranscriptWords(old, {L"one", L"two", L"x", L"y"}, 2, 0, 40);
  ASSERT_EQ(tail.size(), 4u);
  EXPECT_EQ(tail[2], (TranscriptWord{40, 42, L"x", 0.0f, true}));
  EXPECT_EQ(tail[3], (TranscriptWord{42, 44, L"y", 0.0f, true}));
  // Without old words the range is shared; the last token ends at its end.
  const auto fresh = ReconcileTranscriptWords({}, {L"ab", L"ab"}, 1, 100, 110);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[0].sourceEnd, 105);
  EXPECT_EQ(fresh[1].sourceEnd, 110);
  EXPECT_TRUE(ApplyTranscriptFlowText(old, L" \t ", 2, 0, 40).empty());
}

TEST(TranscriptFlowTextTest, AlignmentOfTheChangedMiddle) {
  // Keep, drop, keep in the middle: the alignment finds the kept words.
  std::vector<TranscriptWord> old;
  for (int i = 0; i < 6; ++i) old.push_back(W(L"w" + std::to_wstring(i), i * 10, i * 10 + 10));
  const auto out = ReconcileTranscriptWords(old, {L"w0", L"x", L"w2", L"w4", L"w5"}, 2, 0, 60);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[1], (TranscriptWord{10, 20, L"x", 0.0f, true}));
  EXPECT_EQ(out[2], (TranscriptWord{20, 30, L"w2", 0.9f, false}));
  EXPECT_EQ(out[3], (TranscriptWord{40, 50, L"w4", 0.9f, false}));

  // 513 changed words in the middle: no alignment, one replaced block.
  std::vector<TranscriptWord> big = {W(L"start", 0, 1)};
  Tokens tokens = {L"start"};
  for (int i = 0; i < 513; ++i) {
    big.push_back(W(L"o" + std::to_wstring(i), 10 + i, 11 + i));
    tokens.push_back(i == 7 ? L"o7" : L"n" + std::to_wstring(i));
  }
  tokens.push_back(L"extra");
  const auto block = ReconcileTranscriptWords(big, tokens, 0, 0, 1000);
  ASSERT_EQ(block.size(), tokens.size());
  EXPECT_TRUE(block[8].timeInterpolated);  // "o7" was not aligned
  EXPECT_FALSE(block[0].timeInterpolated);
}

TEST(TranscriptFlowTextTest, BreaksAndLookups) {
  Transcript t;
  t.words = {W(L"a", 0, 10), W(L"b", 10, 20), W(L"c", 20, 30)};
  t.breakTicks = {20};
  EXPECT_EQ(InsertTranscriptBreak(t, 0), (std::vector<long long>{20}));
  EXPECT_EQ(InsertTranscriptBreak(t, 1), (std::vector<long long>{10, 20}));
  EXPECT_EQ(InsertTranscriptBreak(t, 2), (std::vector<long long>{20}));
  EXPECT_EQ(InsertTranscriptBreak(t, 9), (std::vector<long long>{20}));
  t.breakTicks = {20, 5, 20};
  EXPECT_EQ(MergeTranscriptCue(t, 2), (std::vector<long long>{5}));
  EXPECT_EQ(MergeTranscriptCue(t, 0), (std::vector<long long>{20, 5, 20}));

  EXPECT_EQ(TranscriptWordIndexFromFlowCaret(L"ab cd ef", 2), 1u);  // after "ab", before the space
  EXPECT_EQ(TranscriptWordIndexFromFlowCaret(L"ab cd ef", 1), 0u);
  EXPECT_EQ(TranscriptWordIndexFromFlowCaret(L"ab cd ef", 99), 2u);
  EXPECT_EQ(TranscriptWordIndexFromFlowCaret(L"  ", 1), 0u);
  EXPECT_EQ(TranscriptWordIndexAtSource({}, 5), 0u);
  EXPECT_EQ(TranscriptWordIndexAtSource(t.words, 10), 1u);
  EXPECT_EQ(TranscriptWordIndexAtSource(t.words, 99), 2u);

  std::vector<TranscriptWord> words = {W(L"a", 5, 2), W(L"b", 3, 1)};
  MakeTranscriptWordsMonotonic(words);
  EXPECT_EQ(words[0].sourceEnd, 5);
  EXPECT_EQ(words[1].sourceStart, 5);
  EXPECT_EQ(words[1].sourceEnd, 5);
}

}  // namespace
}  // namespace rmt::project
