#include "reelmint/project/transcript_cut_view.h"

#include <gtest/gtest.h>

#include "reelmint/project/clip.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transcript_reading.h"

namespace rmt::project {
namespace {

constexpr long long S = kTranscriptTicksPerSecond;

Clip MakeClip(uint64_t id, ClipKind kind, uint64_t source, long long start, long long duration) {
  Clip clip;
  clip.id = id;
  clip.kind = kind;
  clip.sourceId = source;
  clip.sourceIn = 0;
  clip.sourceOut = duration;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  return clip;
}

struct Fixture {
  Sequence sequence;
  Fixture() {
    sequence.AddVideoTrack(1, L"V1");
    sequence.AddAudioTrack(2, L"A1");
    sequence.AddTranscriptTrack(3, L"T1");
    EXPECT_TRUE(sequence.FindTrack(1)->Insert(MakeClip(10, ClipKind::Video, 7, 0, 8 * S)));
    EXPECT_TRUE(sequence.FindTrack(2)->Insert(MakeClip(11, ClipKind::Audio, 7, 0, 8 * S)));
  }
  void AddTranscript(std::vector<TranscriptWord> words, std::vector<long long> breaks = {}) {
    Clip clip = MakeClip(12, ClipKind::Transcript, 0, 0, 5 * S);
    clip.transcript.words = std::move(words);
    clip.transcript.breakTicks = std::move(breaks);
    EXPECT_TRUE(sequence.FindTrack(3)->Insert(clip));
  }
};

using K = TranscriptLineKind;

TEST(TranscriptCutViewTest, LinesOfASequence) {
  Fixture f;
  f.AddTranscript({TranscriptWord{0, S, L"hello", 1, false}, TranscriptWord{3 * S, 4 * S, L"world", 1, true}}, {3 * S});
  const TranscriptCutView view = BuildTranscriptCutView(f.sequence, {}, nullptr);
  EXPECT_TRUE(view.pureTranscriptCut);
  EXPECT_EQ(view.clipsNotShown, 0u);
  EXPECT_EQ(view.duration, 8 * S);
  ASSERT_EQ(view.lines.size(), 5u);
  const std::vector<std::tuple<K, long long, long long>> expected = {
      {K::Speech, 0, S}, {K::Gap, S, 3 * S}, {K::Speech, 3 * S, 4 * S}, {K::Gap, 4 * S, 5 * S},
      {K::Unrecognized, 5 * S, 8 * S}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(view.lines[i].kind, std::get<0>(expected[i])) << i;
    EXPECT_EQ(view.lines[i].start, std::get<1>(expected[i])) << i;
    EXPECT_EQ(view.lines[i].end, std::get<2>(expected[i])) << i;
    EXPECT_EQ(view.lines[i].audioClipId, 11u);
  }
  EXPECT_EQ(view.lines[0].text, L"hello");
  EXPECT_EQ(view.lines[0].transcriptClipId, 12u);
  EXPECT_FALSE(view.lines[0].approximateTiming);
  EXPECT_TRUE(view.lines[2].approximateTiming);
  EXPECT_EQ(view.lines[2].firstWord, 1u);
  EXPECT_EQ(view.speechLines, 2u);
  EXPECT_EQ(view.gapLines, 2u);
  EXPECT_EQ(view.unrecognizedLines, 1u);
  EXPECT_EQ(view.quietTicks, 0);

  EXPECT_EQ(TranscriptCutLineAt(view, S), 1u);
  EXPECT_EQ(TranscriptCutLineAt(view, 8 * S), 5u);
  EXPECT_EQ(TranscriptCutLineAt(view, -1), 5u);
  const uint64_t chosen[] = {1, 0, 1, 99};
  EXPECT_EQ(TranscriptCutRangesFor(view, chosen), (std::vector<std::pair<long long, long long>>{{0, 3 * S}}));
  EXPECT_STREQ(TranscriptLineKindName(static_cast<K>(9)), L"speech");
  EXPECT_STREQ(TranscriptLineKindName(K::Unrecognized), L"unrecognized");
}

TEST(TranscriptCutViewTest, WithoutWordsOnlyUnrecognized) {
  Fixture f;
  f.AddTranscript({});
  const TranscriptCutView view = BuildTranscriptCutView(f.sequence, {}, nullptr);
  ASSERT_EQ(view.lines.size(), 1u);
  EXPECT_EQ(view.lines[0].kind, K::Unrecognized);
  EXPECT_EQ(view.lines[0].end, 8 * S);
}

TEST(TranscriptCutViewTest, MinimumGapAndClipsNotShown) {
  Fixture f;
  TranscriptCutSettings settings;
  settings.minimumGapSeconds = 8.0;
  EXPECT_EQ(BuildTranscriptCutView(f.sequence, settings, nullptr).lines.size(), 1u);
  settings.minimumGapSeconds = 8.0 + 1.0 / S;
  EXPECT_TRUE(BuildTranscriptCutView(f.sequence, settings, nullptr).lines.empty());

  f.sequence.AddVideoTrack(4, L"V2");
  ASSERT_TRUE(f.sequence.FindTrack(4)->Insert(MakeClip(20, ClipKind::Title, 0, 0, S)));
  ASSERT_TRUE(f.sequence.FindTrack(4)->Insert(MakeClip(21, ClipKind::Video, 7, S, S)));
  const TranscriptCutView view = BuildTranscriptCutView(f.sequence, {}, nullptr);
  EXPECT_FALSE(view.pureTranscriptCut);
  EXPECT_EQ(view.clipsNotShown, 2u);
}

}  // namespace
}  // namespace rmt::project
