#include "reelmint/project/edited_tracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "reelmint/project/edit_bases.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project::command_detail {
namespace {

using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;

constexpr TransitionType kDissolve{0};
constexpr EffectType kVideoEffect{1};
constexpr EffectType kAudioEffect{42};

// V1, V2, V3 and A1 of 12 one-second clips each, a second apart. Clip k of
// V1 and of A1 share link group 9000 + k; clip k of V2 and V3 share group
// 9500 + k. Every clip has one effect of its domain, and V1 has a dissolve at
// each cut between touching clips 0-1, 4-5, 8-9.
struct Fixture {
  Project project;
  uint64_t sequenceId = 0;

  Fixture() {
    sequenceId = project.CreateSequence(L"Seq", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    Sequence& s = *project.FindSequence(sequenceId);
    AppendTrack(project, s, TrackKind::Video);
    AppendTrack(project, s, TrackKind::Video);
    project.RegisterId(1000);
    for (Track* track : s.AllTracks()) {
      const bool audio = track->Kind() == TrackKind::Audio;
      const bool v1 = track == &s.TracksOfKind(TrackKind::Video)[0];
      for (int k = 0; k < 12; ++k) {
        // On V1 clips 0-1, 4-5 and 8-9 touch so that they can hold a dissolve.
        const long long start = (v1 && k % 4 == 1) ? (2 * k - 1) * kSecond : 2 * k * kSecond;
        Clip c = MakeClip(project.NextId(), audio ? ClipKind::Audio : ClipKind::Video, 0, start, kSecond);
        Effect effect;
        effect.id = project.NextId();
        effect.type = audio ? kAudioEffect : kVideoEffect;
        c.effects.push_back(effect);
        if (v1 || audio) c.linkGroupId = 9000 + k;
        if (!v1 && !audio) c.groupId = 9500 + k;
        EXPECT_TRUE(track->Insert(c));
      }
      if (v1) {
        for (long long cut : {kSecond, 9 * kSecond, 17 * kSecond}) {
          EXPECT_TRUE(track->AddTransition(cut, kDissolve, kSecond / 2, TransitionAlignment::Centered,
                                           project.NextId()));
        }
      }
    }
    EXPECT_TRUE(s.CheckInvariants());
  }
  Sequence& Seq() { return *project.FindSequence(sequenceId); }
};

// Everything the rules and the settling look at, as text.
std::wstring Fingerprint(const Sequence& s) {
  std::wstring out = std::to_wstring(s.Fields().inPoint) + L"/" + std::to_wstring(s.Fields().outPoint);
  for (const Track* t : s.AllTracks()) {
    out += L"\nT" + std::to_wstring(t->Id()) + L":" + std::to_wstring(static_cast<int>(t->Kind()));
    for (size_t i = 0; i < t->ClipCount(); ++i) {
      const Clip& c = t->ClipAtPosition(i);
      out += L" c" + std::to_wstring(c.id) + L"@" + std::to_wstring(c.timelineStart) + L"+" +
             std::to_wstring(c.timelineDuration) + L"g" + std::to_wstring(c.groupId) + L"l" +
             std::to_wstring(c.linkGroupId) + L"k" + std::to_wstring(static_cast<int>(c.kind));
      for (const Effect& e : c.effects) out += L"e" + std::to_wstring(e.id) + L"." + std::to_wstring(static_cast<int>(e.type));
    }
    for (const Transition& tr : t->Transitions()) {
      out += L" x" + std::to_wstring(tr.id) + L"@" + std::to_wstring(tr.cutPoint) + L"+" +
             std::to_wstring(tr.duration) + L"o" + std::to_wstring(tr.outgoingClipId) + L"i" +
             std::to_wstring(tr.incomingClipId);
    }
  }
  return out;
}

// The whole-sequence settling the narrowed one must match: the edit on a
// copy, every track re-anchored, lone bonds dropped, every rule checked.
// Answers whether it holds and the sequence it leaves.
std::pair<bool, std::wstring> WholeSequenceOutcome(const Project& project, uint64_t sequenceId,
                                                   const SequenceEdit::EditFunction& edit) {
  Project copy = project;
  Sequence* s = copy.FindSequence(sequenceId);
  if (edit(copy, *s) != EditResult::Applied) return {false, L""};
  s = copy.FindSequence(sequenceId);
  for (Track* t : s->AllTracks()) t->ReanchorTransitions();
  DropBondsWithOneMember(*s);
  return {s->CheckInvariants(), Fingerprint(*s)};
}

// All clip, effect, transition and track ids of the sequence.
std::vector<uint64_t> AllIds(const Sequence& s) {
  std::vector<uint64_t> ids;
  for (const Track* t : s.AllTracks()) {
    ids.push_back(t->Id());
    for (size_t i = 0; i < t->ClipCount(); ++i) {
      ids.push_back(t->ClipAtPosition(i).id);
      for (const Effect& e : t->ClipAtPosition(i).effects) ids.push_back(e.id);
    }
    for (const Transition& tr : t->Transitions()) ids.push_back(tr.id);
  }
  return ids;
}

// One random edit, its choices drawn up front so that the same function can
// run on the reference copy and through the command.
SequenceEdit::EditFunction RandomEdit(std::mt19937& rng, const Sequence& s) {
  auto pick = [&rng](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
  const std::vector<const Track*> tracks = s.AllTracks();
  if (tracks.empty()) {
    return [](Project& p, Sequence& q) {
      AppendTrack(p, q, TrackKind::Video);
      return EditResult::Applied;
    };
  }
  const size_t trackPos = pick(tracks.size());
  const Track& track = *tracks[trackPos];
  const uint64_t trackId = track.Id();
  const TrackKind kind = track.Kind();
  const uint64_t clipId = track.ClipCount() > 0 ? track.ClipAtPosition(pick(track.ClipCount())).id : 0;
  const std::vector<uint64_t> ids = AllIds(s);
  const uint64_t someId = ids[pick(ids.size())];
  const bool fresh = pick(3) != 0;  // a new id more often than a reused one
  const long long delta = (static_cast<long long>(pick(9)) - 4) * kSecond / 2;
  const uint64_t bond = 9000 + pick(12);
  const bool direct = pick(2) == 0;
  const bool sameDomain = pick(4) != 0;
  switch (pick(10)) {
    case 0:  // nudge a clip, possibly onto a neighbour
      return [=](Project&, Sequence& q) {
        Track* t = q.FindTrack(trackId);
        const Clip* c = t->FindClip(clipId);
        if (c == nullptr) return EditResult::NothingToDo;
        const long long start = std::max(0LL, c->timelineStart + delta);
        if (!direct) return t->MoveTo(clipId, start) ? EditResult::Applied : EditResult::Refused;
        t->FindClip(clipId)->timelineStart = start;  // unchecked: may overlap or unsort
        return EditResult::Applied;
      };
    case 1:  // remove a clip, perhaps leaving its bond with one member
      return [=](Project&, Sequence& q) {
        return q.FindTrack(trackId)->Remove(clipId) ? EditResult::Applied : EditResult::NothingToDo;
      };
    case 2:  // renumber a clip
      return [=](Project& p, Sequence& q) {
        Track* t = q.FindTrack(trackId);
        const Clip* c = t->FindClip(clipId);
        if (c == nullptr) return EditResult::NothingToDo;
        Clip copy = *c;
        t->Remove(clipId);
        copy.id = fresh ? p.NextId() : someId;
        t->Insert(copy);
        return EditResult::Applied;
      };
    case 3:  // add an effect, of either domain
      return [=](Project& p, Sequence& q) {
        Clip* c = q.FindTrack(trackId)->FindClip(clipId);
        if (c == nullptr) return EditResult::NothingToDo;
        Effect e;
        e.id = fresh ? p.NextId() : someId;
        e.type = (kind == TrackKind::Audio) == sameDomain ? kAudioEffect : kVideoEffect;
        c->effects.push_back(e);
        return EditResult::Applied;
      };
    case 4:  // rebond a clip
      return [=](Project&, Sequence& q) {
        Clip* c = q.FindTrack(trackId)->FindClip(clipId);
        if (c == nullptr) return EditResult::NothingToDo;
        c->linkGroupId = fresh ? 0 : bond;
        return EditResult::Applied;
      };
    case 5:  // a new track with one clip
      return [=](Project& p, Sequence& q) {
        Track* t = AppendTrack(p, q, kind);
        const uint64_t id = fresh ? p.NextId() : someId;
        t->Insert(MakeClip(id, kind == TrackKind::Audio ? ClipKind::Audio : ClipKind::Video, 0, 0, kSecond));
        return EditResult::Applied;
      };
    case 6:  // drop a track
      return [=](Project&, Sequence& q) {
        Sequence::TrackList& list = q.TracksOfKind(kind);
        for (size_t i = 0; i < list.size(); ++i) {
          if (list[i].Id() == trackId) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return EditResult::Applied;
          }
        }
        return EditResult::NothingToDo;
      };
    case 7:  // marks, sometimes the wrong way round
      return [=](Project&, Sequence& q) {
        q.EnsureUnique().inPoint = 4 * kSecond;
        q.EnsureUnique().outPoint = 4 * kSecond + delta;
        return EditResult::Applied;
      };
    case 8:  // split a clip, which may cut a transition's clip short
      return [=](Project& p, Sequence& q) {
        Track* t = q.FindTrack(trackId);
        const Clip* c = t->FindClip(clipId);
        if (c == nullptr) return EditResult::NothingToDo;
        const long long at = c->timelineStart + kSecond / 4;
        return t->SplitAt(at, fresh ? p.NextId() : someId, q.Fields().frameRate) != 0 ? EditResult::Applied
                                                                                       : EditResult::NothingToDo;
      };
    default:  // copy a track handle onto the end of its list
      return [=](Project&, Sequence& q) {
        Sequence::TrackList& list = q.TracksOfKind(kind);
        const Track* t = q.FindTrack(trackId);
        if (t == nullptr) return EditResult::NothingToDo;
        list.push_back(*t);
        return EditResult::Applied;
      };
  }
}

TEST(EditedTracksTest, RandomEditsSettleLikeTheWholeSequence) {
  Fixture f;
  std::mt19937 rng(20261218);
  int applied = 0;
  int refused = 0;
  for (int step = 0; step < 400; ++step) {
    SequenceEdit::EditFunction edit = RandomEdit(rng, f.Seq());
    const std::wstring before = Fingerprint(f.Seq());
    const auto [expectOk, expected] = WholeSequenceOutcome(f.project, f.sequenceId, edit);
    SequenceEdit command(L"Random", f.sequenceId, edit, true);
    const bool ok = command.Apply(f.project);
    ASSERT_EQ(ok, expectOk) << "step " << step;
    ASSERT_TRUE(f.Seq().CheckInvariants()) << "step " << step;
    if (ok) {
      ++applied;
      ASSERT_EQ(Fingerprint(f.Seq()), expected) << "step " << step;
      if (step % 7 == 0) {  // undo and redo go through the snapshots
        ASSERT_TRUE(command.Revert(f.project));
        ASSERT_EQ(Fingerprint(f.Seq()), before);
        ASSERT_TRUE(command.Apply(f.project));
        ASSERT_EQ(Fingerprint(f.Seq()), expected);
      }
    } else {
      ++refused;
      ASSERT_EQ(Fingerprint(f.Seq()), before) << "step " << step;
    }
  }
  // The run exercised both outcomes.
  EXPECT_GT(applied, 50);
  EXPECT_GT(refused, 50);
}

TEST(EditedTracksTest, BreakingEditsAreRefusedAsByTheWholeSequenceCheck) {
  struct Case {
    const char* what;
    SequenceEdit::EditFunction edit;
  };
  // Ids in the fixture: V1 is the sequence's first track; its first clip
  // carries the first clip id, A1's first clip the link partner.
  Fixture probe;
  const Sequence& s = probe.Seq();
  const Track& v1 = s.TracksOfKind(TrackKind::Video)[0];
  const Track& v3 = s.TracksOfKind(TrackKind::Video)[2];
  const Track& a1 = s.TracksOfKind(TrackKind::Audio)[0];
  const uint64_t v1Id = v1.Id();
  const uint64_t v1Clip = v1.ClipAtPosition(3).id;
  const uint64_t v3Clip = v3.ClipAtPosition(0).id;
  const uint64_t v3Effect = v3.ClipAtPosition(0).effects[0].id;
  const uint64_t a1Id = a1.Id();
  const uint64_t v1Transition = v1.Transitions()[0].id;
  auto onV1Clip = [v1Id, v1Clip](std::function<void(Project&, Clip&)> change) {
    return [=](Project& p, Sequence& q) {
      change(p, *q.FindTrack(v1Id)->FindClip(v1Clip));
      return EditResult::Applied;
    };
  };
  const Case cases[] = {
      {"overlap on the edited track", onV1Clip([](Project&, Clip& c) { c.timelineStart -= 3 * kSecond / 2; })},
      {"zero length", onV1Clip([](Project&, Clip& c) { c.timelineDuration = 0; })},
      {"effect id of an untouched track", onV1Clip([=](Project&, Clip& c) {
         Effect e;
         e.id = v3Effect;
         e.type = kVideoEffect;
         c.effects.push_back(e);
       })},
      {"effect id of an untouched track's clip", onV1Clip([=](Project&, Clip& c) { c.effects[0].id = v3Clip; })},
      {"clip id equal to an untouched track's id", [=](Project&, Sequence& q) {
         Track* t = q.FindTrack(v1Id);
         return t->Insert(MakeClip(a1Id, ClipKind::Video, 0, 100 * kSecond, kSecond)) ? EditResult::Applied
                                                                                      : EditResult::Refused;
       }},
      {"transition id of the same track", onV1Clip([=](Project&, Clip& c) { c.effects[0].id = v1Transition; })},
      {"zero effect id", onV1Clip([](Project&, Clip& c) { c.effects[0].id = 0; })},
      {"audio effect on a video clip", onV1Clip([](Project&, Clip& c) { c.effects[0].type = kAudioEffect; })},
      {"audio clip on a video track", onV1Clip([](Project&, Clip& c) { c.kind = ClipKind::Audio; })},
      {"in point after out point", [](Project&, Sequence& q) {
         q.EnsureUnique().inPoint = 5 * kSecond;
         q.EnsureUnique().outPoint = 2 * kSecond;
         return EditResult::Applied;
       }},
      {"the same track twice", [=](Project&, Sequence& q) {
         q.TracksOfKind(TrackKind::Video).push_back(*q.FindTrack(v1Id));
         return EditResult::Applied;
       }},
      {"a new track reusing an untouched track's id", [=](Project& p, Sequence& q) {
         AppendTrack(p, q, TrackKind::Audio)->EnsureUnique().id = v1Id;
         return EditResult::Applied;
       }},
  };
  for (const Case& c : cases) {
    Fixture f;
    const std::wstring before = Fingerprint(f.Seq());
    EXPECT_FALSE(WholeSequenceOutcome(f.project, f.sequenceId, c.edit).first) << c.what;
    SequenceEdit command(L"Break", f.sequenceId, c.edit, true);
    EXPECT_FALSE(command.Apply(f.project)) << c.what;
    EXPECT_FALSE(command.NothingToDo()) << c.what;
    EXPECT_EQ(Fingerprint(f.Seq()), before) << c.what;
  }
}

TEST(EditedTracksTest, ABondLeftWithOneMemberIsDissolvedOnItsUntouchedTrack) {
  Fixture f;
  const Track& v1 = f.Seq().TracksOfKind(TrackKind::Video)[0];
  const uint64_t v1Id = v1.Id();
  const uint64_t linked = v1.ClipAtPosition(2).id;  // link 9002, partner on A1
  const uint64_t partner = f.Seq().TracksOfKind(TrackKind::Audio)[0].ClipAtPosition(2).id;
  SequenceEdit remove(L"Remove", f.sequenceId, [=](Project&, Sequence& q) {
    return q.FindTrack(v1Id)->Remove(linked) ? EditResult::Applied : EditResult::Refused;
  }, true);
  ASSERT_TRUE(remove.Apply(f.project));
  EXPECT_EQ(f.Seq().FindClip(partner)->linkGroupId, 0u);
  ASSERT_TRUE(remove.Revert(f.project));
  EXPECT_EQ(f.Seq().FindClip(partner)->linkGroupId, 9002u);

  // A group of three that loses one member keeps the other two.
  const uint64_t v2Clip = f.Seq().TracksOfKind(TrackKind::Video)[1].ClipAtPosition(5).id;
  const uint64_t a1Clip = f.Seq().TracksOfKind(TrackKind::Audio)[0].ClipAtPosition(5).id;
  SequenceEdit join(L"Join", f.sequenceId, [=](Project&, Sequence& q) {
    q.FindClip(v2Clip)->linkGroupId = 9005;
    return EditResult::Applied;
  }, true);
  ASSERT_TRUE(join.Apply(f.project));
  const uint64_t v1Clip5 = f.Seq().TracksOfKind(TrackKind::Video)[0].ClipAtPosition(5).id;
  SequenceEdit drop(L"Drop", f.sequenceId, [=](Project&, Sequence& q) {
    return q.FindTrack(v1Id)->Remove(v1Clip5) ? EditResult::Applied : EditResult::Refused;
  }, true);
  ASSERT_TRUE(drop.Apply(f.project));
  EXPECT_EQ(f.Seq().FindClip(v2Clip)->linkGroupId, 9005u);
  EXPECT_EQ(f.Seq().FindClip(a1Clip)->linkGroupId, 9005u);
}

TEST(EditedTracksTest, UntouchedTracksKeepTheirBlocks) {
  Fixture f;
  const Sequence before = f.Seq();
  const uint64_t v1Id = before.TracksOfKind(TrackKind::Video)[0].Id();
  const uint64_t clip = before.TracksOfKind(TrackKind::Video)[0].ClipAtPosition(11).id;
  SequenceEdit nudge(L"Nudge", f.sequenceId, [=](Project&, Sequence& q) {
    return q.FindTrack(v1Id)->MoveTo(clip, 30 * kSecond) ? EditResult::Applied : EditResult::Refused;
  }, true);
  ASSERT_TRUE(nudge.Apply(f.project));
  const std::vector<const Track*> was = before.AllTracks();
  const std::vector<const Track*> now = std::as_const(f.Seq()).AllTracks();
  ASSERT_EQ(was.size(), now.size());
  EXPECT_FALSE(now[0]->SharesDataWith(*was[0]));
  for (size_t i = 1; i < now.size(); ++i) EXPECT_TRUE(now[i]->SharesDataWith(*was[i])) << i;
}

TEST(EditedTracksTest, ARefusedEditGivesBackItsIdsUnlessTheProjectKeptOne) {
  // Ids issued into the sequence only: the counter goes back with it.
  Fixture f;
  const uint64_t counter = f.project.IdCounter();
  const uint64_t v1Id = f.Seq().TracksOfKind(TrackKind::Video)[0].Id();
  SequenceEdit overlap(L"Overlap", f.sequenceId, [=](Project& p, Sequence& q) {
    Track* t = q.FindTrack(v1Id);
    t->Insert(MakeClip(p.NextId(), ClipKind::Video, 0, 100 * kSecond, kSecond));
    t->SplitAt(100 * kSecond + kSecond / 2, p.NextId(), q.Fields().frameRate);
    q.FindTrack(v1Id)->FindClip(t->ClipAtPosition(1).id)->timelineStart = 0;  // onto clip 0
    return EditResult::Applied;
  }, true);
  EXPECT_FALSE(overlap.Apply(f.project));
  EXPECT_EQ(f.project.IdCounter(), counter);

  // The edit also filed a media item with an id of its own: that id stays
  // taken, so the counter stays above it.
  uint64_t mediaId = 0;
  SequenceEdit withMedia(L"Media", f.sequenceId, [&](Project& p, Sequence& q) {
    mediaId = p.AddMedia(MakeMedia("/media/a.mov"), 0).id;
    q.FindTrack(v1Id)->FindClip(q.FindTrack(v1Id)->ClipAtPosition(1).id)->timelineStart = 0;
    return EditResult::Applied;
  }, true);
  EXPECT_FALSE(withMedia.Apply(f.project));
  ASSERT_NE(f.project.FindMedia(mediaId), nullptr);
  EXPECT_GE(f.project.IdCounter(), mediaId);
}

}  // namespace
}  // namespace rmt::project::command_detail
