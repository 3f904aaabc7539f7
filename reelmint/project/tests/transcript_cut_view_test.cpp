#include "reelmint/project/transcript_cut_view.h"

#include <gtest/gtest.h>

#include "reelmint/project/clip.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transcript_reading.h"
#include "zo/audio/feature_track.h"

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

// Loud (byte 255) everywhere but from 0.9 s to 3.1 s, where the level (byte 50,
// about -72 dB) stays far below the 0 dB reference.
class Envelopes : public TranscriptCutEnvelopes {
 public:
  Envelopes() {
    track_.sampleRate = 48000;
    track_.channelCount = 2;
    track_.rmsReference = 1.0f;
    const size_t rows = 8 * 48000 / zo::audio::kFeatureRowFrames;
    for (size_t row = 0; row < rows; ++row) {
      const double seconds = static_cast<double>(row) * track_.SecondsPerRow();
      const uint8_t level = seconds >= 0.9 && seconds < 3.1 ? 50 : 255;
      track_.rms.push_back(row % 2 == 0 ? level : 0);  // the louder channel counts
      track_.rms.push_back(row % 2 == 0 ? 0 : level);
    }
    // The other row arrays only need to be there for the track to be valid.
    track_.bands.assign(rows * 2 * zo::audio::kFeatureBands, 0);
    track_.peaks.assign(rows, 0);
    track_.onsets.assign(rows, 0);
    track_.wave.assign(rows * 2 * zo::audio::kFeatureWaveSegments, 0);
  }
  const zo::audio::FeatureTrack* For(uint64_t mediaId, int32_t) const override {
    return mediaId == 7 ? &track_ : nullptr;
  }

 private:
  zo::audio::FeatureTrack track_;
};

TEST(TranscriptCutViewTest, GapsAreQuietWhereTheAudioStaysBelowTheReference) {
  Fixture f;
  f.AddTranscript({TranscriptWord{0, S, L"hello", 1, false}, TranscriptWord{3 * S, 4 * S, L"world", 1, true}}, {3 * S});
  const Envelopes envelopes;
  const TranscriptCutView view = BuildTranscriptCutView(f.sequence, {}, &envelopes);
  ASSERT_EQ(view.lines.size(), 5u);
  EXPECT_TRUE(view.lines[1].quiet);   // 1 s to 3 s
  EXPECT_FALSE(view.lines[3].quiet);  // 4 s to 5 s is loud
  EXPECT_EQ(view.quietTicks, 2 * S);

  // Without a track for the media, or with an invalid one, nothing is quiet.
  f.sequence.FindTrack(2)->FindClip(11)->sourceId = 8;
  EXPECT_EQ(BuildTranscriptCutView(f.sequence, {}, &envelopes).quietTicks, 0);

  zo::audio::FeatureTrack broken;
  broken.sampleRate = 0;
  broken.channelCount = 3;
  EXPECT_FALSE(broken.Valid());
  EXPECT_EQ(broken.SecondsPerRow(), 0.0);
  EXPECT_FLOAT_EQ(zo::audio::DecibelsFromBandLevel(0.5f, -90, 0), -45);
  EXPECT_FLOAT_EQ(zo::audio::DecibelsFromBandLevel(2.0f, -90, 0), 0);
  EXPECT_FLOAT_EQ(zo::audio::DecibelsFromBandLevel(0.5f, 0, -90), 0);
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
