#include "reelmint/project/track.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace rmt::project {
namespace {

constexpr long long T = zo::kTicksPerSecond;
constexpr long long F = T / 25;  // one frame at 25 fps
constexpr zo::Rational k25{25, 1};

// A video clip playing source [in, in + duration) at normal speed.
Clip Video(uint64_t id, long long start, long long duration, long long in = 0) {
  Clip c;
  c.id = id;
  c.kind = ClipKind::Video;
  c.sourceId = 100;
  c.timelineStart = start;
  c.timelineDuration = duration;
  c.sourceIn = in;
  c.sourceOut = in + duration;
  return c;
}

Clip Audio(uint64_t id, long long start, long long duration) {
  Clip c = Video(id, start, duration);
  c.kind = ClipKind::Audio;
  return c;
}

Track TrackOf(std::initializer_list<Clip> clips, TrackKind kind = TrackKind::Video) {
  Track track(1, kind, L"V1");
  for (const Clip& c : clips) EXPECT_TRUE(track.Insert(c));
  return track;
}

std::vector<uint64_t> Ids(const Track& track) {
  std::vector<uint64_t> ids;
  for (size_t i = 0; i < track.ClipCount(); ++i) ids.push_back(track.ClipAtPosition(i).id);
  return ids;
}

std::vector<long long> Starts(const Track& track) {
  std::vector<long long> starts;
  for (size_t i = 0; i < track.ClipCount(); ++i) starts.push_back(track.ClipAtPosition(i).timelineStart);
  return starts;
}

zo::Curve KeysAt(std::initializer_list<long long> times) {
  zo::Curve curve;
  double value = 0;
  for (const long long t : times) curve.SetKey(t, value += 10, zo::Interpolation::Linear);
  return curve;
}

std::vector<long long> KeyTimes(const zo::Curve& curve) {
  std::vector<long long> times;
  for (const zo::Keyframe& key : curve.keys) times.push_back(key.time);
  return times;
}

// Every field a reader can see, for comparing a snapshot before and after.
struct Seen {
  Track::Data fields;
  std::vector<Clip> clips;
  std::vector<Transition> transitions;
};

Seen Look(const Track& track) {
  Seen seen{track.Fields(), {}, track.Transitions()};
  for (size_t i = 0; i < track.ClipCount(); ++i) seen.clips.push_back(track.ClipAtPosition(i));
  return seen;
}

void ExpectSame(const Seen& a, const Seen& b) {
  EXPECT_EQ(a.fields.name, b.fields.name);
  EXPECT_EQ(a.fields.locked, b.fields.locked);
  EXPECT_EQ(a.clips.size(), b.clips.size());
  EXPECT_TRUE(a.clips == b.clips);
  EXPECT_TRUE(a.transitions == b.transitions);
}

// --- Kinds and construction ---

TEST(TrackTest, KindTokensRoundTripAndNewTracksHaveTheirDefaults) {
  for (const TrackKind kind : {TrackKind::Video, TrackKind::Audio, TrackKind::Transcript}) {
    TrackKind read = TrackKind::Video;
    ASSERT_TRUE(ReadTrackKind(TrackKindKey(kind), &read));
    EXPECT_EQ(read, kind);
  }
  TrackKind untouched = TrackKind::Audio;
  EXPECT_FALSE(ReadTrackKind("Video", &untouched));
  EXPECT_FALSE(ReadTrackKind("audio", nullptr));
  EXPECT_EQ(untouched, TrackKind::Audio);
  EXPECT_STREQ(TrackKindKey(static_cast<TrackKind>(7)), "");

  const Track track(42, TrackKind::Audio, L"A1");
  const Track::Data& d = track.Fields();
  EXPECT_EQ(d.id, 42u);
  EXPECT_EQ(d.kind, TrackKind::Audio);
  EXPECT_EQ(d.name, L"A1");
  EXPECT_TRUE(d.enabled && d.syncLocked && d.targeted);
  EXPECT_FALSE(d.locked || d.muted || d.soloed || d.showSceneColors);
  EXPECT_EQ(d.height, 0.0f);
  EXPECT_EQ(track.ClipCount(), 0u);
  EXPECT_TRUE(track.CheckInvariants(k25));
}

// --- Copy-on-write ---

TEST(TrackTest, CopiesShareBlocksUntilAnEditCopiesOnlyWhatItChanges) {
  Track track = TrackOf({Video(1, 0, 10 * F), Video(2, 10 * F, 10 * F), Video(3, 30 * F, 5 * F)});
  const Track snapshot = track;
  EXPECT_TRUE(track.SharesDataWith(snapshot));
  EXPECT_FALSE(track.IsUnique());

  // Const reads copy nothing.
  EXPECT_NE(std::as_const(track).FindClip(2), nullptr);
  EXPECT_NE(std::as_const(track).ClipAt(15 * F), nullptr);
  EXPECT_TRUE(track.SharesDataWith(snapshot));

  // Editing one clip copies the data block and the list, not the other clips.
  track.FindClip(2)->name = L"changed";
  EXPECT_FALSE(track.SharesDataWith(snapshot));
  EXPECT_TRUE(track.IsUnique());
  EXPECT_FALSE(track.Fields().clips.SharesWith(snapshot.Fields().clips));
  EXPECT_TRUE(track.Fields().clipIndex.SharesWith(snapshot.Fields().clipIndex));
  EXPECT_TRUE(track.Fields().transitions.SharesWith(snapshot.Fields().transitions));
  EXPECT_EQ(&track.ClipAtPosition(0), &snapshot.ClipAtPosition(0));
  EXPECT_NE(&track.ClipAtPosition(1), &snapshot.ClipAtPosition(1));
  EXPECT_EQ(snapshot.FindClip(2)->name, L"");
  EXPECT_EQ(std::as_const(track).FindClip(2)->name, L"changed");

  // A second edit through the now unique handle copies nothing more.
  const Clip* before = &track.ClipAtPosition(1);
  track.FindClip(2)->name = L"again";
  EXPECT_EQ(&track.ClipAtPosition(1), before);
}

TEST(TrackTest, EveryEditLeavesASnapshotAsItWas) {
  const std::vector<std::pair<const char*, std::function<void(Track&)>>> edits = {
      {"insert", [](Track& t) { t.Insert(Video(9, 50 * F, F)); }},
      {"batch", [](Track& t) { t.InsertBatch({Video(9, 50 * F, F), Video(8, 60 * F, F)}); }},
      {"overwrite", [](Track& t) { t.Overwrite(Video(9, 5 * F, 10 * F), 77, k25); }},
      {"ripple insert", [](Track& t) { t.InsertAndRipple(Video(9, 5 * F, F), 77, k25); }},
      {"gap", [](Track& t) { t.InsertGap(5 * F, F, 77, k25); }},
      {"split", [](Track& t) { t.SplitAt(5 * F, 77, k25); }},
      {"shift", [](Track& t) { t.ShiftClips(20 * F, F, 0, true); }},
      {"remove", [](Track& t) { t.Remove(2); }},
      {"remove source", [](Track& t) { t.RemoveSourceClips(100); }},
      {"ripple remove", [](Track& t) { t.RemoveAndRipple(1); }},
      {"move", [](Track& t) { t.MoveTo(3, 40 * F); }},
      {"trim head", [](Track& t) { t.TrimHead(2, 12 * F, k25); }},
      {"trim tail", [](Track& t) { t.TrimTail(2, 18 * F, k25); }},
      {"append", [](Track& t) { t.AppendClipForProjectIO(Video(9, 90 * F, F)); }},
      {"name", [](Track& t) { t.SetName(L"renamed"); }},
      {"flag", [](Track& t) { t.EnsureUnique().locked = true; }},
      {"add transition", [](Track& t) { t.AddTransition(10 * F, TransitionType{0}, 2 * F, {}, 50); }},
      {"remove transition", [](Track& t) { t.RemoveTransition(40); }},
      {"reanchor", [](Track& t) { t.ReanchorTransitions(); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    Track track = TrackOf({Video(1, 0, 10 * F), Video(2, 10 * F, 10 * F), Video(3, 30 * F, 5 * F)});
    ASSERT_TRUE(track.AddTransition(10 * F, TransitionType{1}, 4 * F, TransitionAlignment::Centered, 40));
    const Track snapshot = track;
    const Seen before = Look(snapshot);
    edit(track);
    ExpectSame(before, Look(snapshot));
    EXPECT_TRUE(snapshot.CheckInvariants(k25));
  }
}

// --- Queries ---

TEST(TrackTest, LookupsByTimeAndById) {
  const Track track = TrackOf({Video(1, 10 * F, 10 * F), Video(2, 20 * F, 5 * F), Video(3, 40 * F, 5 * F)});
  EXPECT_EQ(track.LowerBound(0), 0u);
  EXPECT_EQ(track.LowerBound(10 * F), 0u);
  EXPECT_EQ(track.LowerBound(10 * F + 1), 1u);
  EXPECT_EQ(track.LowerBound(100 * F), 3u);
  EXPECT_EQ(track.IndexAt(10 * F - 1), -1);
  EXPECT_EQ(track.IndexAt(10 * F), 0);
  EXPECT_EQ(track.IndexAt(20 * F - 1), 0);
  EXPECT_EQ(track.IndexAt(20 * F), 1);
  EXPECT_EQ(track.IndexAt(30 * F), -1);
  EXPECT_EQ(track.ClipAt(42 * F)->id, 3u);
  EXPECT_EQ(track.ClipAt(45 * F), nullptr);
  EXPECT_EQ(track.IndexOf(2), 1);
  EXPECT_EQ(track.IndexOf(9), -1);
  EXPECT_EQ(track.FindClip(3)->timelineStart, 40 * F);
  EXPECT_EQ(track.FindClip(0), nullptr);

  EXPECT_EQ(track.ClipRange(0, 10 * F), std::make_pair(size_t{0}, size_t{0}));
  EXPECT_EQ(track.ClipRange(0, 10 * F + 1), std::make_pair(size_t{0}, size_t{1}));
  EXPECT_EQ(track.ClipRange(20 * F, 41 * F), std::make_pair(size_t{1}, size_t{3}));
  EXPECT_EQ(track.ClipRange(25 * F, 40 * F), std::make_pair(size_t{2}, size_t{2}));
  EXPECT_EQ(track.ClipRange(30 * F, 30 * F), std::make_pair(size_t{0}, size_t{0}));
  EXPECT_EQ(Track().ClipRange(0, 10), std::make_pair(size_t{0}, size_t{0}));

  EXPECT_TRUE(track.IsRangeFree(25 * F, 15 * F, 0));
  EXPECT_FALSE(track.IsRangeFree(25 * F, 15 * F + 1, 0));
  EXPECT_TRUE(track.IsRangeFree(39 * F, 2 * F, 3));
  EXPECT_FALSE(track.IsRangeFree(25 * F, 0, 0));
  EXPECT_TRUE(track.IsRangeFree(LLONG_MAX - 5, 100, 0));  // the end saturates

  std::vector<long long> edges{-1};
  track.CollectEdges(&edges);
  EXPECT_EQ(edges, (std::vector<long long>{-1, 10 * F, 20 * F, 20 * F, 25 * F, 40 * F, 45 * F}));
}

TEST(TrackTest, AdjacentEdgesAndGaps) {
  const Track track = TrackOf({Video(1, 10 * F, 10 * F), Video(2, 20 * F, 5 * F), Video(3, 40 * F, 5 * F)});
  struct Case {
    long long time;
    bool forward;
    std::optional<long long> edge;
  };
  const Case cases[] = {
      {0, true, 10 * F},       {10 * F, true, 20 * F},  {15 * F, true, 20 * F}, {22 * F, true, 25 * F},
      {25 * F, true, 40 * F},  {44 * F, true, 45 * F},  {45 * F, true, {}},     {0, false, {}},
      {10 * F, false, {}},     {12 * F, false, 10 * F}, {20 * F, false, 10 * F}, {21 * F, false, 20 * F},
      {30 * F, false, 25 * F}, {50 * F, false, 45 * F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time / F);
    EXPECT_EQ(track.AdjacentEdge(c.time, c.forward), c.edge);
  }

  using Gap = std::optional<std::pair<long long, long long>>;
  EXPECT_EQ(track.BoundedGapAt(0), Gap(std::make_pair(0LL, 10 * F)));
  EXPECT_EQ(track.BoundedGapAt(30 * F), Gap(std::make_pair(25 * F, 40 * F)));
  EXPECT_EQ(track.BoundedGapAt(25 * F), Gap(std::make_pair(25 * F, 40 * F)));
  EXPECT_EQ(track.BoundedGapAt(15 * F), Gap());  // inside a clip
  EXPECT_EQ(track.BoundedGapAt(50 * F), Gap());  // after the last clip
  EXPECT_EQ(track.BoundedGapAt(-1), Gap());
  EXPECT_EQ(Track().BoundedGapAt(0), Gap());
}

TEST(TrackTest, CutsNearATime) {
  const Track track = TrackOf({Video(1, 10 * F, 10 * F), Video(2, 20 * F, 5 * F), Video(3, 35 * F, 5 * F)});
  EXPECT_EQ(track.CutAt(20 * F, 0), (TrackCut{20 * F, 1, 2}));
  EXPECT_EQ(track.CutAt(20 * F + 1, 0), std::nullopt);
  EXPECT_EQ(track.CutAt(20 * F + 1, -5), std::nullopt);  // a negative tolerance counts as 0
  EXPECT_EQ(track.CutAt(19 * F, 2 * F), (TrackCut{20 * F, 1, 2}));
  // Between an end and the next start at equal distance, the earlier edge.
  EXPECT_EQ(track.CutAt(30 * F, 5 * F), (TrackCut{25 * F, 2, 0}));
  EXPECT_EQ(track.CutAt(34 * F, 5 * F), (TrackCut{35 * F, 0, 3}));
  EXPECT_EQ(track.CutAt(0, F), std::nullopt);
  EXPECT_EQ(track.CutAt(LLONG_MAX, LLONG_MAX), (TrackCut{40 * F, 3, 0}));
  EXPECT_EQ(track.CutAt(-T, LLONG_MAX), (TrackCut{10 * F, 0, 1}));
  EXPECT_EQ(track.CutAt(LLONG_MIN, LLONG_MAX), std::nullopt);  // every edge lies further away
}

TEST(TrackTest, ClipsFromATime) {
  const Track track = TrackOf({Video(1, 10 * F, 10 * F), Video(2, 20 * F, 5 * F), Video(3, 40 * F, 5 * F)});
  EXPECT_EQ(track.ClipsFrom(15 * F, true), (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(track.ClipsFrom(15 * F, false), (std::vector<uint64_t>{1}));
  EXPECT_EQ(track.ClipsFrom(20 * F, true), (std::vector<uint64_t>{2, 3}));
  EXPECT_EQ(track.ClipsFrom(20 * F, false), (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(track.ClipsFrom(50 * F, true), std::vector<uint64_t>{});
}

TEST(TrackTest, InvariantChecks) {
  EXPECT_TRUE(TrackOf({Video(1, 0, F), Video(2, F, 2 * F)}).CheckInvariants(k25));

  const std::vector<std::pair<const char*, std::function<void(Clip&)>>> breaks = {
      {"duration off the frame grid", [](Clip& c) { c.timelineDuration += 1; c.sourceOut += 1; }},
      {"duration not from the source", [](Clip& c) { c.sourceOut += F; }},
      {"empty source", [](Clip& c) { c.sourceOut = c.sourceIn; }},
      {"negative fade", [](Clip& c) { c.fadeOutBeyond = -1; }},
      {"overlapping fades", [](Clip& c) { c.fadeIn = c.fadeOut = 2 * F; }},
      {"zero speed", [](Clip& c) { c.rate = {0, 1}; }},
      {"negative speed", [](Clip& c) { c.rate = {-1, 1}; }},
      {"negative start", [](Clip& c) { c.timelineStart = -F; }},
      {"end overflows", [](Clip& c) { c.timelineStart = LLONG_MAX - F / 2; }},
  };
  for (const auto& [name, broken] : breaks) {
    SCOPED_TRACE(name);
    Track track(1, TrackKind::Video, L"V1");
    Clip c = Video(1, 0, 3 * F);
    broken(c);
    track.AppendClipForProjectIO(c);
    EXPECT_FALSE(track.CheckInvariants(k25));
  }
  // Fades that exactly meet are fine.
  Clip meeting = Video(1, 0, 4 * F);
  meeting.fadeIn = meeting.fadeOut = 2 * F;
  EXPECT_TRUE(TrackOf({meeting}).CheckInvariants(k25));

  Track overlapping(1, TrackKind::Video, L"V1");
  overlapping.AppendClipForProjectIO(Video(1, 0, 2 * F));
  overlapping.AppendClipForProjectIO(Video(2, F, 2 * F));
  EXPECT_FALSE(overlapping.CheckInvariants(k25));
  overlapping.SortClips();
  EXPECT_FALSE(overlapping.CheckInvariants(k25));

  Track duplicate(1, TrackKind::Video, L"V1");
  duplicate.AppendClipForProjectIO(Video(1, 0, F));
  duplicate.AppendClipForProjectIO(Video(1, F, F));
  EXPECT_FALSE(duplicate.CheckInvariants(k25));
  EXPECT_EQ(std::as_const(duplicate).FindClip(1)->timelineStart, F);  // a later duplicate wins
}

// --- Inserting ---

TEST(TrackTest, InsertKeepsOrderAndRefusesOverlaps) {
  Track track = TrackOf({Video(1, 10 * F, 5 * F)});
  EXPECT_TRUE(track.Insert(Video(2, 5 * F, 5 * F)));   // touches the start
  EXPECT_TRUE(track.Insert(Video(3, 15 * F, 5 * F)));  // touches the end
  EXPECT_FALSE(track.Insert(Video(4, 20 * F - 1, 5 * F)));
  EXPECT_FALSE(track.Insert(Video(4, 0, 5 * F + 1)));
  EXPECT_FALSE(track.Insert(Video(4, 40 * F, 0)));
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{2, 1, 3}));
  EXPECT_EQ(track.IndexOf(3), 2);
  EXPECT_TRUE(track.CheckInvariants(k25));
}

TEST(TrackTest, BatchInsertIsAllOrNothing) {
  Track track = TrackOf({Video(1, 10 * F, 5 * F)});
  EXPECT_TRUE(track.InsertBatch({}));
  const Track before = track;

  EXPECT_FALSE(track.InsertBatch({Video(2, 20 * F, 5 * F), Video(3, 24 * F, 5 * F)}));  // with each other
  EXPECT_FALSE(track.InsertBatch({Video(2, 20 * F, 5 * F), Video(3, 14 * F, F)}));      // with the track
  EXPECT_FALSE(track.InsertBatch({Video(2, 20 * F, 0)}));
  EXPECT_TRUE(track.SharesDataWith(before));

  EXPECT_TRUE(track.InsertBatch({Video(4, 30 * F, F), Video(2, 0, 10 * F), Video(3, 15 * F, F)}));
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{2, 1, 3, 4}));
  EXPECT_EQ(track.IndexOf(4), 3);
  EXPECT_TRUE(track.CheckInvariants(k25));
}

// --- Overwrite ---

TEST(TrackTest, OverwriteInTheMiddleLeavesHeadNewClipAndTail) {
  Clip long_clip = Video(1, 0, 20 * F, 100 * F);
  long_clip.fadeIn = 2 * F;
  long_clip.fadeOut = 3 * F;
  long_clip.motion.scale = KeysAt({0, 15 * F});
  Track track = TrackOf({long_clip});
  track.Overwrite(Video(2, 5 * F, 5 * F), 77, k25);

  ASSERT_EQ(Ids(track), (std::vector<uint64_t>{1, 2, 77}));
  const Clip& head = track.ClipAtPosition(0);
  const Clip& tail = track.ClipAtPosition(2);
  EXPECT_EQ(head.timelineDuration, 5 * F);
  EXPECT_EQ(head.sourceIn, 100 * F);
  EXPECT_EQ(head.sourceOut, 105 * F);
  EXPECT_EQ(head.fadeIn, 2 * F);
  EXPECT_EQ(head.fadeOut, 0);
  EXPECT_EQ(tail.timelineStart, 10 * F);
  EXPECT_EQ(tail.timelineDuration, 10 * F);
  EXPECT_EQ(tail.sourceIn, 110 * F);
  EXPECT_EQ(tail.sourceOut, 120 * F);
  EXPECT_EQ(tail.fadeIn, 0);
  EXPECT_EQ(tail.fadeOut, 3 * F);
  // The tail's keys stay on the same content.
  EXPECT_EQ(KeyTimes(tail.motion.scale), (std::vector<long long>{-10 * F, 5 * F}));
  EXPECT_EQ(KeyTimes(head.motion.scale), (std::vector<long long>{0, 15 * F}));
  EXPECT_TRUE(track.CheckInvariants(k25));
}

TEST(TrackTest, OverwriteAtTheEdgesKeepsOnePieceAndDropsCoveredClips) {
  Track track = TrackOf({Video(1, 0, 10 * F), Video(2, 10 * F, 10 * F), Video(3, 20 * F, 10 * F)});
  // Over the end of 1, all of 2 and the start of 3.
  track.Overwrite(Video(4, 8 * F, 14 * F), 77, k25);
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{1, 4, 3}));
  EXPECT_EQ(Starts(track), (std::vector<long long>{0, 8 * F, 22 * F}));
  EXPECT_EQ(track.ClipAtPosition(0).timelineDuration, 8 * F);
  EXPECT_EQ(track.ClipAtPosition(2).timelineDuration, 8 * F);
  EXPECT_EQ(track.ClipAtPosition(2).sourceIn, 2 * F);
  EXPECT_TRUE(track.CheckInvariants(k25));

  // A zero-length overwrite does nothing.
  const Track before = track;
  track.Overwrite(Video(5, 0, 0), 77, k25);
  EXPECT_TRUE(track.SharesDataWith(before));
}

// --- Split and gaps ---

TEST(TrackTest, SplitDividesSourceFadesAndKeysAndRenamesTheOutgoingTransition) {
  Clip c = Video(1, 10 * F, 20 * F, 50 * F);
  c.fadeIn = 4 * F;
  c.fadeOut = 4 * F;
  c.opacity = KeysAt({2 * F, 12 * F});
  Track track = TrackOf({c, Video(2, 30 * F, 10 * F)});
  ASSERT_TRUE(track.AddTransition(30 * F, TransitionType{1}, 2 * F, TransitionAlignment::Centered, 40));

  EXPECT_EQ(track.SplitAt(10 * F, 77, k25), 0u);  // at the clip's start
  EXPECT_EQ(track.SplitAt(50 * F, 77, k25), 0u);  // in empty space
  ASSERT_EQ(track.SplitAt(12 * F, 77, k25), 77u);

  ASSERT_EQ(Ids(track), (std::vector<uint64_t>{1, 77, 2}));
  const Clip& first = track.ClipAtPosition(0);
  const Clip& second = track.ClipAtPosition(1);
  EXPECT_EQ(first.timelineDuration, 2 * F);
  EXPECT_EQ(first.sourceOut, 52 * F);
  EXPECT_EQ(second.timelineStart, 12 * F);
  EXPECT_EQ(second.timelineDuration, 18 * F);
  EXPECT_EQ(second.sourceIn, 52 * F);
  // The fade-in ramp runs on over the cut; the fade-out stays on the second half.
  EXPECT_EQ(first.fadeIn, 4 * F);
  EXPECT_EQ(first.fadeOut, 0);  // the ramp lies wholly in the second half
  EXPECT_EQ(second.fadeIn, 4 * F);
  EXPECT_EQ(second.fadeInOffset, 2 * F);
  EXPECT_EQ(second.fadeOut, 4 * F);
  EXPECT_EQ(KeyTimes(second.opacity), (std::vector<long long>{0, 10 * F}));
  EXPECT_EQ(KeyTimes(first.opacity), (std::vector<long long>{2 * F, 12 * F}));
  EXPECT_EQ(track.Transitions()[0].outgoingClipId, 77u);
  EXPECT_EQ(track.IndexOf(2), 2);
  EXPECT_TRUE(track.CheckInvariants(k25));
}

TEST(TrackTest, InsertGapSplitsACoveringClipAndMovesLaterClipsAndCuts) {
  Track track = TrackOf({Video(1, 0, 10 * F), Video(2, 10 * F, 10 * F), Video(3, 30 * F, 10 * F)});
  ASSERT_TRUE(track.AddTransition(10 * F, TransitionType{1}, 2 * F, TransitionAlignment::Centered, 40));
  track.InsertGap(5 * F, 3 * F, 77, k25);
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{1, 77, 2, 3}));
  EXPECT_EQ(Starts(track), (std::vector<long long>{0, 8 * F, 13 * F, 33 * F}));
  EXPECT_EQ(track.Transitions()[0].cutPoint, 13 * F);
  EXPECT_EQ(track.Transitions()[0].outgoingClipId, 77u);
  EXPECT_TRUE(track.CheckInvariants(k25));

  // In a gap only what starts at or after the time moves.
  track.InsertGap(23 * F, 2 * F, 78, k25);
  EXPECT_EQ(Starts(track), (std::vector<long long>{0, 8 * F, 13 * F, 35 * F}));
  EXPECT_EQ(track.Transitions()[0].cutPoint, 13 * F);
  track.InsertGap(13 * F, 1 * F, 78, k25);  // at a clip's start: no split
  EXPECT_EQ(Starts(track), (std::vector<long long>{0, 8 * F, 14 * F, 36 * F}));
  EXPECT_EQ(track.Transitions()[0].cutPoint, 14 * F);

  const Track before = track;
  track.InsertGap(0, 0, 79, k25);
  track.InsertGap(0, -F, 79, k25);
  EXPECT_TRUE(track.SharesDataWith(before));
}

TEST(TrackTest, InsertAndRippleOpensExactlyTheClipsRange) {
  Track track = TrackOf({Video(1, 0, 10 * F), Video(2, 10 * F, 10 * F)});
  track.InsertAndRipple(Video(3, 4 * F, 2 * F), 77, k25);
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{1, 3, 77, 2}));
  EXPECT_EQ(Starts(track), (std::vector<long long>{0, 4 * F, 6 * F, 12 * F}));
  EXPECT_TRUE(track.CheckInvariants(k25));
  track.InsertAndRipple(Video(4, 0, 0), 78, k25);
  EXPECT_EQ(track.ClipCount(), 4u);
}

// --- Shifting, removing, moving ---

TEST(TrackTest, ShiftClipsMovesTheTailExceptOneClip) {
  Track track = TrackOf({Video(1, 0, F), Video(2, 10 * F, F), Video(3, 20 * F, F)});
  track.ShiftClips(10 * F, 5 * F, 0, false);
  EXPECT_EQ(Starts(track), (std::vector<long long>{0, 10 * F, 25 * F}));
  track.ShiftClips(10 * F, 5 * F, 3, true);
  EXPECT_EQ(Starts(track), (std::vector<long long>{0, 15 * F, 25 * F}));
  track.ShiftClips(0, LLONG_MAX, 0, true);  // saturates instead of wrapping
  EXPECT_EQ(Starts(track), (std::vector<long long>{LLONG_MAX, LLONG_MAX, LLONG_MAX}));
  EXPECT_FALSE(track.CheckInvariants(k25));
}

TEST(TrackTest, RemovingClips) {
  Track track = TrackOf({Video(1, 0, 10 * F), Video(2, 10 * F, 5 * F), Video(3, 15 * F, 10 * F)});
  ASSERT_TRUE(track.AddTransition(15 * F, TransitionType{1}, 2 * F, TransitionAlignment::Centered, 40));
  EXPECT_FALSE(track.Remove(9));
  EXPECT_FALSE(track.RemoveAndRipple(9));

  Track rippled = track;
  EXPECT_TRUE(rippled.RemoveAndRipple(1));
  EXPECT_EQ(Ids(rippled), (std::vector<uint64_t>{2, 3}));
  EXPECT_EQ(Starts(rippled), (std::vector<long long>{0, 5 * F}));
  EXPECT_EQ(rippled.Transitions()[0].cutPoint, 5 * F);
  EXPECT_TRUE(rippled.CheckInvariants(k25));

  EXPECT_TRUE(track.Remove(2));
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(track.IndexOf(3), 1);
  EXPECT_EQ(track.Transitions().size(), 1u);  // left to re-anchoring
}

TEST(TrackTest, RemoveSourceClipsKeepsOtherKindsAndReanchors) {
  Clip title = Video(3, 20 * F, 10 * F);
  title.kind = ClipKind::Title;
  Clip nested = Video(4, 30 * F, 10 * F);
  nested.kind = ClipKind::Nested;
  Clip other = Video(5, 40 * F, 10 * F);
  other.sourceId = 101;
  Track track = TrackOf({Video(1, 0, 10 * F), Video(2, 10 * F, 10 * F), title, nested, other});
  ASSERT_TRUE(track.AddTransition(40 * F, TransitionType{1}, 2 * F, TransitionAlignment::Centered, 40));
  ASSERT_TRUE(track.AddTransition(20 * F, TransitionType{1}, 2 * F, TransitionAlignment::Centered, 41));
  EXPECT_EQ(track.RemoveSourceClips(100), 3);
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{3, 5}));
  EXPECT_TRUE(track.Transitions().empty());
  EXPECT_EQ(track.RemoveSourceClips(100), 0);
}

TEST(TrackTest, MoveToRefusesOverlapsAndReorders) {
  Track track = TrackOf({Video(1, 0, 10 * F), Video(2, 10 * F, 5 * F), Video(3, 30 * F, 10 * F)});
  EXPECT_FALSE(track.MoveTo(9, 50 * F));
  EXPECT_FALSE(track.MoveTo(1, -1));
  EXPECT_FALSE(track.MoveTo(1, 25 * F));
  EXPECT_TRUE(track.MoveTo(1, 15 * F));  // into the gap, touching 2
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{2, 1, 3}));
  EXPECT_TRUE(track.MoveTo(2, 7 * F));  // overlapping only its own old place
  EXPECT_EQ(Starts(track), (std::vector<long long>{7 * F, 15 * F, 30 * F}));
  EXPECT_FALSE(track.MoveTo(2, 11 * F));
  EXPECT_TRUE(track.CheckInvariants(k25));

  // A nudge that keeps the clip's place leaves the snapshot's index shared.
  const Track snapshot = track;
  EXPECT_TRUE(track.MoveTo(1, 16 * F));
  EXPECT_TRUE(track.Fields().clipIndex.SharesWith(snapshot.Fields().clipIndex));
  EXPECT_EQ(track.FindClip(1)->timelineStart, 16 * F);
  EXPECT_TRUE(track.CheckInvariants(k25));
}

// --- Trims ---

TEST(TrackTest, MinimumTrimmedLength) {
  EXPECT_EQ(MinimumTrimmedLength(ClipKind::Audio, k25), 1);
  EXPECT_EQ(MinimumTrimmedLength(ClipKind::Audio, {0, 0}), 1);
  EXPECT_EQ(MinimumTrimmedLength(ClipKind::Video, k25), 10'160'640'000);
  EXPECT_EQ(MinimumTrimmedLength(ClipKind::Title, {30000, 1001}), 8'475'667'200);
  EXPECT_EQ(MinimumTrimmedLength(ClipKind::Video, {0, 1}), 0);
  EXPECT_EQ(MinimumTrimmedLength(ClipKind::Video, {25, 0}), 0);
  EXPECT_EQ(MinimumTrimmedLength(ClipKind::Video, {1, LLONG_MAX}), LLONG_MAX);  // saturates
}

TEST(TrackTest, TrimTailStopsAtTheNextClipAndKeepsTheFadeRamp) {
  Clip c = Video(1, 0, 10 * F);
  c.fadeOut = 4 * F;
  c.fadeOutBeyond = 2 * F;
  Track track = TrackOf({c, Video(2, 20 * F, 5 * F)});
  EXPECT_FALSE(track.TrimTail(1, 20 * F + 1, k25));
  EXPECT_FALSE(track.TrimTail(1, F - 1, k25));  // shorter than a frame
  EXPECT_FALSE(track.TrimTail(9, 5 * F, k25));

  Track longer = track;
  EXPECT_TRUE(longer.TrimTail(1, 20 * F, k25));  // exactly to the next start
  EXPECT_EQ(longer.ClipAtPosition(0).timelineDuration, 20 * F);
  EXPECT_EQ(longer.ClipAtPosition(0).sourceOut, 20 * F);
  EXPECT_TRUE(longer.CheckInvariants(k25));

  // Shorter by one frame: the ramp keeps its place beyond the new end.
  EXPECT_TRUE(track.TrimTail(1, 9 * F, k25));
  EXPECT_EQ(track.ClipAtPosition(0).fadeOutBeyond, 3 * F);
  EXPECT_EQ(track.ClipAtPosition(0).fadeOut, 4 * F);
  // Two frames more and the ramp lies wholly beyond the end.
  EXPECT_TRUE(track.TrimTail(1, 7 * F, k25));
  EXPECT_EQ(track.ClipAtPosition(0).fadeOut, 0);
  EXPECT_EQ(track.ClipAtPosition(0).fadeOutBeyond, 0);

  // A fade-out wholly inside the clip moves with the end.
  Clip inside = Video(1, 0, 10 * F);
  inside.fadeOut = 4 * F;
  Track moving = TrackOf({inside});
  EXPECT_TRUE(moving.TrimTail(1, 6 * F, k25));
  EXPECT_EQ(moving.ClipAtPosition(0).fadeOut, 4 * F);
  EXPECT_EQ(moving.ClipAtPosition(0).fadeOutBeyond, 0);
  EXPECT_TRUE(moving.CheckInvariants(k25));
}

TEST(TrackTest, TrimHeadLimitsByKindAndNeighbour) {
  Track audio = TrackOf({Audio(1, 0, 10 * F)}, TrackKind::Audio);
  EXPECT_FALSE(audio.TrimHead(1, 10 * F, k25));
  EXPECT_TRUE(audio.TrimHead(1, 10 * F - 1, k25));
  EXPECT_EQ(audio.ClipAtPosition(0).timelineDuration, 1);
  EXPECT_TRUE(audio.CheckInvariants(k25));

  Track video = TrackOf({Video(1, 0, 4 * F), Video(2, 4 * F, 10 * F, 50 * F)});
  EXPECT_FALSE(video.TrimHead(2, 14 * F - F + 1, k25));
  EXPECT_FALSE(video.TrimHead(2, 4 * F - 1, k25));  // over the clip before
  EXPECT_FALSE(video.TrimHead(1, -1, k25));
  Track shortest = video;
  EXPECT_TRUE(shortest.TrimHead(2, 13 * F, k25));
  EXPECT_EQ(shortest.ClipAtPosition(1).timelineDuration, 10'160'640'000);
  EXPECT_EQ(shortest.ClipAtPosition(1).sourceIn, 59 * F);

  // Earlier than the source allows: fitting fails and nothing changes.
  Track source = TrackOf({Video(1, 10 * F, 5 * F, 2 * F)});
  const Track before = source;
  EXPECT_FALSE(source.TrimHead(1, 7 * F, k25));
  ExpectSame(Look(before), Look(source));
  EXPECT_TRUE(source.TrimHead(1, 8 * F, k25));
  EXPECT_EQ(source.ClipAtPosition(0).sourceIn, 0);
  EXPECT_EQ(source.ClipAtPosition(0).timelineStart, 8 * F);
}

TEST(TrackTest, TrimHeadMovesKeysAndTheFadeIn) {
  Clip c = Video(1, 10 * F, 20 * F, 50 * F);
  c.fadeIn = 6 * F;
  c.motion.rotation = KeysAt({0, 10 * F});
  Track track = TrackOf({c});
  EXPECT_TRUE(track.TrimHead(1, 12 * F, k25));
  const Clip& later = track.ClipAtPosition(0);
  EXPECT_EQ(later.timelineStart, 12 * F);
  EXPECT_EQ(later.sourceIn, 52 * F);
  EXPECT_EQ(KeyTimes(later.motion.rotation), (std::vector<long long>{-2 * F, 8 * F}));
  EXPECT_EQ(later.fadeInOffset, 2 * F);
  EXPECT_EQ(later.fadeIn, 6 * F);

  // Moving the head earlier moves the keys later and leaves the offset.
  EXPECT_TRUE(track.TrimHead(1, 11 * F, k25));
  EXPECT_EQ(KeyTimes(track.ClipAtPosition(0).motion.rotation), (std::vector<long long>{-F, 9 * F}));
  EXPECT_EQ(track.ClipAtPosition(0).fadeInOffset, 2 * F);
  EXPECT_TRUE(track.CheckInvariants(k25));

  // Later by two seconds with a one-second fade-in: the fade is gone.
  Clip faded = Video(1, 0, 5 * T, 0);
  faded.fadeIn = T;
  Track cleared = TrackOf({faded});
  EXPECT_TRUE(cleared.TrimHead(1, 2 * T, k25));
  EXPECT_EQ(cleared.ClipAtPosition(0).fadeIn, 0);
  EXPECT_EQ(cleared.ClipAtPosition(0).fadeInOffset, 0);
}

// --- Saturation ---

TEST(TrackTest, HugeShiftsSaturateInsteadOfWrapping) {
  Track track = TrackOf({Video(1, 0, 10 * F), Video(2, 10 * F, 10 * F)});
  ASSERT_TRUE(track.AddTransition(10 * F, TransitionType{1}, 2 * F, TransitionAlignment::Centered, 40));
  track.InsertGap(5 * F, LLONG_MAX, 77, k25);
  EXPECT_EQ(Starts(track), (std::vector<long long>{0, LLONG_MAX, LLONG_MAX}));
  EXPECT_EQ(track.Transitions()[0].cutPoint, LLONG_MAX);
  EXPECT_FALSE(track.CheckInvariants(k25));
  EXPECT_EQ(track.ClipAt(LLONG_MAX - 1), nullptr);
  EXPECT_EQ(track.AdjacentEdge(LLONG_MAX - 1, true), LLONG_MAX);

  Track far = TrackOf({Video(1, LLONG_MAX - 20 * F, 10 * F)});
  EXPECT_TRUE(far.TrimTail(1, LLONG_MAX - 5 * F, k25));
  EXPECT_TRUE(far.MoveTo(1, LLONG_MAX - 5 * F));  // its end overflows: the check refuses it
  EXPECT_FALSE(far.CheckInvariants(k25));
  EXPECT_TRUE(far.RemoveAndRipple(1));
}

}  // namespace
}  // namespace rmt::project
