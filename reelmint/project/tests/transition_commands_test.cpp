#include "reelmint/project/transition_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/tests/effect_command_fixture.h"
#include "reelmint/project/transition_catalog.h"
#include "reelmint/project/transition_params.h"

namespace rmt::project {
namespace {

using namespace commands;
using testing::EffectRig;
using testing::ExpectRoundTrip;
using testing::kSecond;
using testing::MakeClip;
using zo::PushOutcome;

constexpr long long kFrame = kSecond / 25;
constexpr uint64_t kMedia = 100;
constexpr TransitionType kDissolve{0}, kEqualPower{55};
constexpr auto kCentered = TransitionAlignment::Centered;
constexpr auto kStartAtCut = TransitionAlignment::StartAtCut;
constexpr auto kEndAtCut = TransitionAlignment::EndAtCut;

Clip Sourced(uint64_t id, ClipKind kind, long long start, long long duration, long long sourceIn, uint64_t link) {
  Clip c = MakeClip(id, kind, kMedia, start, duration);
  c.sourceIn = sourceIn;
  c.sourceOut = sourceIn + duration;
  c.linkGroupId = link;
  return c;
}

// 25 fps, one 20-second media item.
// V1: clip 10 at 0..1 s (14 s of source after it), clip 11 at 1..4 s (10
//     frames of source before it), clip 12 at 4 s..4.4 s.
// V2: titles 30 at 0..2 s and 31 at 2..4 s.
// A1: clips 20 (0..1 s) and 21 (1..4 s), linked to 10 and 11.
struct Rig : EffectRig {
  uint64_t v1 = 0, v2 = 0, a1 = 0, a2 = 0;
  explicit Rig(long long audioOutgoingLength = kSecond) {
    MediaItem item = testing::MakeMedia("/m/clip.mov", kMedia);
    item.duration = 20 * kSecond;
    project.AddMedia(item, 0);
    v1 = TrackId(TrackKind::Video, 0);
    v2 = TrackId(TrackKind::Video, 1);
    a1 = TrackId(TrackKind::Audio, 0);
    a2 = TrackId(TrackKind::Audio, 1);
    Put(TrackKind::Video, 0, Sourced(10, ClipKind::Video, 0, kSecond, 5 * kSecond, 200));
    Put(TrackKind::Video, 0, Sourced(11, ClipKind::Video, kSecond, 3 * kSecond, 10 * kFrame, 201));
    Put(TrackKind::Video, 0, Sourced(12, ClipKind::Video, 4 * kSecond, 10 * kFrame, 5 * kSecond, 0));
    Put(TrackKind::Video, 1, MakeClip(30, ClipKind::Title, 0, 0, 2 * kSecond));
    Put(TrackKind::Video, 1, MakeClip(31, ClipKind::Title, 0, 2 * kSecond, 2 * kSecond));
    Put(TrackKind::Audio, 0,
        Sourced(20, ClipKind::Audio, kSecond - audioOutgoingLength, audioOutgoingLength, 5 * kSecond, 200));
    Put(TrackKind::Audio, 0, Sourced(21, ClipKind::Audio, kSecond, 3 * kSecond, 10 * kSecond, 201));
  }
  TransitionFit Fit(uint64_t track, long long cut, TransitionType type, long long duration,
                    TransitionAlignment alignment, uint64_t ignored = 0) {
    return EvaluateTransitionFit(project, Seq(), *std::as_const(Seq()).FindTrack(track), cut, type, duration,
                                 alignment, ignored);
  }
  const Track::TransitionList& Transitions(uint64_t track) { return std::as_const(Seq()).FindTrack(track)->Transitions(); }
  // A dissolve at the cut 1 s of V1, with its linked crossfade on A1.
  uint64_t AddDissolve(long long duration = kSecond) {
    EXPECT_EQ(Push(AddTransition(seq, v1, kSecond, kDissolve, duration, kCentered, "", "", {}, {})),
              PushOutcome::Applied);
    return Transitions(v1).front().id;
  }
};

}  // namespace

namespace commands {
void PrintTo(const TransitionFit& f, std::ostream* out) {
  *out << "{fits " << f.fits << " max " << f.maxDuration << " limit " << static_cast<int>(f.limit) << " clipMax "
       << f.clipMaxDuration << " holds " << f.holdsFrames << "}";
}
}  // namespace commands

namespace {

TransitionFit Fit(bool fits, long long maxDuration, TransitionFitLimit limit, long long clipMax, bool holds) {
  return {fits, maxDuration, limit, clipMax, holds};
}

TEST(TransitionFit, RulesAtACut) {
  Rig rig;
  using L = TransitionFitLimit;
  struct Case {
    const char* name;
    TransitionFit actual;
    TransitionFit expected;
  };
  const Case cases[] = {
      {"clips too short", rig.Fit(rig.v1, kSecond, kDissolve, 3 * kSecond, kCentered),
       Fit(false, 20 * kFrame, L::OutgoingClipTooShort, 2 * kSecond, false)},
      {"source handle holds frames", rig.Fit(rig.v1, kSecond, kDissolve, kSecond, kCentered),
       Fit(true, 20 * kFrame, L::IncomingHandleExhausted, 2 * kSecond, true)},
      {"within the handle", rig.Fit(rig.v1, kSecond, kDissolve, 20 * kFrame, kCentered),
       Fit(true, 20 * kFrame, L::IncomingHandleExhausted, 2 * kSecond, false)},
      {"starting at the cut", rig.Fit(rig.v1, kSecond, kDissolve, kSecond, kStartAtCut),
       Fit(true, 3 * kSecond, L::IncomingClipTooShort, 3 * kSecond, false)},
      {"ending at the cut", rig.Fit(rig.v1, kSecond, kDissolve, kSecond, kEndAtCut),
       Fit(true, 10 * kFrame, L::IncomingHandleExhausted, kSecond, true)},
      {"no incoming clip", rig.Fit(rig.v1, 4 * kSecond + 10 * kFrame, kDissolve, kSecond, kEndAtCut),
       Fit(false, 10 * kFrame, L::OutgoingClipTooShort, 10 * kFrame, false)},
      {"titles have no source limit", rig.Fit(rig.v2, 2 * kSecond, kDissolve, kSecond, kCentered),
       Fit(true, 4 * kSecond, L::OutgoingClipTooShort, 4 * kSecond, false)},
      {"duration 0", rig.Fit(rig.v1, kSecond, kDissolve, 0, kCentered), Fit(false, 0, L::InvalidDuration, 0, false)},
      {"crossfade on video", rig.Fit(rig.v1, kSecond, kEqualPower, kSecond, kCentered),
       Fit(false, 0, L::WrongTrackDomain, 0, false)},
      {"video type on audio", rig.Fit(rig.a1, kSecond, kDissolve, kSecond, kCentered),
       Fit(false, 0, L::WrongTrackDomain, 0, false)},
      {"no cut", rig.Fit(rig.v1, 2 * kSecond, kDissolve, kSecond, kCentered), Fit(false, 0, L::NoEditPoint, 0, false)},
      {"alignment that is no alignment",
       rig.Fit(rig.v1, kSecond, kDissolve, kSecond, static_cast<TransitionAlignment>(7)),
       Fit(false, 0, L::None, 0, false)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;

  rig.Lock(TrackKind::Video);
  EXPECT_EQ(rig.Fit(rig.v1, kSecond, kDissolve, kSecond, kCentered).limit, TransitionFitLimit::LockedTrack);
}

TEST(TransitionFit, MessagesAndCodes) {
  using L = TransitionFitLimit;
  struct Row {
    L limit;
    const char* code;
    const wchar_t* message;
  };
  const Row rows[] = {
      {L::None, "transition_fit_rejected", L""},
      {L::InvalidDuration, "invalid_transition_duration", L"Transition duration must be greater than zero"},
      {L::LockedTrack, "locked_track", L"The track is locked"},
      {L::WrongTrackDomain, "wrong_track_domain", L"This transition belongs on a different track type"},
      {L::NoEditPoint, "no_edit_point", L"There is no edit point here"},
      {L::OccupiedEditPoint, "occupied_edit_point", L"This edit point already has a transition"},
      {L::OutgoingClipTooShort, "outgoing_clip_too_short", L"The outgoing clip is too short before the edit point"},
      {L::IncomingClipTooShort, "incoming_clip_too_short", L"The incoming clip is too short after the edit point"},
      {L::OutgoingHandleExhausted, "outgoing_handle_exhausted",
       L"The outgoing clip has no more source after its Out point"},
      {L::IncomingHandleExhausted, "incoming_handle_exhausted",
       L"The incoming clip has no more source before its In point"},
      {static_cast<L>(10), "transition_fit_rejected", L"The transition does not fit at this edit point"},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(TransitionFitCode(row.limit), row.code);
    EXPECT_EQ(TransitionFitMessage(row.limit), row.message);
  }
}

TEST(TransitionCommands, AddPlacesOneSecondAtTheFrameAndLinkedCrossfades) {
  Rig rig;
  ExpectRoundTrip(rig, AddTransition(rig.seq, rig.v1, kSecond + 3, kDissolve, 0, kCentered, "", "", {}, {}),
                  PushOutcome::Applied, "add");
  ASSERT_EQ(rig.Transitions(rig.v1).size(), 1u);
  const Transition& video = rig.Transitions(rig.v1)[0];
  EXPECT_EQ(video.cutPoint, kSecond);
  EXPECT_EQ(video.duration, kSecond);
  EXPECT_EQ(video.outgoingClipId, 10u);
  EXPECT_EQ(video.incomingClipId, 11u);
  ASSERT_EQ(rig.Transitions(rig.a1).size(), 1u);
  const Transition& audio = rig.Transitions(rig.a1)[0];
  EXPECT_EQ(audio.type, kEqualPower);
  EXPECT_EQ(audio.duration, kSecond);
  EXPECT_EQ(audio.id, rig.project.IdCounter());
  EXPECT_EQ(video.id, rig.project.IdCounter() - 1);
  EXPECT_EQ(rig.history.Labels().back(), L"Add " + std::wstring(TransitionName(kDissolve)));

  // The cut is taken now: the preflight says why.
  EXPECT_EQ(EvaluateAddTransitionFit(rig.project, rig.Seq(), rig.v1, kSecond, kDissolve, kSecond, kCentered).limit,
            TransitionFitLimit::OccupiedEditPoint);
  ExpectRoundTrip(rig, AddTransition(rig.seq, rig.v1, kSecond, kDissolve, kSecond, kCentered, "", "", {}, {}),
                  PushOutcome::Refused, "occupied");
}

TEST(TransitionCommands, AddRefusalsLeaveTheProjectWhole) {
  struct Row {
    const char* name;
    long long audioOutgoingLength;
    std::function<std::unique_ptr<zo::Command<Project>>(Rig&)> make;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {"a linked crossfade that does not fit", kSecond / 10,
       [](Rig& r) { return AddTransition(r.seq, r.v1, kSecond, kDissolve, kSecond, kCentered, "", "", {}, {}); }},
      {"a crossfade aimed at a video track", kSecond,
       [](Rig& r) { return AddTransition(r.seq, r.v1, kSecond, kEqualPower, kSecond, kCentered, "", "", {}, {}); }},
      {"a sound that is not built in", kSecond,
       [](Rig& r) {
         return AddTransition(r.seq, r.v1, kSecond, kDissolve, kSecond, kCentered, "", "no-such-sound", {}, {});
       }},
      {"a freeze phase that is not a number", kSecond,
       [nan](Rig& r) { return AddTransition(r.seq, r.v1, kSecond, kDissolve, kSecond, kCentered, "", "", true, nan); }},
      {"a span past the last tick", kSecond,
       [](Rig& r) {
         return AddTransition(r.seq, r.v1, 4 * kSecond + 10 * kFrame, kDissolve, std::numeric_limits<long long>::max(),
                              kStartAtCut, "", "", {}, {});
       }},
      {"a cut on no track", kSecond,
       [](Rig& r) { return AddTransition(r.seq, 999, kSecond, kDissolve, kSecond, kCentered, "", "", {}, {}); }},
  };
  for (const Row& row : rows) {
    Rig rig(row.audioOutgoingLength);
    ExpectRoundTrip(rig, row.make(rig), PushOutcome::Refused, row.name);
  }
  Rig rig(kSecond / 10);
  const TransitionFit preflight =
      EvaluateAddTransitionFit(rig.project, rig.Seq(), rig.v1, kSecond, kDissolve, kSecond, kCentered);
  EXPECT_FALSE(preflight.fits);
  EXPECT_EQ(preflight.limit, TransitionFitLimit::OutgoingClipTooShort);
  EXPECT_EQ(EvaluateAddTransitionFit(rig.project, rig.Seq(), rig.v1, kSecond, kEqualPower, kSecond, kCentered).limit,
            TransitionFitLimit::WrongTrackDomain);
}

TEST(TransitionCommands, TargetedTracksAndExistingCrossfades) {
  Rig rig;
  // Every track is targeted: the crossfade lands on the audio track that has
  // a cut there, and nowhere else.
  ExpectRoundTrip(rig, AddTransition(rig.seq, 0, kSecond, kEqualPower, kSecond, kCentered, "", "", {}, {}),
                  PushOutcome::Applied, "crossfade on targeted tracks");
  EXPECT_EQ(rig.Transitions(rig.a1).size(), 1u);
  EXPECT_TRUE(rig.Transitions(rig.v1).empty());
  const uint64_t crossfade = rig.Transitions(rig.a1)[0].id;
  // A video transition leaves the audio track's own crossfade alone.
  rig.AddDissolve();
  ASSERT_EQ(rig.Transitions(rig.a1).size(), 1u);
  EXPECT_EQ(rig.Transitions(rig.a1)[0].id, crossfade);
}

TEST(TransitionCommands, EditTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TransitionPackage& first = SmartTransitionCatalog()[0];
  const TransitionPackage& second = SmartTransitionCatalog()[1];
  struct Row {
    const char* name;
    std::function<std::unique_ptr<zo::Command<Project>>(Rig&, uint64_t)> make;
    PushOutcome outcome;
    std::function<void(Rig&)> check;
  };
  const std::vector<Row> rows = {
      {"duration that snaps to the current one",
       [](Rig& r, uint64_t t) { return SetTransitionDuration(r.seq, r.v1, t, kSecond + 5); }, PushOutcome::NoChange,
       nullptr},
      {"duration shorter than a frame", [](Rig& r, uint64_t t) { return SetTransitionDuration(r.seq, r.v1, t, 10); },
       PushOutcome::Refused, nullptr},
      {"duration the clips cannot give",
       [](Rig& r, uint64_t t) { return SetTransitionDuration(r.seq, r.v1, t, 3 * kSecond); }, PushOutcome::Refused,
       nullptr},
      {"duration", [](Rig& r, uint64_t t) { return SetTransitionDuration(r.seq, r.v1, t, 20 * kFrame + 7); },
       PushOutcome::Applied, [](Rig& r) { EXPECT_EQ(r.Transitions(r.v1)[0].duration, 20 * kFrame); }},
      {"alignment unchanged",
       [](Rig& r, uint64_t t) { return SetTransitionAlignment(r.seq, r.v1, t, kCentered); }, PushOutcome::NoChange,
       nullptr},
      {"alignment", [](Rig& r, uint64_t t) { return SetTransitionAlignment(r.seq, r.v1, t, kStartAtCut); },
       PushOutcome::Applied, [](Rig& r) { EXPECT_EQ(r.Transitions(r.v1)[0].alignment, kStartAtCut); }},
      {"freeze a crossfade",
       [](Rig& r, uint64_t) { return SetTransitionFreeze(r.seq, r.a1, r.Transitions(r.a1)[0].id, true, 0.5); },
       PushOutcome::Refused, nullptr},
      {"freeze phase above 1", [](Rig& r, uint64_t t) { return SetTransitionFreeze(r.seq, r.v1, t, true, 1.5); },
       PushOutcome::Refused, nullptr},
      {"freeze phase NaN", [nan](Rig& r, uint64_t t) { return SetTransitionFreeze(r.seq, r.v1, t, true, nan); },
       PushOutcome::Refused, nullptr},
      {"freeze", [](Rig& r, uint64_t t) { return SetTransitionFreeze(r.seq, r.v1, t, true, 0.25); },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_TRUE(r.Transitions(r.v1)[0].freeze);
         EXPECT_EQ(r.Transitions(r.v1)[0].freezePhase, 0.25);
       }},
      {"unfreeze an unfrozen transition",
       [](Rig& r, uint64_t t) { return SetTransitionFreeze(r.seq, r.v1, t, false, {}); }, PushOutcome::NoChange,
       nullptr},
      {"frozen phase NaN", [nan](Rig& r, uint64_t t) { return SetTransitionFreezePhase(r.seq, r.v1, t, nan); },
       PushOutcome::Refused, nullptr},
      {"frozen phase on a crossfade",
       [](Rig& r, uint64_t) { return SetTransitionFreezePhase(r.seq, r.a1, r.Transitions(r.a1)[0].id, 0.2); },
       PushOutcome::Refused, nullptr},
      {"type to a crossfade on a video track",
       [](Rig& r, uint64_t t) { return SetTransitionType(r.seq, r.v1, t, kEqualPower, ""); }, PushOutcome::Refused,
       nullptr},
      {"type unchanged", [](Rig& r, uint64_t t) { return SetTransitionType(r.seq, r.v1, t, kDissolve, ""); },
       PushOutcome::NoChange, nullptr},
      {"type to an unknown package",
       [](Rig& r, uint64_t t) { return SetTransitionType(r.seq, r.v1, t, kSmartTransitionType, "nope"); },
       PushOutcome::Refused, nullptr},
      {"type to a package",
       [&first](Rig& r, uint64_t t) { return SetTransitionType(r.seq, r.v1, t, kSmartTransitionType, first.id); },
       PushOutcome::Applied,
       [&first](Rig& r) {
         const Transition& t = r.Transitions(r.v1)[0];
         EXPECT_EQ(t.package, first.id);
         EXPECT_EQ(t.packageSeed, MakeSmartTransitionSeed(first.id, t.id, t.cutPoint));
         EXPECT_EQ(t.params, TransitionParams(kSmartTransitionType, first.id));
         EXPECT_EQ(r.history.Labels().back(), L"Set Transition Type: " + first.name);
       }},
      {"parameter that does not exist",
       [](Rig& r, uint64_t t) { return SetTransitionParameter(r.seq, r.v1, t, L"Nope", 1); }, PushOutcome::Refused,
       nullptr},
      {"reset at the defaults", [](Rig& r, uint64_t t) { return ResetTransitionParameters(r.seq, r.v1, t); },
       PushOutcome::NoChange, nullptr},
      {"remove", [](Rig& r, uint64_t t) { return RemoveTransition(r.seq, r.v1, t); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_TRUE(r.Transitions(r.v1).empty()); }},
      {"remove on a locked track",
       [](Rig& r, uint64_t t) {
         r.Lock(TrackKind::Video);
         return RemoveTransition(r.seq, r.v1, t);
       },
       PushOutcome::Refused, nullptr},
      {"move onto a shorter cut",
       [](Rig& r, uint64_t t) { return MoveTransitionToCut(r.seq, r.v1, t, 0, 4 * kSecond + 3); },
       PushOutcome::Applied,
       [](Rig& r) {
         ASSERT_EQ(r.Transitions(r.v1).size(), 1u);
         EXPECT_EQ(r.Transitions(r.v1)[0].cutPoint, 4 * kSecond);
         EXPECT_EQ(r.Transitions(r.v1)[0].duration, 20 * kFrame);
       }},
      {"move onto a track of another kind",
       [](Rig& r, uint64_t t) { return MoveTransitionToCut(r.seq, r.v1, t, r.a2, kSecond); }, PushOutcome::Refused,
       nullptr},
      {"move to where it is", [](Rig& r, uint64_t t) { return MoveTransitionToCut(r.seq, r.v1, t, 0, kSecond + 1); },
       PushOutcome::NoChange, nullptr},
      {"move to another video track keeps the look",
       [](Rig& r, uint64_t t) {
         EXPECT_EQ(r.Push(SetTransitionFreeze(r.seq, r.v1, t, true, 0.75)), PushOutcome::Applied);
         return MoveTransitionToCut(r.seq, r.v1, t, r.v2, 2 * kSecond);
       },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_TRUE(r.Transitions(r.v1).empty());
         ASSERT_EQ(r.Transitions(r.v2).size(), 1u);
         EXPECT_EQ(r.Transitions(r.v2)[0].freezePhase, 0.75);
         EXPECT_EQ(r.Transitions(r.v2)[0].duration, kSecond);
       }},
  };
  for (const Row& row : rows) {
    Rig rig;
    const uint64_t dissolve = rig.AddDissolve();
    ExpectRoundTrip(rig, row.make(rig, dissolve), row.outcome, row.name);
    if (row.check) {
      SCOPED_TRACE(row.name);
      row.check(rig);
    }
  }

  // Between packages the version and seed follow the new package.
  Rig rig;
  const uint64_t t = rig.AddDissolve();
  ASSERT_EQ(rig.Push(SetTransitionType(rig.seq, rig.v1, t, kSmartTransitionType, first.id)), PushOutcome::Applied);
  ExpectRoundTrip(rig, SetTransitionType(rig.seq, rig.v1, t, kSmartTransitionType, first.id), PushOutcome::NoChange,
                  "same package");
  ExpectRoundTrip(rig, SetTransitionType(rig.seq, rig.v1, t, kSmartTransitionType, second.id), PushOutcome::Applied,
                  "other package");
  EXPECT_EQ(rig.Transitions(rig.v1)[0].packageVersion, static_cast<int32_t>(second.version));
  EXPECT_EQ(rig.Transitions(rig.v1)[0].packageSeed, MakeSmartTransitionSeed(second.id, t, kSecond));
}

TEST(TransitionCommands, ParameterDragsAreOneStep) {
  Rig rig;
  const uint64_t t = rig.AddDissolve();
  const TransitionPackage& package = SmartTransitionCatalog()[0];
  ASSERT_EQ(rig.Push(SetTransitionType(rig.seq, rig.v1, t, kSmartTransitionType, package.id)), PushOutcome::Applied);
  const EffectParam& param = rig.Transitions(rig.v1)[0].params.front();
  const std::wstring name = param.name;
  const double low = param.minimum, high = param.maximum;
  const size_t entries = rig.history.EntryCount();
  rig.now = 5000;
  ASSERT_EQ(rig.Push(SetTransitionParameter(rig.seq, rig.v1, t, name, low)), PushOutcome::Applied);
  rig.now += 400;
  ASSERT_EQ(rig.Push(SetTransitionParameter(rig.seq, rig.v1, t, name, high + 1)), PushOutcome::Applied);
  EXPECT_EQ(rig.history.EntryCount(), entries + 1);
  EXPECT_EQ(rig.Transitions(rig.v1)[0].params.front().value.constant, high);  // clamped
  EXPECT_EQ(rig.Push(SetTransitionParameter(rig.seq, rig.v1, t, name, std::nan(""))), PushOutcome::Refused);

  rig.now += 401;
  ASSERT_EQ(rig.Push(SetTransitionFreezePhase(rig.seq, rig.v1, t, 0.1)), PushOutcome::Applied);
  rig.now += 100;
  ASSERT_EQ(rig.Push(SetTransitionFreezePhase(rig.seq, rig.v1, t, 0.2)), PushOutcome::Applied);
  EXPECT_EQ(rig.history.EntryCount(), entries + 2);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.Transitions(rig.v1)[0].freezePhase, 0.5);
}

}  // namespace
}  // namespace rmt::project
