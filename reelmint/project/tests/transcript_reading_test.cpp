#include "reelmint/project/transcript_reading.h"

#include <climits>

#include <gtest/gtest.h>

#include "reelmint/project/clip.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"

namespace rmt::project {
namespace {

constexpr long long S = kTranscriptTicksPerSecond;

TranscriptWord Word(std::wstring text, long long start, long long end, bool interpolated = false) {
  TranscriptWord w;
  w.text = std::move(text);
  w.sourceStart = start;
  w.sourceEnd = end;
  w.timeInterpolated = interpolated;
  return w;
}

TEST(TranscriptRulesTest, ScriptAdaptation) {
  EXPECT_EQ(RulesForWords({}), DefaultTranscriptRules());
  EXPECT_EQ(RulesForWords({Word(L"", 0, 1)}), DefaultTranscriptRules());
  const TranscriptRules latin = RulesForWords({Word(L"hello", 0, 1)});
  EXPECT_EQ(latin.charsPerLine, 42);
  EXPECT_EQ(latin.charsPerSecond, 20.0);
  EXPECT_EQ(latin.minDuration, S);
  EXPECT_EQ(latin.maxDuration, 7 * S);
  EXPECT_EQ(latin.minGap, S / 10);
  // Exactly half CJK counts as CJK: two kana and two Latin letters.
  const TranscriptRules cjk = RulesForWords({Word(L"\u3042\u30A2", 0, 1), Word(L"ab", 1, 2)});
  EXPECT_EQ(cjk.charsPerLine, 16);
  EXPECT_EQ(cjk.charsPerSecond, 8.0);
  EXPECT_EQ(cjk.maxLines, 2);
  EXPECT_EQ(RulesForWords({Word(L"\uAC00", 0, 1), Word(L"abc", 1, 2)}).charsPerLine, 42);
}

TEST(TranscriptRulesTest, OutsideRulesAreHeldInRange) {
  TranscriptRules wild;
  wild.charsPerLine = INT32_MAX;
  wild.maxLines = -5;
  wild.minDuration = LLONG_MIN;
  wild.maxDuration = LLONG_MAX;
  wild.minGap = LLONG_MAX;
  wild.charsPerSecond = std::numeric_limits<double>::quiet_NaN();
  const TranscriptRules r = ClampTranscriptRules(wild);
  EXPECT_EQ(r.charsPerLine, 1000);
  EXPECT_EQ(r.maxLines, 1);
  EXPECT_EQ(r.minDuration, 0);
  EXPECT_EQ(r.maxDuration, 600 * S);
  EXPECT_EQ(r.minGap, 60 * S);
  EXPECT_EQ(r.charsPerSecond, 20.0);
  EXPECT_EQ(ClampTranscriptRules(DefaultTranscriptRules()), DefaultTranscriptRules());
}

TEST(TranscriptRulesTest, PhraseExpansion) {
  TranscriptWord phrase = Word(L"abc defg", 0, 10);
  phrase.confidence = 0.5f;
  auto out = ExpandPhraseWords({phrase});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (TranscriptWord{0, 4, L"abc", 0.5f, true}));
  EXPECT_EQ(out[1], (TranscriptWord{4, 10, L"defg", 0.5f, true}));

  out = ExpandPhraseWords({Word(L"a b", 5, 6)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].sourceStart, 5);
  EXPECT_EQ(out[0].sourceEnd, 6);
  EXPECT_EQ(out[1].sourceStart, 6);
  EXPECT_EQ(out[1].sourceEnd, 6);

  TranscriptWord single = Word(L"\t word \r\n", 3, 7);
  single.confidence = 0.25f;
  out = ExpandPhraseWords({single, Word(L"  ", 8, 9)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (TranscriptWord{3, 7, L"word", 0.25f, false}));
  EXPECT_EQ(out[1].text, L"  ");

  // A phrase ending before it starts leaves pieces that never run backward,
  // and extreme times do not overflow.
  out = ExpandPhraseWords({Word(L"x y z", LLONG_MAX - 1, LLONG_MIN)});
  ASSERT_EQ(out.size(), 3u);
  for (const auto& w : out) EXPECT_GE(w.sourceEnd, w.sourceStart);
}

TEST(TranscriptRulesTest, CueTextAndSpeed) {
  const std::vector<TranscriptWord> words = {Word(L"", 0, 1), Word(L"one", 1, 2), Word(L"", 2, 3),
                                             Word(L"two", 3, 4)};
  EXPECT_EQ(CueText(words, {0, 9, 0, 4}), L"one  two");
  EXPECT_EQ(CueText(words, {2, 2, 0, 4}), L"");
  EXPECT_EQ(CueText(words, {3, 1, 0, 4}), L"");

  const TranscriptRules rules = DefaultTranscriptRules();
  const std::vector<TranscriptWord> forty = {Word(std::wstring(40, L'x'), 0, 2 * S)};
  const std::vector<TranscriptWord> fortyOne = {Word(std::wstring(41, L'x'), 0, 2 * S)};
  EXPECT_FALSE(CueTooFast(forty, {0, 1, 0, 2 * S}, rules));
  EXPECT_TRUE(CueTooFast(fortyOne, {0, 1, 0, 2 * S}, rules));
  EXPECT_TRUE(CueTooFast(forty, {0, 1, 5, 5}, rules));
  EXPECT_FALSE(CueTooFast(forty, {1, 1, 5, 5}, rules));
  EXPECT_FALSE(CueTooFast(forty, {0, 1, LLONG_MIN, LLONG_MAX}, rules));

  Transcript transcript;
  transcript.words = {Word(L"hi there", 0, 10)};
  EXPECT_EQ(CueText(transcript, {1, 2, 0, 10}), L"there");
}

Clip TranscriptClip(uint64_t id, long long start, std::vector<TranscriptWord> words, bool enabled = true) {
  Clip clip;
  clip.id = id;
  clip.kind = ClipKind::Transcript;
  clip.timelineStart = start;
  clip.timelineDuration = S;
  clip.enabled = enabled;
  clip.transcript.words = std::move(words);
  return clip;
}

TEST(TranscriptRulesTest, CaptionRowAndResolvedRules) {
  Sequence sequence;
  sequence.AddVideoTrack(1, L"V1");
  sequence.AddTranscriptTrack(2, L"T1");
  sequence.AddTranscriptTrack(3, L"T2");
  EXPECT_EQ(CaptionRowFor(sequence)->Id(), 2u);
  EXPECT_EQ(CaptionSourceTrack(sequence), nullptr);  // captions off

  sequence.EnsureUnique().captions.enabled = true;
  sequence.EnsureUnique().captions.sourceTrack = 1;  // a video track: first enabled transcript track
  EXPECT_EQ(CaptionSourceTrack(sequence)->Id(), 2u);
  sequence.EnsureUnique().captions.sourceTrack = 3;
  EXPECT_EQ(CaptionRowFor(sequence)->Id(), 3u);
  sequence.FindTrack(3)->EnsureUnique().enabled = false;
  EXPECT_EQ(CaptionRowFor(sequence), nullptr);

  EXPECT_EQ(ResolveTranscriptRules(sequence), DefaultTranscriptRules());
  sequence.EnsureUnique().captions.sourceTrack = 0;
  Track* row = sequence.FindTrack(2);
  ASSERT_TRUE(row->Insert(TranscriptClip(10, 0, {Word(L"\u65E5\u672C", 0, 1)}, false)));
  ASSERT_TRUE(row->Insert(TranscriptClip(11, 2 * S, {})));
  ASSERT_TRUE(row->Insert(TranscriptClip(12, 4 * S, {Word(L"\u65E5\u672C", 0, 1)})));
  EXPECT_EQ(ResolveTranscriptRules(sequence).charsPerLine, 16);

  TranscriptRules own = DefaultTranscriptRules();
  own.charsPerLine = 30;
  sequence.EnsureUnique().readingRules = own;
  Transcript cjk;
  cjk.words = {Word(L"\u65E5\u672C", 0, 1)};
  EXPECT_EQ(ResolveTranscriptRules(sequence, cjk), own);
  EXPECT_EQ(ResolveTranscriptRules(sequence), own);
  own.charsPerLine = -3;
  sequence.EnsureUnique().readingRules = own;
  EXPECT_EQ(ResolveTranscriptRules(sequence, cjk).charsPerLine, 1);
}

}  // namespace
}  // namespace rmt::project
