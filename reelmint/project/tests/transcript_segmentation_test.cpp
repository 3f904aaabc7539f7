#include "reelmint/project/transcript_segmentation.h"

#include <climits>

#include <gtest/gtest.h>

namespace rmt::project {
namespace {

constexpr long long S = kTranscriptTicksPerSecond;

// Back-to-back words of `each` ticks starting at 0.
std::vector<TranscriptWord> Timed(const std::vector<std::wstring>& texts, long long each,
                                bool interpolated = false) {
  std::vector<TranscriptWord> words;
  long long t = 0;
  for (const std::wstring& text : texts) {
    words.push_back(TranscriptWord{t, t + each, text, 1, interpolated});
    t += each;
  }
  return words;
}

std::vector<std::wstring> Repeat(const std::wstring& text, size_t count) {
  return std::vector<std::wstring>(count, text);
}

std::vector<std::pair<uint64_t, uint64_t>> Ranges(const std::vector<TranscriptCueView>& cues) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  for (const auto& cue : cues) out.emplace_back(cue.firstWord, cue.endWord);
  return out;
}

using R = std::vector<std::pair<uint64_t, uint64_t>>;
const TranscriptRules kRules = DefaultTranscriptRules();

TEST(TranscriptSegmentationTest, EmptyAndSingleWord) {
  EXPECT_TRUE(SegmentExpandedWords({}, {5}, kRules).empty());
  const auto cues = SegmentExpandedWords({TranscriptWord{10, 5, std::wstring(300, L'x'), 1, false}}, {}, kRules);
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].start, 10);
  EXPECT_EQ(cues[0].end, 10 + S);  // lengthened to the minimum duration
}

TEST(TranscriptSegmentationTest, BreakTicks) {
  const auto words = Timed({L"aa", L"bb", L"cc"}, S);
  EXPECT_EQ(Ranges(SegmentExpandedWords(words, {2 * S}, kRules)), (R{{0, 2}, {2, 3}}));
  EXPECT_EQ(Ranges(SegmentExpandedWords(words, {S + S / 2}, kRules)), (R{{0, 2}, {2, 3}}));
  EXPECT_EQ(Ranges(SegmentExpandedWords(words, {2 * S, 2 * S, S}, kRules)), (R{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(Ranges(SegmentExpandedWords(words, {0, -S, 2 * S + 1, LLONG_MAX}, kRules)), (R{{0, 3}}));
}

TEST(TranscriptSegmentationTest, KeptImportedCues) {
  // Interpolated words far too fast and too long for the rules come back as
  // the cues their break ticks mark.
  const auto words = Timed(Repeat(L"abcd", 30), S / 10, true);
  EXPECT_EQ(Ranges(SegmentExpandedWords(words, {0, words[25].sourceStart}, kRules)), (R{{0, 25}, {25, 30}}));
  // Without a tick at the first word the rules apply.
  EXPECT_GT(SegmentExpandedWords(words, {words[25].sourceStart}, kRules).size(), 2u);
  // Once a cue has been grown, later interpolated runs are grown too.
  auto mixed = words;
  for (size_t k = 0; k < 5; ++k) mixed[k].timeInterpolated = false;
  const auto cues = SegmentExpandedWords(mixed, {0, mixed[5].sourceStart}, kRules);
  EXPECT_EQ(cues[0].endWord, 5u);
  EXPECT_GT(cues.size(), 2u);
}

TEST(TranscriptSegmentationTest, PausesEndCues) {
  const long long pause = 152409600000LL;
  for (const auto& [gap, interpolated, count] :
       std::vector<std::tuple<long long, bool, size_t>>{{pause, false, 2}, {pause - 1, false, 1}, {pause, true, 1}}) {
    std::vector<TranscriptWord> words = {TranscriptWord{0, S / 5, L"one", 1, false},
                                         TranscriptWord{S / 5 + gap, S / 5 + gap + S, L"two", 1, interpolated}};
    EXPECT_EQ(SegmentExpandedWords(words, {}, kRules).size(), count) << gap;
  }
}

TEST(TranscriptSegmentationTest, ClauseBreakNeedsHalfFullCue) {
  // A comma after 42 characters ends the overflowing cue; after 41 it is
  // passed over and the cue runs to the fallback end.
  for (const auto& [first, end] : std::vector<std::pair<std::wstring, uint64_t>>{{L"abcdefg", 8}, {L"abcdef", 16}}) {
    std::vector<std::wstring> texts = {first};
    for (int k = 0; k < 6; ++k) texts.push_back(L"abcd");
    texts.push_back(L"abc,");
    for (int k = 0; k < 29; ++k) texts.push_back(L"abcd");
    const auto cues = SegmentExpandedWords(Timed(texts, S * 35 / 100), {}, kRules);
    EXPECT_EQ(cues[0].endWord, end) << first.size();
  }
}

TEST(TranscriptSegmentationTest, BalanceSearch) {
  // 8 four-letter words fill a line; the 17th would open a third line.
  EXPECT_EQ(Ranges(SegmentExpandedWords(Timed(Repeat(L"abcd", 20), 3 * S / 10), {}, kRules)),
            (R{{0, 10}, {10, 20}}));
  // Equal scores: the later split wins.
  EXPECT_EQ(Ranges(SegmentExpandedWords(Timed(Repeat(L"abcd", 21), 3 * S / 10), {}, kRules)),
            (R{{0, 11}, {11, 21}}));
  // An article before the even split moves it.
  auto texts = Repeat(L"abcd", 20);
  texts[9] = L"THE";
  EXPECT_EQ(SegmentExpandedWords(Timed(texts, 3 * S / 10), {}, kRules)[0].endWord, 11u);
  // The rest does not fit two lines: the cue ends at the fallback end.
  EXPECT_EQ(SegmentExpandedWords(Timed(Repeat(L"abcd", 40), 3 * S / 10), {}, kRules)[0].endWord, 16u);
  // A sentence end before the overflow wins.
  texts = Repeat(L"abcd", 20);
  texts[3] = L"abc.";
  EXPECT_EQ(SegmentExpandedWords(Timed(texts, 3 * S / 10), {}, kRules)[0].endWord, 4u);
}

TEST(TranscriptSegmentationTest, ArticleNeverEndsACue) {
  auto texts = Repeat(L"abcd", 40);
  texts[15] = L"the";
  const auto cues = SegmentExpandedWords(Timed(texts, 3 * S / 10), {}, kRules);
  for (const auto& cue : cues) {
    if (cue.endWord < 40) {
      EXPECT_NE(texts[cue.endWord - 1], L"the");
    }
  }
}

TEST(TranscriptSegmentationTest, ShortCueIsLengthened) {
  std::vector<TranscriptWord> words = {TranscriptWord{0, 2 * S / 5, L"hi", 1, false},
                                       TranscriptWord{S / 2, 7 * S / 2, L"there", 1, false}};
  const auto cues = SegmentExpandedWords(words, {S / 2}, kRules);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].end, S);
  EXPECT_EQ(cues[1].start, S);
  EXPECT_EQ(cues[1].end, 7 * S / 2);
}

TEST(TranscriptSegmentationTest, ExtremeInputsDoNotOverflow) {
  std::vector<TranscriptWord> words = {TranscriptWord{LLONG_MIN, LLONG_MAX, L"a", 1, false},
                                       TranscriptWord{LLONG_MIN, LLONG_MIN, L"b", 1, false},
                                       TranscriptWord{LLONG_MAX, LLONG_MAX, L"c", 1, false}};
  TranscriptRules wild;
  wild.charsPerLine = INT32_MAX;
  wild.maxLines = INT32_MAX;
  wild.minDuration = LLONG_MAX;
  wild.maxDuration = LLONG_MIN;
  const auto cues = SegmentExpandedWords(words, {LLONG_MIN, LLONG_MAX}, wild);
  ASSERT_FALSE(cues.empty());
  EXPECT_EQ(cues.back().endWord, 3u);
}

TEST(TranscriptSegmentationTest, DocumentExpandsPhrases) {
  Transcript transcript;
  transcript.words = {TranscriptWord{0, 10, L"one two", 1, false}};
  const TranscriptSegmentation seg = SegmentTranscriptDocument(transcript);
  ASSERT_EQ(seg.words.size(), 2u);
  EXPECT_EQ(Ranges(seg.cues), (R{{0, 2}}));
  EXPECT_EQ(SegmentTranscript(transcript), seg.cues);
}

TEST(TranscriptSegmentationTest, VisibleCues) {
  const std::vector<TranscriptCueView> cues = {{0, 1, 0, 10}, {1, 2, 10, 20}, {2, 3, 20, 30}};
  using P = std::pair<uint64_t, uint64_t>;
  EXPECT_EQ(VisibleCues(cues, 10, 20), (P{1, 2}));
  EXPECT_EQ(VisibleCues(cues, 5, 10), (P{0, 1}));
  EXPECT_EQ(VisibleCues(cues, 0, 30), (P{0, 3}));
  EXPECT_EQ(VisibleCues(cues, 30, 40), (P{3, 3}));
  EXPECT_EQ(VisibleCues(cues, 20, 10), (P{0, 0}));
  EXPECT_EQ(VisibleCues({}, 0, 10), (P{0, 0}));
}

}  // namespace
}  // namespace rmt::project
