#include "reelmint/project/transcript_splits.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "reelmint/project/edit_helpers.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

using testing::kSecond;
using testing::MakeClip;

constexpr zo::Rational k25{25, 1};
constexpr long long kFrame = kSecond / 25;

TranscriptWord Word(long long start, const wchar_t* text) { return {start, start + kSecond / 4, text, 1, false}; }

// The halves of a clip cut at source tick `cut`; reversed swaps their
// source ranges as a backwards clip's split does.
struct Halves {
  Clip left;
  Clip right;
};

Halves Cut(const Transcript& transcript, long long cut, bool reversed) {
  Halves h{MakeClip(1, ClipKind::Transcript, 0, 0, 4 * kSecond), MakeClip(2, ClipKind::Transcript, 0, 0, kSecond)};
  h.left.transcript = transcript;
  h.left.transcript.locale = L"en-US";
  h.right.transcript.locale = L"fr-FR";
  h.left.sourceIn = reversed ? cut : 0;
  h.right.sourceIn = reversed ? 0 : cut;
  PartitionTranscriptAcrossSplit(h.left, h.right);
  return h;
}

TEST(TranscriptSplitsTest, PartitionDealsWordsBreaksAndStyles) {
  Transcript t;
  t.words = {Word(0, L"a"), Word(kSecond, L"b"), Word(2 * kSecond, L"c"), Word(3 * kSecond, L"d")};
  t.breakTicks = {kSecond, 2 * kSecond, 3 * kSecond};
  TranscriptCueStyleOverride early;
  early.sourceStart = 0;
  early.preset = 1;
  TranscriptCueStyleOverride atCut = early;
  atCut.sourceStart = 2 * kSecond;
  t.cueStyleOverrides = {early, atCut};

  const Halves normal = Cut(t, 2 * kSecond, false);
  ASSERT_EQ(normal.left.transcript.words.size(), 2u);
  ASSERT_EQ(normal.right.transcript.words.size(), 2u);
  EXPECT_EQ(normal.right.transcript.words[0].text, L"c");  // a word at the split goes right
  EXPECT_EQ(normal.left.transcript.breakTicks, (std::vector<long long>{kSecond}));
  EXPECT_EQ(normal.right.transcript.breakTicks, (std::vector<long long>{3 * kSecond}));
  ASSERT_EQ(normal.left.transcript.cueStyleOverrides.size(), 1u);
  ASSERT_EQ(normal.right.transcript.cueStyleOverrides.size(), 1u);
  EXPECT_EQ(normal.right.transcript.cueStyleOverrides[0].sourceStart, 2 * kSecond);
  EXPECT_EQ(normal.left.transcript.locale, L"en-US");  // each half keeps its own settings
  EXPECT_EQ(normal.right.transcript.locale, L"fr-FR");

  const Halves reversed = Cut(t, 2 * kSecond, true);
  ASSERT_EQ(reversed.left.transcript.words.size(), 2u);
  EXPECT_EQ(reversed.left.transcript.words[0].text, L"c");  // the split word goes left when backwards
  EXPECT_EQ(reversed.right.transcript.words[0].text, L"a");
  EXPECT_EQ(reversed.left.transcript.breakTicks, (std::vector<long long>{3 * kSecond}));
  EXPECT_EQ(reversed.right.transcript.breakTicks, (std::vector<long long>{kSecond}));
  EXPECT_EQ(reversed.left.transcript.cueStyleOverrides[0].sourceStart, 2 * kSecond);

  // Only transcript clips are touched.
  Clip video = MakeClip(3, ClipKind::Video, 0, 0, kSecond);
  Clip other = MakeClip(4, ClipKind::Transcript, 0, 0, kSecond);
  video.transcript = t;
  other.sourceIn = kSecond;
  PartitionTranscriptAcrossSplit(video, other);
  EXPECT_EQ(video.transcript, t);
  EXPECT_TRUE(other.transcript.words.empty());
}

TEST(TranscriptSplitsTest, TitleSpans) {
  struct Case {
    TimelineSpan span;
    zo::Rational rate;
    TimelineSpan expected;
  };
  const long long lastStart = zo::FrameToTicks(zo::TicksToFrame(LLONG_MAX, k25), k25);
  const Case cases[] = {
      {{0, 3 * kFrame}, k25, {0, 3 * kFrame}},
      {{kFrame / 3, kFrame / 2}, k25, {kFrame, 2 * kFrame}},  // inside one frame: one frame at the next start
      {{kFrame / 3, 2 * kFrame + 1}, k25, {kFrame, 3 * kFrame}},
      {{-kFrame - 5, -kFrame / 2}, k25, {-kFrame, 0}},
      {{0, kFrame}, {0, 1}, {0, 0}},
      {{0, kFrame}, {25, 0}, {0, 0}},
      {{kFrame, kFrame}, k25, {0, 0}},
      {{2 * kFrame, kFrame}, k25, {0, 0}},
      {{0, lastStart + 1}, k25, {0, 0}},
      {{lastStart - 1, lastStart}, k25, {0, 0}},  // a frame after the last start overflows
      {{LLONG_MIN, kFrame}, k25, {0, 0}},  // its length would overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.span.first << ".." << c.span.second);
    EXPECT_EQ(TitleSpanForCue(c.span, c.rate), c.expected);
  }
}

// A sequence at 25 fps with one transcript clip whose two cues (forced by a
// break) lie at 0-1 s and 2-3 s, and a video track to make titles on.
struct TitlesRig {
  Project project;
  Sequence* sequence = nullptr;
  uint64_t titles = 0;
  Clip transcript = MakeClip(1, ClipKind::Transcript, 0, 0, 4 * kSecond);
  TitlesRig() {
    sequence = &project.CreateSequence(L"S", k25, 1920, 1080, 48000, SequenceKind::Timeline, 0);
    titles = sequence->TracksOfKind(TrackKind::Video)[0].Id();
    transcript.transcript.words = {{0, kSecond, L"one", 1, false}, {2 * kSecond, 3 * kSecond, L"two", 1, false}};
    transcript.transcript.breakTicks = {2 * kSecond};
    Track* track = command_detail::AppendTrack(project, *sequence, TrackKind::Transcript);
    EXPECT_TRUE(track->Insert(transcript));
  }
  Track& Titles() { return *sequence->FindTrack(titles); }
};

TEST(TranscriptSplitsTest, TitleOverwritesAndForeignCollisions) {
  TitlesRig rig;
  EXPECT_EQ(CountTitleOverwrites(*rig.sequence, rig.titles, rig.transcript), 0);
  // One title under both cues counts once; a video clip under the second cue
  // is a collision; a title that only touches a cue's end does not count.
  ASSERT_TRUE(rig.Titles().Insert(MakeClip(10, ClipKind::Title, 0, kSecond / 2, 2 * kSecond)));
  ASSERT_TRUE(rig.Titles().Insert(MakeClip(11, ClipKind::Video, 0, 5 * kSecond / 2, kSecond)));
  ASSERT_TRUE(rig.Titles().Insert(MakeClip(12, ClipKind::Title, 0, 3 * kSecond + kSecond / 2, kSecond)));
  EXPECT_EQ(CountTitleOverwrites(*rig.sequence, rig.titles, rig.transcript), 1);
  EXPECT_EQ(CountForeignCollisions(*rig.sequence, rig.titles, rig.transcript), 1);

  EXPECT_EQ(CountTitleOverwrites(*rig.sequence, 0, rig.transcript), 0);
  EXPECT_EQ(CountTitleOverwrites(*rig.sequence, 999, rig.transcript), 0);
  Clip notTranscript = rig.transcript;
  notTranscript.kind = ClipKind::Audio;
  EXPECT_EQ(CountTitleOverwrites(*rig.sequence, rig.titles, notTranscript), 0);
  EXPECT_EQ(CountForeignCollisions(*rig.sequence, rig.titles, notTranscript), 0);
}

TEST(TranscriptSplitsTest, OverlapInTime) {
  TitlesRig rig;
  EXPECT_FALSE(TranscriptsOverlapInTime(*rig.sequence, {}));
  EXPECT_FALSE(TranscriptsOverlapInTime(*rig.sequence, {1}));
  Track* second = command_detail::AppendTrack(rig.project, *rig.sequence, TrackKind::Transcript);
  Clip other = rig.transcript;
  other.id = 2;
  other.timelineStart = 2 * kSecond + kSecond / 2;  // its first cue meets the first clip's second
  ASSERT_TRUE(second->Insert(other));
  EXPECT_TRUE(TranscriptsOverlapInTime(*rig.sequence, {1, 2}));
  EXPECT_FALSE(TranscriptsOverlapInTime(*rig.sequence, {2, 77}));
  ASSERT_TRUE(rig.Titles().Insert(MakeClip(3, ClipKind::Title, 0, 0, 4 * kSecond)));
  EXPECT_FALSE(TranscriptsOverlapInTime(*rig.sequence, {1, 3}));  // titles are skipped
}

TEST(TranscriptSplitsTest, LinksToAudioAndBatchSkips) {
  Clip transcript = MakeClip(1, ClipKind::Transcript, 0, 0, kSecond);
  Clip audio = MakeClip(2, ClipKind::Audio, 0, 0, kSecond);
  EXPECT_FALSE(IsTranscriptLinkedToAudio(transcript, audio));  // both unlinked
  transcript.linkGroupId = audio.linkGroupId = 9;
  EXPECT_TRUE(IsTranscriptLinkedToAudio(transcript, audio));
  EXPECT_FALSE(IsTranscriptLinkedToAudio(audio, transcript));
  audio.linkGroupId = 8;
  EXPECT_FALSE(IsTranscriptLinkedToAudio(transcript, audio));

  Project project;
  Sequence& sequence = project.CreateSequence(L"S", k25, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  Track* words = command_detail::AppendTrack(project, sequence, TrackKind::Transcript);
  Track& sound = sequence.TracksOfKind(TrackKind::Audio)[0];
  audio.linkGroupId = 9;
  ASSERT_TRUE(sound.Insert(audio));
  ASSERT_TRUE(words->Insert(transcript));
  EXPECT_FALSE(ShouldSkipBatchRetranscribe(sequence, 2));  // never edited
  sequence.FindClip(1)->transcript.userEdited = true;
  EXPECT_TRUE(ShouldSkipBatchRetranscribe(sequence, 2));
  EXPECT_FALSE(ShouldSkipBatchRetranscribe(sequence, 1));  // asked of the transcript itself
  EXPECT_FALSE(ShouldSkipBatchRetranscribe(sequence, 77));
  sequence.FindClip(2)->linkGroupId = 0;
  EXPECT_FALSE(ShouldSkipBatchRetranscribe(sequence, 2));
}

}  // namespace
}  // namespace rmt::project
