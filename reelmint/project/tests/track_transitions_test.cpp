#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/track.h"

namespace rmt::project {
namespace {

constexpr long long T = zo::kTicksPerSecond;
constexpr long long F = T / 25;
constexpr zo::Rational k25{25, 1};
constexpr TransitionType kDissolve{0};
constexpr TransitionType kDip{1};
constexpr TransitionType kConstantPower{55};
constexpr TransitionType kConstantGain{56};
constexpr TransitionType kSmart{57};
using Align = TransitionAlignment;

Clip ClipOf(uint64_t id, long long start, long long duration, ClipKind kind = ClipKind::Video) {
  Clip c;
  c.id = id;
  c.kind = kind;
  c.timelineStart = start;
  c.timelineDuration = duration;
  c.sourceIn = 0;
  c.sourceOut = duration;
  return c;
}

// Clips of one second at [0, 1 s) and [1 s, 2 s), ids 1 and 2.
Track TwoClips(TrackKind kind = TrackKind::Video) {
  Track track(1, kind, L"T");
  const ClipKind clipKind = kind == TrackKind::Audio ? ClipKind::Audio : ClipKind::Video;
  EXPECT_TRUE(track.Insert(ClipOf(1, 0, T, clipKind)));
  EXPECT_TRUE(track.Insert(ClipOf(2, T, T, clipKind)));
  return track;
}

Transition Placed(long long cut, long long duration, Align alignment) {
  Transition t;
  t.cutPoint = cut;
  t.duration = duration;
  t.alignment = alignment;
  return t;
}

TEST(TrackTransitionsTest, SpanFollowsTheAlignment) {
  EXPECT_EQ(Placed(100, 10, Align::StartAtCut).Start(), 100);
  EXPECT_EQ(Placed(100, 10, Align::EndAtCut).Start(), 90);
  EXPECT_EQ(Placed(100, 11, Align::Centered).Start(), 95);
  EXPECT_EQ(Placed(100, 11, Align::Centered).End(), 106);
  EXPECT_EQ(Placed(-100, -11, Align::Centered).Start(), -95);  // toward zero
  EXPECT_EQ(Placed(100, 10, static_cast<Align>(9)).Start(), 95);
  EXPECT_EQ(Placed(LLONG_MIN, 10, Align::EndAtCut).Start(), LLONG_MIN);
  EXPECT_EQ(Placed(LLONG_MAX, 10, Align::StartAtCut).End(), LLONG_MAX);
}

TEST(TrackTransitionsTest, FitRuleOnClipLengths) {
  struct Case {
    long long duration;
    Align alignment;
    bool fits;
  };
  const Case cases[] = {
      {2 * T, Align::Centered, true},      {2 * T + 1, Align::Centered, true},  // half rounds down
      {2 * T + 2, Align::Centered, false}, {3 * T, Align::Centered, false},
      {T, Align::StartAtCut, true},        {T + 1, Align::StartAtCut, false},
      {T, Align::EndAtCut, true},          {T + 1, Align::EndAtCut, false},
      {0, Align::Centered, false},         {-T, Align::StartAtCut, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    Track track = TwoClips();
    EXPECT_EQ(track.CanAddTransition(T, kDip, c.duration, c.alignment), c.fits);
    EXPECT_EQ(track.AddTransition(T, kDip, c.duration, c.alignment, 40), c.fits);
    EXPECT_EQ(track.Transitions().size(), c.fits ? 1u : 0u);
  }
}

TEST(TrackTransitionsTest, AddRecordsTheClipsAndRefusesASecondAtTheCut) {
  Track track = TwoClips();
  EXPECT_FALSE(track.AddTransition(T / 2, kDip, F, Align::Centered, 40));  // no cut there
  ASSERT_TRUE(track.AddTransition(T, kDip, F, Align::Centered, 40));
  const Transition& t = track.Transitions()[0];
  EXPECT_EQ(t.id, 40u);
  EXPECT_EQ(t.type, kDip);
  EXPECT_EQ(t.cutPoint, T);
  EXPECT_EQ(t.duration, F);
  EXPECT_EQ(t.outgoingClipId, 1u);
  EXPECT_EQ(t.incomingClipId, 2u);
  EXPECT_EQ(t.freezePhase, 0.5);
  EXPECT_TRUE(t.package.empty());
  for (const TransitionType type : {kDip, kDissolve, kSmart}) {
    EXPECT_FALSE(track.AddTransition(T, type, 2 * F, Align::StartAtCut, 41));
  }
  EXPECT_FALSE(track.AddSmartTransition(T, "wipe", F, Align::Centered, 41));

  // Free edges: before the first clip and after the last.
  ASSERT_TRUE(track.AddTransition(2 * T, kDip, F, Align::StartAtCut, 42));
  ASSERT_TRUE(track.AddTransition(0, kDip, F, Align::EndAtCut, 43));
  EXPECT_EQ(track.FindTransition(42)->outgoingClipId, 2u);
  EXPECT_EQ(track.FindTransition(42)->incomingClipId, 0u);
  EXPECT_EQ(track.FindTransition(43)->outgoingClipId, 0u);
  EXPECT_EQ(track.FindTransition(43)->incomingClipId, 1u);
  // Sorted by start.
  std::vector<uint64_t> ids;
  for (const Transition& each : track.Transitions()) ids.push_back(each.id);
  EXPECT_EQ(ids, (std::vector<uint64_t>{43, 40, 42}));
}

TEST(TrackTransitionsTest, TypesMustSuitTheTrack) {
  struct Case {
    TrackKind kind;
    TransitionType type;
    bool fits;
  };
  const Case cases[] = {
      {TrackKind::Video, kDip, true},           {TrackKind::Video, kSmart, true},
      {TrackKind::Video, kConstantPower, false}, {TrackKind::Video, kConstantGain, false},
      {TrackKind::Audio, kConstantPower, true}, {TrackKind::Audio, kConstantGain, true},
      {TrackKind::Audio, kDissolve, false},     {TrackKind::Transcript, kDip, false},
      {TrackKind::Transcript, kConstantPower, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Track track = TwoClips(c.kind);
    EXPECT_EQ(track.AddTransition(T, c.type, F, Align::Centered, 40), c.fits);
  }
}

TEST(TrackTransitionsTest, SmartTransitionsTakeTheirPackage) {
  Track track = TwoClips();
  const Track before = track;
  EXPECT_FALSE(track.AddSmartTransition(T, "Dissolve", F, Align::Centered, 40));
  EXPECT_FALSE(track.AddSmartTransition(T, "", F, Align::Centered, 40));
  EXPECT_TRUE(track.SharesDataWith(before));

  ASSERT_TRUE(track.AddSmartTransition(T, "wipe", F, Align::Centered, 7));
  const Transition& t = track.Transitions()[0];
  const TransitionPackage* wipe = FindSmartTransition("wipe");
  ASSERT_NE(wipe, nullptr);
  EXPECT_EQ(t.type, kSmart);
  EXPECT_EQ(t.package, "wipe");
  EXPECT_EQ(t.packageVersion, 1);
  EXPECT_EQ(t.packageSeed, MakeSmartTransitionSeed("wipe", 7, T));
  EXPECT_EQ(t.packageSeed, 0x48440291613d3af9ULL);
  EXPECT_EQ(t.params, wipe->params);

  // A refused placement adds nothing, package or not.
  EXPECT_FALSE(TwoClips(TrackKind::Audio).AddSmartTransition(T, "wipe", F, Align::Centered, 8));
}

TEST(TrackTransitionsTest, LookupsByTime) {
  Track track(1, TrackKind::Video, L"V1");
  for (uint64_t id = 1; id <= 4; ++id) ASSERT_TRUE(track.Insert(ClipOf(id, (id - 1) * 10 * F, 10 * F)));
  ASSERT_TRUE(track.AddTransition(10 * F, kDip, 4 * F, Align::Centered, 40));    // [8, 12)
  ASSERT_TRUE(track.AddTransition(20 * F, kDip, 10 * F, Align::EndAtCut, 41));   // [10, 20)
  ASSERT_TRUE(track.AddTransition(30 * F, kDip, 2 * F, Align::StartAtCut, 42));  // [30, 32)

  const auto at = [&](long long time) -> uint64_t {
    const Transition* t = track.TransitionAt(time);
    return t != nullptr ? t->id : 0;
  };
  EXPECT_EQ(at(8 * F - 1), 0u);
  EXPECT_EQ(at(8 * F), 40u);
  EXPECT_EQ(at(12 * F - 1), 40u);  // overlapping spans: the first found in order
  EXPECT_EQ(at(12 * F), 41u);
  EXPECT_EQ(at(20 * F - 1), 41u);  // the last tick of the span
  EXPECT_EQ(at(20 * F), 0u);       // its end
  EXPECT_EQ(at(31 * F), 42u);
  EXPECT_EQ(at(LLONG_MAX), 0u);

  using Range = std::pair<size_t, size_t>;
  EXPECT_EQ(track.TransitionRange(15 * F, 16 * F), Range(1, 2));
  EXPECT_EQ(track.TransitionRange(11 * F, 16 * F), Range(0, 2));  // steps back over the first
  EXPECT_EQ(track.TransitionRange(0, 8 * F), Range(0, 0));
  EXPECT_EQ(track.TransitionRange(20 * F, 40 * F), Range(2, 3));
  EXPECT_EQ(track.TransitionRange(16 * F, 16 * F), Range(0, 0));

  EXPECT_EQ(std::as_const(track).FindTransition(41)->cutPoint, 20 * F);
  EXPECT_EQ(std::as_const(track).FindTransition(99), nullptr);
  EXPECT_FALSE(track.RemoveTransition(99));
  EXPECT_TRUE(track.RemoveTransition(41));
  EXPECT_EQ(track.Transitions().size(), 2u);
  EXPECT_EQ(track.Transitions()[1].id, 42u);
}

TEST(TrackTransitionsTest, ReanchoringFollowsTheClips) {
  // The incoming clip of a start-at-cut transition trimmed to half its length.
  Track trimmed = TwoClips();
  ASSERT_TRUE(trimmed.AddTransition(T, kDip, 10 * F, Align::StartAtCut, 40));
  ASSERT_TRUE(trimmed.TrimTail(2, T + 5 * F, k25));
  trimmed.ReanchorTransitions();
  ASSERT_EQ(trimmed.Transitions().size(), 1u);
  EXPECT_EQ(trimmed.Transitions()[0].duration, 5 * F);

  // A start-at-cut transition at the end of the last clip keeps its length,
  // and its cut follows the clip's end.
  Track free_edge = TwoClips();
  ASSERT_TRUE(free_edge.AddTransition(2 * T, kDip, 10 * F, Align::StartAtCut, 40));
  free_edge.ReanchorTransitions();
  EXPECT_EQ(free_edge.Transitions()[0].duration, 10 * F);
  ASSERT_TRUE(free_edge.TrimTail(2, 2 * T - 5 * F, k25));
  free_edge.ReanchorTransitions();
  EXPECT_EQ(free_edge.Transitions()[0].cutPoint, 2 * T - 5 * F);
  EXPECT_EQ(free_edge.Transitions()[0].duration, 10 * F);

  // A centred transition is limited to twice the shorter clip.
  Track centred = TwoClips();
  ASSERT_TRUE(centred.AddTransition(T, kDip, 20 * F, Align::Centered, 40));
  ASSERT_TRUE(centred.TrimHead(2, T + 20 * F, k25));
  ASSERT_TRUE(centred.MoveTo(2, T));
  centred.ReanchorTransitions();
  EXPECT_EQ(centred.Transitions()[0].duration, 10 * F);
}

TEST(TrackTransitionsTest, ReanchoringDropsTransitionsWithoutACut) {
  Track moved = TwoClips();
  ASSERT_TRUE(moved.AddTransition(T, kDip, F, Align::Centered, 40));
  ASSERT_TRUE(moved.MoveTo(2, 2 * T));
  moved.ReanchorTransitions();
  EXPECT_TRUE(moved.Transitions().empty());

  Track removed = TwoClips();
  ASSERT_TRUE(removed.AddTransition(T, kDip, F, Align::Centered, 40));
  ASSERT_TRUE(removed.Remove(1));
  ASSERT_TRUE(removed.Remove(2));
  removed.ReanchorTransitions();
  EXPECT_TRUE(removed.Transitions().empty());

  // Damaged records: no clips named, an unknown alignment, a missing clip.
  Track damaged = TwoClips();
  ASSERT_TRUE(damaged.AddTransition(T, kDip, F, Align::Centered, 40));
  Track::TransitionList& list = damaged.EnsureUniqueTransitions();
  Transition orphan = list[0];
  orphan.id = 41;
  orphan.outgoingClipId = orphan.incomingClipId = 0;
  Transition odd = list[0];
  odd.id = 42;
  odd.alignment = static_cast<Align>(5);
  Transition lost = list[0];
  lost.id = 43;
  lost.outgoingClipId = 9;
  list.insert(list.end(), {orphan, odd, lost});
  damaged.ReanchorTransitions();
  ASSERT_EQ(damaged.Transitions().size(), 1u);
  EXPECT_EQ(damaged.Transitions()[0].id, 40u);

  // Only the incoming clip named, and it exists: kept at its start.
  Track one_sided = TwoClips();
  Transition incoming_only = Placed(0, F, Align::EndAtCut);
  incoming_only.id = 44;
  incoming_only.incomingClipId = 2;
  one_sided.EnsureUniqueTransitions().push_back(incoming_only);
  one_sided.ReanchorTransitions();
  ASSERT_EQ(one_sided.Transitions().size(), 1u);
  EXPECT_EQ(one_sided.Transitions()[0].cutPoint, T);
  EXPECT_EQ(one_sided.Transitions()[0].duration, F);
}

TEST(TrackTransitionsTest, ReanchoringAnUnchangedListKeepsSharingIt) {
  Track track = TwoClips();
  ASSERT_TRUE(track.AddTransition(T, kDip, F, Align::Centered, 40));
  const Track snapshot = track;
  track.ReanchorTransitions();
  EXPECT_TRUE(track.SharesDataWith(snapshot));
}

}  // namespace
}  // namespace rmt::project
