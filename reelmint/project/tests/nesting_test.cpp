#include <gtest/gtest.h>

#include <vector>

#include "reelmint/project/project.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;
using testing::TrackOf;

uint64_t NewSequence(Project& p, const wchar_t* name = L"s") {
  return p.CreateSequence(name, {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
}

uint64_t Place(Project& p, uint64_t seq, TrackKind kind, ClipKind clipKind, uint64_t source, long long start,
               long long duration = kSecond) {
  const uint64_t id = p.NextId();
  EXPECT_TRUE(TrackOf(p, seq, kind).Insert(MakeClip(id, clipKind, source, start, duration)));
  return id;
}

TEST(NestingTest, ChainsOfNineAreTheLongestAllowed) {
  Project p;
  std::vector<uint64_t> chain;
  for (int i = 0; i < 9; ++i) chain.push_back(NewSequence(p));
  // Each sequence nests the next: chain[0] is the top, 8 levels deep.
  for (size_t i = 0; i + 1 < chain.size(); ++i) Place(p, chain[i], TrackKind::Video, ClipKind::Nested, chain[i + 1], 0);
  EXPECT_TRUE(p.CheckNestingGraph(0, 0));
  const uint64_t tenth = NewSequence(p);
  EXPECT_FALSE(p.CanNestSequence(tenth, chain[0]));
  EXPECT_TRUE(p.CanNestSequence(tenth, chain[1]));
  // Cycles: into itself, or into a sequence it already contains.
  EXPECT_FALSE(p.CanNestSequence(chain[3], chain[3]));
  EXPECT_FALSE(p.CanNestSequence(chain[5], chain[2]));
  EXPECT_TRUE(p.CanNestSequence(chain[2], chain[5]));  // already there: no cycle
  // Bad ids.
  EXPECT_FALSE(p.CheckNestingGraph(chain[0], 0));
  EXPECT_FALSE(p.CheckNestingGraph(chain[0], 999));
  EXPECT_FALSE(p.CanNestSequence(0, chain[0]));
}

TEST(NestingTest, AudioEdgesAndBrokenClips) {
  Project p;
  const uint64_t a = NewSequence(p);
  const uint64_t b = NewSequence(p);
  const uint64_t media = p.AddMedia(MakeMedia("/m/a.wav"), 0).id;
  Place(p, a, TrackKind::Audio, ClipKind::Audio, media, 0);  // a media item: no edge
  Place(p, a, TrackKind::Audio, ClipKind::Audio, b, kSecond);
  EXPECT_TRUE(p.CheckNestingGraph(0, 0));
  EXPECT_FALSE(p.CanNestSequence(b, a));  // a already takes b's sound
  const uint64_t broken = Place(p, b, TrackKind::Video, ClipKind::Nested, 4242, 0);
  EXPECT_FALSE(p.CheckNestingGraph(0, 0));
  ASSERT_TRUE(TrackOf(p, b, TrackKind::Video).Remove(broken));
  Place(p, b, TrackKind::Audio, ClipKind::Audio, 4242, 0);  // an audio clip of nothing: skipped
  EXPECT_TRUE(p.CheckNestingGraph(0, 0));
}

TEST(NestingTest, HostsSyncStateAndContent) {
  Project p;
  const uint64_t host = NewSequence(p, L"Host");
  const uint64_t child = NewSequence(p, L"Child");
  const uint64_t media = p.AddMedia(MakeMedia("/m/a.mov"), 0).id;
  Place(p, child, TrackKind::Video, ClipKind::Video, media, 0, 4 * kSecond);
  const uint64_t nested = Place(p, host, TrackKind::Video, ClipKind::Nested, child, 0, 2 * kSecond);
  Place(p, host, TrackKind::Video, ClipKind::Nested, child, 3 * kSecond);
  Place(p, host, TrackKind::Audio, ClipKind::Audio, child, 0);

  const std::vector<Project::NestingHost> hosts = p.NestingHosts(child);
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(hosts[0], (Project::NestingHost{host, L"Host", 3}));
  EXPECT_TRUE(p.NestingHosts(0).empty());

  const Sequence& h = *std::as_const(p).FindSequence(host);
  Clip clip = *h.FindClip(nested);
  EXPECT_EQ(p.NestSyncStateOf(h, clip), NestSyncState::InSync);
  clip.nestedSourceDuration = 4 * kSecond;
  EXPECT_EQ(p.NestSyncStateOf(h, clip), NestSyncState::InSync);
  clip.nestedSourceDuration = 5 * kSecond;
  EXPECT_EQ(p.NestSyncStateOf(h, clip), NestSyncState::OutOfDate);
  clip.nestedSourceDuration = 0;
  clip.sourceOut = 4 * kSecond + 1;
  EXPECT_EQ(p.NestSyncStateOf(h, clip), NestSyncState::OutOfDate);
  clip.sourceId = 999;
  EXPECT_EQ(p.NestSyncStateOf(h, clip), NestSyncState::Missing);
  clip.sourceId = host;
  EXPECT_EQ(p.NestSyncStateOf(h, clip), NestSyncState::NotNested);
  clip.kind = ClipKind::Audio;
  clip.sourceId = media;
  EXPECT_EQ(p.NestSyncStateOf(h, clip), NestSyncState::NotNested);
  clip.kind = ClipKind::Title;
  clip.sourceId = child;
  EXPECT_EQ(p.NestSyncStateOf(h, clip), NestSyncState::NotNested);

  // The nested sequence's known length is its duration.
  EXPECT_EQ(p.KnownSourceDurationFor(*h.FindClip(nested)), 4 * kSecond);
  EXPECT_TRUE(p.SequenceHasVideoContent(child));
  EXPECT_FALSE(p.SequenceHasAudioContent(child, 0));
  EXPECT_TRUE(p.SequenceHasAudioContent(host, 0));
  EXPECT_FALSE(p.SequenceHasVideoContent(999));
}

TEST(NestingTest, NestedSoundIsFoundThroughLevels) {
  Project p;
  const uint64_t top = NewSequence(p);
  const uint64_t middle = NewSequence(p);
  const uint64_t bottom = NewSequence(p);
  Place(p, top, TrackKind::Video, ClipKind::Nested, middle, 0);
  Place(p, middle, TrackKind::Video, ClipKind::Nested, bottom, 0);
  EXPECT_FALSE(p.SequenceHasAudioContent(top, 0));
  const uint64_t cue = Place(p, bottom, TrackKind::Audio, ClipKind::Audio, 0, 0);
  EXPECT_TRUE(p.SequenceHasAudioContent(top, 0));
  EXPECT_FALSE(p.SequenceHasAudioContent(top, 8));  // too deep to look further
  // The sound of a graphic does not count.
  TrackOf(p, bottom, TrackKind::Audio).FindClip(cue)->graphicHostId = 77;
  EXPECT_FALSE(p.SequenceHasAudioContent(top, 0));

  Clip nested = MakeClip(1, ClipKind::Nested, middle, 0, kSecond);
  EXPECT_FALSE(p.ClipPlaysNestedSound(nested));
  TrackOf(p, bottom, TrackKind::Audio).FindClip(cue)->graphicHostId = 0;
  EXPECT_TRUE(p.ClipPlaysNestedSound(nested));
  nested.nestedAudioOnTrack = true;
  EXPECT_FALSE(p.ClipPlaysNestedSound(nested));
  EXPECT_TRUE(p.ClipPlaysNestedSound(MakeClip(1, ClipKind::Audio, middle, 0, kSecond)));
  EXPECT_FALSE(p.ClipPlaysNestedSound(MakeClip(1, ClipKind::Video, middle, 0, kSecond)));
}

TEST(NestingTest, KnownSourceDurations) {
  Project p;
  MediaItem movie = MakeMedia("/m/a.mov");
  movie.duration = 10 * kSecond;
  movie.videoDuration = 9 * kSecond;
  const uint64_t m = p.AddMedia(movie, 0).id;
  MediaItem still = MakeMedia("/m/a.png");
  still.stillImage = true;
  const uint64_t s = p.AddMedia(still, 0).id;
  MediaItem noVideoLength = MakeMedia("/m/b.mov");
  noVideoLength.videoDuration = 0;
  const uint64_t n = p.AddMedia(noVideoLength, 0).id;
  struct Case {
    ClipKind kind;
    uint64_t source;
    long long cycle;
    long long want;
  };
  const Case cases[] = {
      {ClipKind::Video, m, 0, 9 * kSecond},        {ClipKind::Video, m, kSecond, 0},
      {ClipKind::Video, s, 0, 0},                  {ClipKind::Video, n, 0, 10 * kSecond},
      {ClipKind::Video, 999, 0, 0},                {ClipKind::Audio, m, 0, 10 * kSecond},
      {ClipKind::Visualization, m, 0, 10 * kSecond}, {ClipKind::Audio, 999, 0, 0},
      {ClipKind::Title, m, 0, 0},
  };
  for (const Case& c : cases) {
    Clip clip = MakeClip(1, c.kind, c.source, 0, kSecond);
    clip.cycleDuration = c.cycle;
    EXPECT_EQ(p.KnownSourceDurationFor(clip), c.want) << static_cast<int>(c.kind) << " " << c.source;
  }
}

}  // namespace
}  // namespace rmt::project
