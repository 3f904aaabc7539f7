#include "reelmint/project/sequence.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "reelmint/project/project.h"

namespace rmt::project {
namespace {

constexpr long long T = zo::kTicksPerSecond;

Clip MakeClip(uint64_t id, ClipKind kind, long long start, long long duration) {
  Clip c;
  c.id = id;
  c.kind = kind;
  c.sourceId = 100;
  c.timelineStart = start;
  c.timelineDuration = duration;
  c.sourceIn = 0;
  c.sourceOut = duration;
  return c;
}

// V1 (id 1): clips 11 [0,2s) and 12 [3s,5s); V2 (id 2): clip 21 [1s,4s);
// A1 (id 3): clip 31 [0,2s) linked to 11; Transcript 1 (id 4): clip 41 [0,9s).
Sequence Fixture() {
  Sequence s;
  EXPECT_TRUE(s.AddVideoTrack(1, L"V1").Insert(MakeClip(11, ClipKind::Video, 0, 2 * T)));
  EXPECT_TRUE(s.TracksOfKind(TrackKind::Video)[0].Insert(MakeClip(12, ClipKind::Video, 3 * T, 2 * T)));
  EXPECT_TRUE(s.AddVideoTrack(2, L"V2").Insert(MakeClip(21, ClipKind::Video, T, 3 * T)));
  EXPECT_TRUE(s.AddAudioTrack(3, L"A1").Insert(MakeClip(31, ClipKind::Audio, 0, 2 * T)));
  EXPECT_TRUE(s.AddTranscriptTrack(4, L"Transcript 1").Insert(MakeClip(41, ClipKind::Transcript, 0, 9 * T)));
  s.FindClip(11)->linkGroupId = 500;
  s.FindClip(31)->linkGroupId = 500;
  s.NormalizeActiveTracks();
  return s;
}

std::vector<uint64_t> TrackIds(const std::vector<const Track*>& tracks) {
  std::vector<uint64_t> ids;
  for (const Track* t : tracks) ids.push_back(t->Id());
  return ids;
}

TEST(SequenceTest, DefaultsAndSettings) {
  const Sequence s;
  const auto& d = s.Fields();
  EXPECT_EQ(d.frameRate.num, 25);
  EXPECT_EQ(d.frameRate.den, 1);
  EXPECT_EQ(d.width, 1920);
  EXPECT_EQ(d.height, 1080);
  EXPECT_EQ(d.pixelAspect.num, 1);
  EXPECT_EQ(d.pixelAspect.den, 1);
  EXPECT_EQ(d.sampleRate, 48000);
  EXPECT_EQ(d.channelCount, 2);
  EXPECT_EQ(d.blendSpace, BlendSpace::Linear);
  EXPECT_TRUE(s.AllTracks().empty());
  EXPECT_EQ(d.inPoint, LLONG_MIN);
  EXPECT_EQ(d.outPoint, LLONG_MIN);
  EXPECT_FALSE(d.readingRules.has_value());
  EXPECT_TRUE(d.markers->empty());
  EXPECT_TRUE(s.CheckInvariants());

  SequenceSettings a = s.Settings();
  SequenceSettings b = a;
  b.frameRate = {50, 2};
  b.pixelAspect = {3, 3};
  EXPECT_EQ(a, b);  // ratios compare as ratios
  b.name = L"x";
  EXPECT_NE(a, b);
  b = a;
  b.pausedDivisor = 2;
  EXPECT_NE(a, b);
  // Cross products beyond 64 bits still compare exactly.
  a.frameRate = {LLONG_MAX, LLONG_MAX - 1};
  b = a;
  b.frameRate = {LLONG_MAX - 1, LLONG_MAX - 2};
  EXPECT_NE(a, b);

  Sequence edited = Fixture();
  const Sequence before = edited;
  SequenceSettings settings = edited.Settings();
  settings.name = L"Cut";
  settings.width = 1280;
  settings.frameRate = {30000, 1001};
  edited.ApplySettings(settings);
  EXPECT_EQ(edited.Settings(), settings);
  EXPECT_EQ(edited.AllTracks().size(), 4u);
  EXPECT_EQ(edited.Fields().activeTracks, before.Fields().activeTracks);
  EXPECT_EQ(before.Fields().width, 1920);
  EXPECT_EQ(before.Fields().name, L"");
}

TEST(SequenceTest, CopyOnWriteSharesUntilChanged) {
  Sequence s = Fixture();
  const Sequence snapshot = s;
  EXPECT_TRUE(s.SharesDataWith(snapshot));

  // Const lookups never copy.
  EXPECT_NE(static_cast<const Sequence&>(s).FindClip(21), nullptr);
  (void)static_cast<const Sequence&>(s).AllTracks();
  EXPECT_TRUE(s.SharesDataWith(snapshot));

  // Editing one clip copies the block, one track and one clip; the rest stay shared.
  s.FindClip(21)->name = L"edited";
  EXPECT_FALSE(s.SharesDataWith(snapshot));
  EXPECT_EQ(snapshot.Fields().videoTracks[1].ClipAtPosition(0).name, L"");
  EXPECT_EQ(static_cast<const Sequence&>(s).FindClip(21)->name, L"edited");
  EXPECT_TRUE(s.Fields().videoTracks[0].SharesDataWith(snapshot.Fields().videoTracks[0]));
  EXPECT_FALSE(s.Fields().videoTracks[1].SharesDataWith(snapshot.Fields().videoTracks[1]));
  EXPECT_TRUE(s.Fields().audioTracks[0].SharesDataWith(snapshot.Fields().audioTracks[0]));
  EXPECT_TRUE(s.Fields().markers.SharesWith(snapshot.Fields().markers));

  // Every edit leaves an earlier copy as it was.
  const std::vector<std::function<void(Sequence&)>> edits = {
      [](Sequence& x) { x.EnsureUniqueMarkers().push_back(Marker{90, T, 0, L"m", L"", 0, 0}); },
      [](Sequence& x) { x.EnsureUniqueTranscriptGroups().push_back(TranscriptGroup{91, L"g", 0, false, 0, T}); },
      [](Sequence& x) { x.AddVideoTrack(92, L"V3"); },
      [](Sequence& x) { x.TracksOfKind(TrackKind::Audio)[0].SetName(L"Music"); },
      [](Sequence& x) { x.FindTrack(1)->Remove(12); },
      [](Sequence& x) { x.EnsureUnique().selection.push_back(11); },
      [](Sequence& x) {
        x.FindTrack(3)->Remove(31);
        DropBondsWithOneMember(x);
      },
      [](Sequence& x) {
        Project ids;
        ids.RegisterId(92);
        (void)command_detail::AppendTrack(ids, x, TrackKind::Transcript);
      },
  };
  for (size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(i);
    Sequence edited = Fixture();
    const Sequence copy = edited;
    const Sequence pristine = Fixture();
    edits[i](edited);
    EXPECT_FALSE(edited.SharesDataWith(copy));
    EXPECT_EQ(copy.Fields().markers->size(), 0u);
    EXPECT_EQ(copy.Fields().transcriptGroups->size(), 0u);
    EXPECT_EQ(TrackIds(copy.AllTracks()), (std::vector<uint64_t>{1, 2, 4, 3}));
    EXPECT_EQ(copy.Fields().audioTracks[0].Name(), L"A1");
    EXPECT_EQ(copy.Fields().videoTracks[0].ClipCount(), 2u);
    EXPECT_EQ(copy.Fields().audioTracks[0].ClipCount(), 1u);
    EXPECT_EQ(copy.FindClip(11)->linkGroupId, 500u);
    EXPECT_TRUE(copy.Fields().selection.empty());
    EXPECT_EQ(copy.Fields().activeTracks, pristine.Fields().activeTracks);
  }
}

TEST(SequenceTest, TrackOrderLookupsAndAppendNames) {
  Sequence s = Fixture();
  const Sequence& view = s;
  EXPECT_EQ(TrackIds(view.AllTracks()), (std::vector<uint64_t>{1, 2, 4, 3}));
  EXPECT_EQ(TrackIds(view.CompositeOrder()), (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(view.IndexInKind(2), 1);
  EXPECT_EQ(view.IndexInKind(3), 0);
  EXPECT_EQ(view.IndexInKind(77), -1);
  EXPECT_EQ(view.IndexInKind(view.Fields().transcriptTracks[0]), 0);
  EXPECT_EQ(view.FindTrack(77), nullptr);
  EXPECT_EQ(view.FindTrackOfClip(31)->Id(), 3u);
  EXPECT_EQ(view.FindTrackOfClip(77), nullptr);
  EXPECT_EQ(&view.TracksOfKind(static_cast<TrackKind>(9)), &view.Fields().videoTracks);

  // A clip on a track whose id repeats an earlier track's is still reached
  // for editing.
  Sequence repeated = Fixture();
  repeated.AddVideoTrack(1, L"again").Insert(MakeClip(51, ClipKind::Video, 0, T));
  ASSERT_NE(repeated.FindClip(51), nullptr);
  EXPECT_EQ(repeated.FindTrackOfClip(51)->Name(), L"again");
  EXPECT_EQ(repeated.FindClip(77), nullptr);

  Project ids;
  ids.RegisterId(9);
  Track* v3 = command_detail::AppendTrack(ids, s, TrackKind::Video);
  ASSERT_NE(v3, nullptr);
  EXPECT_EQ(v3->Name(), L"V3");
  EXPECT_EQ(v3->Id(), 10u);
  EXPECT_EQ(command_detail::AppendTrack(ids, s, TrackKind::Audio)->Name(), L"A2");
  EXPECT_EQ(command_detail::AppendTrack(ids, s, TrackKind::Transcript)->Name(), L"Transcript 2");
  // Removing V1 and appending again repeats "V3".
  auto& video = s.TracksOfKind(TrackKind::Video);
  video.erase(video.begin());
  EXPECT_EQ(command_detail::AppendTrack(ids, s, TrackKind::Video)->Name(), L"V3");
  const size_t count = s.AllTracks().size();
  const uint64_t counter = ids.IdCounter();
  EXPECT_EQ(command_detail::AppendTrack(ids, s, static_cast<TrackKind>(7)), nullptr);
  EXPECT_EQ(s.AllTracks().size(), count);
  EXPECT_EQ(ids.IdCounter(), counter);
  // The removed active track was replaced by the first unlocked one.
  EXPECT_EQ(s.Fields().activeTracks.video, 2u);
}

TEST(SequenceTest, ActiveTracksFollowLocksAndTargets) {
  Sequence s = Fixture();
  EXPECT_EQ(s.Fields().activeTracks, (ActiveTracks{1, 4, 3}));
  EXPECT_EQ(s.ActiveTrack(TrackKind::Video)->Id(), 1u);
  EXPECT_EQ(s.ActiveTrack(static_cast<TrackKind>(5)), nullptr);

  Project ids;
  ids.RegisterId(4);
  command_detail::AppendTrack(ids, s, TrackKind::Video);  // V3, id 5
  s.FindTrack(2)->EnsureUnique().targeted = false;
  s.FindTrack(1)->EnsureUnique().locked = true;
  EXPECT_EQ(s.ActiveTrack(TrackKind::Video), nullptr);  // locked
  s.NormalizeActiveTracks();
  EXPECT_EQ(s.Fields().activeTracks.video, 5u);  // first targeted unlocked
  s.FindTrack(5)->EnsureUnique().targeted = false;
  s.EnsureUnique().activeTracks.video = 1;
  s.NormalizeActiveTracks();
  EXPECT_EQ(s.Fields().activeTracks.video, 2u);  // first unlocked
  for (uint64_t id : {2, 5}) s.FindTrack(id)->EnsureUnique().locked = true;
  s.NormalizeActiveTracks();
  EXPECT_EQ(s.Fields().activeTracks.video, 0u);
  EXPECT_EQ(s.ActiveTrack(TrackKind::Video), nullptr);

  // An active id naming a track of another kind answers none.
  s.EnsureUnique().activeTracks.audio = 4;
  EXPECT_EQ(s.ActiveTrack(TrackKind::Audio), nullptr);
  s.NormalizeActiveTracks();
  EXPECT_EQ(s.Fields().activeTracks.audio, 3u);
  s.TracksOfKind(TrackKind::Transcript).clear();
  s.NormalizeActiveTracks();
  EXPECT_EQ(s.Fields().activeTracks.transcript, 0u);
}

TEST(SequenceTest, LinkedClipsAndBonds) {
  Sequence s = Fixture();
  EXPECT_EQ(s.LinkedClips(11), (std::vector<uint64_t>{11, 31}));
  EXPECT_EQ(s.LinkedClips(31), (std::vector<uint64_t>{31, 11}));
  EXPECT_EQ(s.LinkedClips(21), (std::vector<uint64_t>{21}));
  EXPECT_TRUE(s.LinkedClips(77).empty());
  // A group joins clips too, in all-track order.
  for (uint64_t id : {12, 21, 41}) s.FindClip(id)->groupId = 600;
  EXPECT_EQ(s.LinkedClips(21), (std::vector<uint64_t>{21, 12, 41}));

  // Nothing lone: no copy at all.
  const Sequence untouched = s;
  DropBondsWithOneMember(s);
  EXPECT_TRUE(s.SharesDataWith(untouched));

  // The audio half goes: the picture loses its link; the group of three
  // that loses one keeps its id.
  ASSERT_TRUE(s.FindTrack(3)->Remove(31));
  ASSERT_TRUE(s.FindTrack(4)->Remove(41));
  const Sequence before = s;
  DropBondsWithOneMember(s);
  const Sequence& view = s;
  EXPECT_EQ(view.FindClip(11)->linkGroupId, 0u);
  EXPECT_EQ(view.FindClip(12)->groupId, 600u);
  EXPECT_EQ(view.FindClip(21)->groupId, 600u);
  EXPECT_EQ(before.FindClip(11)->linkGroupId, 500u);
  // Only the track holding the lone clip was copied.
  EXPECT_TRUE(s.Fields().videoTracks[1].SharesDataWith(before.Fields().videoTracks[1]));

  ASSERT_TRUE(s.FindTrack(1)->Remove(12));
  DropBondsWithOneMember(s);
  EXPECT_EQ(view.FindClip(21)->groupId, 0u);
}

TEST(SequenceTest, ExtentsAndEditPoints) {
  const Sequence empty;
  EXPECT_EQ(empty.Duration(), 0);
  EXPECT_EQ(empty.ViewExtent(), 0);
  EXPECT_EQ(empty.EditPoints(false), (std::vector<long long>{0}));
  EXPECT_EQ(empty.AdjacentEdit(T, false, false), 0);
  EXPECT_EQ(empty.AdjacentEdit(0, false, false), std::nullopt);
  EXPECT_EQ(empty.AdjacentEdit(-5, false, false), std::nullopt);
  EXPECT_EQ(empty.AdjacentEdit(0, true, false), std::nullopt);

  Sequence s = Fixture();
  EXPECT_EQ(s.Duration(), 5 * T);    // the transcript clip ending at 9 s does not count
  EXPECT_EQ(s.ViewExtent(), 9 * T);  // but the view extends to it
  EXPECT_EQ(s.EditPoints(false), (std::vector<long long>{0, T, 2 * T, 3 * T, 4 * T, 5 * T, 9 * T}));
  for (uint64_t id : {2, 3, 4}) s.FindTrack(id)->EnsureUnique().targeted = false;
  EXPECT_EQ(s.EditPoints(true), (std::vector<long long>{0, 2 * T, 3 * T, 5 * T}));

  struct Case {
    long long time;
    bool forward;
    bool targetedOnly;
    std::optional<long long> expected;
  };
  const Case cases[] = {
      {T / 2, false, false, 0},              // inside the first clip: its start
      {2 * T + 1, true, false, 3 * T},
      {2 * T + 1, false, false, 2 * T},
      {2 * T + 1, true, true, 3 * T},
      {9 * T, true, false, std::nullopt},   // after the last end
      {5 * T, true, true, std::nullopt},
      {6 * T, false, true, 5 * T},
      {LLONG_MAX, false, false, 9 * T},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(s.AdjacentEdit(c.time, c.forward, c.targetedOnly), c.expected);
  }

  // Before the first clip (after 0) backward answers the sequence start.
  Sequence late;
  late.AddVideoTrack(1, L"V1").Insert(MakeClip(7, ClipKind::Video, 4 * T, T));
  EXPECT_EQ(late.AdjacentEdit(2 * T, false, false), 0);
  EXPECT_EQ(late.AdjacentEdit(4 * T + 1, false, false), 4 * T);

  // A clip ending at the top of the tick range saturates instead of wrapping.
  Sequence edge;
  edge.AddVideoTrack(1, L"V1").Insert(MakeClip(7, ClipKind::Video, LLONG_MAX - T, T));
  EXPECT_EQ(edge.Duration(), LLONG_MAX);
  EXPECT_EQ(edge.EditPoints(false).back(), LLONG_MAX);
}

TEST(SequenceTest, Snap) {
  Sequence s = Fixture();  // edges 0,1,2,3,4,5,9 s
  s.EnsureUnique().playhead = 6 * T;
  s.EnsureUniqueMarkers().push_back(Marker{90, 7 * T, 0, L"", L"", 0, 0});

  struct Case {
    long long time;
    long long tolerance;
    uint64_t except;
    long long expected;
  };
  const Case cases[] = {
      {2 * T + 10, 20, 0, 2 * T},
      {2 * T + 10, 9, 0, 2 * T + 10},      // out of reach
      {2 * T, 0, 0, 2 * T},                // tolerance 0: an exact hit
      {2 * T + 1, 0, 0, 2 * T + 1},        // tolerance 0: nothing else
      {2 * T + 1, -5, 0, 2 * T + 1},       // a negative tolerance never snaps
      {2 * T, -1, 0, 2 * T},
      {5 * T + T / 2, T / 2, 0, 5 * T},    // clip end and playhead equally near: the clip end
      {6 * T + 3, 10, 0, 6 * T},           // playhead
      {7 * T - 3, 10, 0, 7 * T},           // marker
      {5, 10, 0, 0},                       // the sequence start
      {9 * T - 4, 10, 0, 9 * T},
      {9 * T - 4, 10, 41, 9 * T - 4},      // the excepted clip's edges do not count
      {T + 4, 10, 21, T + 4},
      {LLONG_MAX - 2, LLONG_MAX, 0, 9 * T},  // wide tolerance near the top: no overflow
      {LLONG_MIN, 10, 0, LLONG_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(s.Snap(c.time, c.tolerance, c.except), c.expected);
  }
}

TEST(SequenceTest, Invariants) {
  EXPECT_TRUE(Fixture().CheckInvariants());

  const std::vector<std::pair<const char*, std::function<void(Sequence&)>>> broken = {
      {"same clip id on two tracks",
       [](Sequence& s) { s.FindTrack(2)->Insert(MakeClip(11, ClipKind::Video, 6 * T, T)); }},
      {"audio clip on a video track",
       [](Sequence& s) { s.FindTrack(2)->Insert(MakeClip(50, ClipKind::Audio, 6 * T, T)); }},
      {"video clip on an audio track",
       [](Sequence& s) { s.FindTrack(3)->Insert(MakeClip(50, ClipKind::Video, 6 * T, T)); }},
      {"kind beyond the table",
       [](Sequence& s) { s.FindTrack(2)->Insert(MakeClip(50, static_cast<ClipKind>(12), 6 * T, T)); }},
      {"out equal to in",
       [](Sequence& s) {
         s.EnsureUnique().inPoint = T;
         s.EnsureUnique().outPoint = T;
       }},
      {"negative in", [](Sequence& s) { s.EnsureUnique().inPoint = -1; }},
      {"negative out without in", [](Sequence& s) { s.EnsureUnique().outPoint = -1; }},
      {"track id equal to a clip id", [](Sequence& s) { s.AddVideoTrack(11, L"V3"); }},
      {"zero track id", [](Sequence& s) { s.AddAudioTrack(0, L"A2"); }},
      {"effect id repeats a clip id",
       [](Sequence& s) {
         Effect e;
         e.id = 21;
         s.FindClip(11)->effects.push_back(e);
       }},
      {"audio effect on a video clip",
       [](Sequence& s) {
         Effect e;
         e.id = 70;
         e.type = EffectType{42};
         s.FindClip(11)->effects.push_back(e);
       }},
      {"picture effect on an audio clip",
       [](Sequence& s) {
         Effect e;
         e.id = 70;
         e.type = EffectType{3};
         s.FindClip(31)->effects.push_back(e);
       }},
      {"any effect on a transcript clip",
       [](Sequence& s) {
         Effect e;
         e.id = 70;
         e.type = EffectType{42};
         s.FindClip(41)->effects.push_back(e);
       }},
      {"transition of zero length",
       [](Sequence& s) {
         Transition t;
         t.id = 70;
         t.outgoingClipId = 11;
         s.FindTrack(1)->EnsureUniqueTransitions().push_back(t);
       }},
      {"transition naming no clip",
       [](Sequence& s) {
         Transition t;
         t.id = 70;
         t.duration = 1;
         s.FindTrack(1)->EnsureUniqueTransitions().push_back(t);
       }},
      {"transition naming a clip of another track",
       [](Sequence& s) {
         Transition t;
         t.id = 70;
         t.duration = 1;
         t.outgoingClipId = 21;
         s.FindTrack(1)->EnsureUniqueTransitions().push_back(t);
       }},
      {"transition longer than its clip allows",
       [](Sequence& s) {
         Transition t;
         t.id = 70;
         t.cutPoint = 2 * T;
         t.duration = 4 * T + 2;  // centred: half of it before the cut
         t.outgoingClipId = 11;
         s.FindTrack(1)->EnsureUniqueTransitions().push_back(t);
       }},
      {"crossfade on a video track",
       [](Sequence& s) {
         Transition t;
         t.id = 70;
         t.type = TransitionType{55};
         t.duration = 1;
         t.outgoingClipId = 11;
         s.FindTrack(1)->EnsureUniqueTransitions().push_back(t);
       }},
      {"dissolve on an audio track",
       [](Sequence& s) {
         Transition t;
         t.id = 70;
         t.duration = 1;
         t.outgoingClipId = 31;
         s.FindTrack(3)->EnsureUniqueTransitions().push_back(t);
       }},
      {"track breaking its own order",
       [](Sequence& s) { s.FindTrack(2)->AppendClipForProjectIO(MakeClip(50, ClipKind::Video, 0, T)); }},
  };
  for (const auto& [name, edit] : broken) {
    SCOPED_TRACE(name);
    Sequence s = Fixture();
    edit(s);
    EXPECT_FALSE(s.CheckInvariants());
  }

  const std::vector<std::pair<const char*, std::function<void(Sequence&)>>> fine = {
      {"in and out set", [](Sequence& s) {
         s.EnsureUnique().inPoint = 0;
         s.EnsureUnique().outPoint = 1;
       }},
      {"out alone", [](Sequence& s) { s.EnsureUnique().outPoint = 0; }},
      {"audio effect on an audio clip",
       [](Sequence& s) {
         Effect e;
         e.id = 70;
         e.type = EffectType{71};
         s.FindClip(31)->effects.push_back(e);
       }},
      {"transition at the end of a clip",
       [](Sequence& s) { ASSERT_TRUE(s.FindTrack(1)->AddTransition(2 * T, TransitionType{0}, T,
                                                                   TransitionAlignment::EndAtCut, 70)); }},
      {"crossfade on the audio track",
       [](Sequence& s) { ASSERT_TRUE(s.FindTrack(3)->AddTransition(2 * T, TransitionType{56}, T,
                                                                   TransitionAlignment::EndAtCut, 70)); }},
  };
  for (const auto& [name, edit] : fine) {
    SCOPED_TRACE(name);
    Sequence s = Fixture();
    edit(s);
    EXPECT_TRUE(s.CheckInvariants());
  }
}

}  // namespace
}  // namespace rmt::project
