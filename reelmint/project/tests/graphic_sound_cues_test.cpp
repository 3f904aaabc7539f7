// Built-in sound media, sound effects, transition sounds and the placement of
// graphic sound cues, checked against the whole serialized project across
// apply, undo and redo.

#include "reelmint/project/graphic_sound_cues.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/bundled_graphic_sounds.h"
#include "reelmint/project/edit_bases.h"
#include "reelmint/project/project_document_json.h"
#include "reelmint/project/sound_effect_commands.h"
#include "reelmint/project/tests/shipped_assets_test_data.h"
#include "reelmint/project/tests/timeline_fixture.h"

namespace rmt::project::commands {
namespace {

using testing::History;
using testing::kSecond;
using testing::MakeClip;

constexpr long long kFrame = kSecond / 25;

const GraphicSoundAsset& Sound(const char* id) {
  testing::ShippedAssetsTestDataFolder();
  const GraphicSoundAsset* sound = FindBundledGraphicSound(id);
  EXPECT_NE(sound, nullptr) << id;
  return *sound;
}
long long Length(const GraphicSoundAsset& s) { return BundledSoundTicks(s, s.frameCount); }
long long HitOffset(const GraphicSoundAsset& s) { return BundledSoundTicks(s, s.hitFrame); }

// Everything the project stores, the id counter included.
std::string Dump(const Project& project) {
  return ProjectJson(project).Write() + "\ncounter " + std::to_string(project.IdCounter());
}
std::string Content(const Project& project) { return ProjectJson(project).Write(); }

// V1 and A1, A2 at 25 fps; fresh ids from 5001.
struct Rig {
  Project project;
  uint64_t seq = 0;
  History history;
  Rig() {
    testing::ShippedAssetsTestDataFolder();
    seq = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    command_detail::AppendTrack(project, Seq(), TrackKind::Audio);
    project.RegisterId(5000);
  }
  Sequence& Seq() { return *project.FindSequence(seq); }
  Track& V(size_t i) { return Seq().TracksOfKind(TrackKind::Video)[i]; }
  Track& A(size_t i) { return Seq().TracksOfKind(TrackKind::Audio)[i]; }
  const Clip* C(uint64_t id) { return std::as_const(Seq()).FindClip(id); }
  zo::PushOutcome Push(std::unique_ptr<zo::Command<Project>> c) { return history.Push(project, std::move(c)); }
  void Lock(Track& t) { t.EnsureUnique().locked = true; }

  // The cue clips of graphic `host`, in all-track order.
  std::vector<Clip> Cues(uint64_t host) {
    std::vector<Clip> cues;
    for (const Track& track : std::as_const(Seq()).TracksOfKind(TrackKind::Audio)) {
      for (size_t k = 0; k < track.ClipCount(); ++k) {
        if (track.ClipAtPosition(k).graphicHostId == host) cues.push_back(track.ClipAtPosition(k));
      }
    }
    return cues;
  }

  // A graphic clip (id 1) at 2 s for 10 s whose definition plays `cues`
  // (cue id, sound id, event time).
  void AddGraphic(const std::vector<GraphicSoundCue>& cues, const std::string& presetId = "lower-third") {
    GraphicDefinition d;
    d.id = 900;
    d.presetId = presetId;
    d.name = L"Graphic";
    d.defaultDuration = 10 * kSecond;
    d.sounds = cues;
    project.AddGraphicDefinition(d);
    Clip g = MakeClip(1, ClipKind::Graphic, 0, 2 * kSecond, 10 * kSecond);
    g.graphic.definitionId = 900;
    ASSERT_TRUE(V(0).Insert(g));
  }
  void Place() { PlaceGraphicSoundCues(project, Seq(), *C(1)); }
};

GraphicSoundCue Cue(const char* id, const char* sound, long long eventTime, double gainDb = 0) {
  GraphicSoundCue cue;
  cue.id = id;
  cue.soundId = sound;
  cue.eventTime = eventTime;
  cue.gainDb = gainDb;
  return cue;
}

// Applies, undoes and redoes `command`, comparing the whole project with the
// state before and after each step.
void ExpectUndoable(Rig& rig, std::unique_ptr<zo::Command<Project>> command) {
  const std::string before = Dump(rig.project);
  ASSERT_EQ(rig.Push(std::move(command)), zo::PushOutcome::Applied);
  const std::string after = Dump(rig.project);
  EXPECT_NE(before, after);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  // Everything goes back but the id counter: ids handed out stay used.
  EXPECT_EQ(before.substr(0, before.rfind('\n')), Content(rig.project));
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_EQ(after, Dump(rig.project));
}

TEST(BundledSoundMedia, OneItemPerSoundAndAnItemAtItsFileIsReused) {
  Rig rig;
  const GraphicSoundAsset& whoosh = Sound("whoosh-air");
  const uint64_t first = EnsureBundledSoundMedia(rig.project, whoosh);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(EnsureBundledSoundMedia(rig.project, whoosh), first);
  const MediaItem* item = rig.project.FindMedia(first);
  EXPECT_EQ(item->bundledSoundId, "whoosh-air");
  EXPECT_EQ(item->duration, Length(whoosh));
  EXPECT_EQ(item->audioStreams, 1);
  EXPECT_EQ(rig.project.Media().size(), 1u);

  // An item the user imported from the same file takes the sound's id.
  const GraphicSoundAsset& tick = Sound("tick-fine");
  MediaItem imported = testing::MakeMedia(ResolveGraphicSound(L"", tick).file);
  const uint64_t importedId = rig.project.AddMedia(imported, 0).id;
  EXPECT_EQ(EnsureBundledSoundMedia(rig.project, tick), importedId);
  EXPECT_EQ(rig.project.FindMedia(importedId)->bundledSoundId, "tick-fine");

  // Without an audio stream it cannot play the sound.
  const GraphicSoundAsset& pop = Sound("pop-soft");
  MediaItem silent = testing::MakeMedia(ResolveGraphicSound(L"", pop).file);
  silent.audioStreams = 0;
  rig.project.AddMedia(silent, 0);
  EXPECT_EQ(EnsureBundledSoundMedia(rig.project, pop), 0u);

  // A sound whose file is missing adds nothing.
  GraphicSoundAsset missing = whoosh;
  missing.assetPath = "bundled://sounds/Nowhere/Nowhere.wav";
  const size_t count = rig.project.Media().size();
  EXPECT_EQ(EnsureBundledSoundMedia(rig.project, missing), 0u);
  EXPECT_EQ(rig.project.Media().size(), count);
}

TEST(AddSoundEffect, LandsTheHitOnTheTimeAndCutsAShortfallAtTheHead) {
  const GraphicSoundAsset& whoosh = Sound("whoosh-air");
  struct Case {
    const char* what;
    long long hit;
    long long start;
    long long sourceIn;
  } cases[] = {
      {"after the offset", 3 * kSecond, 3 * kSecond - HitOffset(whoosh), 0},
      {"at the offset", HitOffset(whoosh), 0, 0},
      {"before the offset", HitOffset(whoosh) / 4, 0, HitOffset(whoosh) - HitOffset(whoosh) / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    auto id = std::make_shared<uint64_t>(0);
    ExpectUndoable(rig, AddSoundEffect(rig.seq, "whoosh-air", c.hit, id));
    ASSERT_NE(*id, 0u);
    const Clip* clip = rig.C(*id);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(rig.Seq().FindTrackOfClip(*id)->Id(), rig.A(0).Id());
    EXPECT_EQ(clip->kind, ClipKind::Audio);
    EXPECT_EQ(clip->timelineStart, c.start);
    EXPECT_EQ(clip->sourceIn, c.sourceIn);
    EXPECT_EQ(clip->sourceOut, Length(whoosh));
    EXPECT_EQ(clip->timelineDuration, Length(whoosh) - c.sourceIn);
    EXPECT_EQ(clip->name, L"Air Whoosh");
    EXPECT_EQ(rig.history.Labels().back(), L"Add Sound Effect");
  }
}

TEST(AddSoundEffect, TakesTheFirstFreeUnlockedTrackOrAddsOne) {
  Rig rig;
  rig.Lock(rig.A(0));
  auto id = std::make_shared<uint64_t>(0);
  ASSERT_EQ(rig.Push(AddSoundEffect(rig.seq, "tick-fine", kSecond, id)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.Seq().FindTrackOfClip(*id)->Id(), rig.A(1).Id());
  ASSERT_EQ(rig.Push(AddSoundEffect(rig.seq, "tick-fine", kSecond, id)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.Seq().TracksOfKind(TrackKind::Audio).size(), 3u);
  EXPECT_EQ(rig.Seq().FindTrackOfClip(*id)->Id(), rig.A(2).Id());
}

TEST(AddSoundEffect, RefusalsChangeNothingAndPublishNoId) {
  const struct {
    const char* what;
    uint64_t seq;
    const char* sound;
    long long hit;
  } cases[] = {
      {"unknown sound", 0, "no-such-sound", kSecond},
      {"negative time", 0, "tick-fine", -1},
      {"missing sequence", 77, "tick-fine", kSecond},
      {"end beyond the tick range", 0, "tick-fine", LLONG_MAX - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    const std::string before = Content(rig.project);
    auto id = std::make_shared<uint64_t>(0);
    EXPECT_NE(rig.Push(AddSoundEffect(c.seq == 0 ? rig.seq : c.seq, c.sound, c.hit, id)),
              zo::PushOutcome::Applied);
    EXPECT_EQ(*id, 0u);
    EXPECT_EQ(Content(rig.project), before);
  }
}

TEST(SetTransitionSound, SetsClearsAndRefusesCrossfadesAndLockedTracks) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(10, ClipKind::Video, 0, 0, 2 * kSecond)));
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(11, ClipKind::Video, 0, 2 * kSecond, 2 * kSecond)));
  ASSERT_TRUE(rig.V(0).AddTransition(2 * kSecond, TransitionType{1}, 10 * kFrame, TransitionAlignment::Centered, 20));
  const uint64_t v1 = rig.V(0).Id();
  auto placed = [&] { return std::as_const(rig.Seq()).FindTrack(v1)->FindTransition(20); };

  ExpectUndoable(rig, SetTransitionSound(rig.seq, v1, 20, "whoosh-air"));
  EXPECT_EQ(placed()->soundId, "whoosh-air");
  const uint64_t media = placed()->soundMediaId;
  ASSERT_NE(media, 0u);
  EXPECT_EQ(rig.project.FindMedia(media)->bundledSoundId, "whoosh-air");
  EXPECT_EQ(rig.Push(SetTransitionSound(rig.seq, v1, 20, "whoosh-air")), zo::PushOutcome::NoChange);

  // Offline media is looked up again rather than kept.
  rig.project.FindMedia(media)->offline = true;
  rig.project.FindMedia(media)->offlineReason = MediaOfflineReason::FileMissing;
  EXPECT_EQ(rig.Push(SetTransitionSound(rig.seq, v1, 20, "whoosh-air")), zo::PushOutcome::Applied);

  ExpectUndoable(rig, SetTransitionSound(rig.seq, v1, 20, ""));
  EXPECT_EQ(placed()->soundId, "");
  EXPECT_EQ(placed()->soundMediaId, 0u);
  EXPECT_EQ(rig.Push(SetTransitionSound(rig.seq, v1, 20, "")), zo::PushOutcome::NoChange);
  EXPECT_NE(rig.Push(SetTransitionSound(rig.seq, v1, 20, "no-such-sound")), zo::PushOutcome::Applied);
  EXPECT_NE(rig.Push(SetTransitionSound(rig.seq, v1, 99, "tick-fine")), zo::PushOutcome::Applied);

  rig.V(0).FindTransition(20)->type = TransitionType{55};
  EXPECT_NE(rig.Push(SetTransitionSound(rig.seq, v1, 20, "tick-fine")), zo::PushOutcome::Applied);
  rig.V(0).FindTransition(20)->type = TransitionType{1};
  rig.Lock(rig.V(0));
  EXPECT_NE(rig.Push(SetTransitionSound(rig.seq, v1, 20, "tick-fine")), zo::PushOutcome::Applied);
}

TEST(GraphicSoundCues, CloseCuesCutTheFirstAtTheSecondWithAShortFade) {
  Rig rig;
  const GraphicSoundAsset& whoosh = Sound("whoosh-air");
  const GraphicSoundAsset& tick = Sound("tick-fine");
  rig.AddGraphic({Cue("in", "whoosh-air", kSecond, -3), Cue("hit", "tick-fine", kSecond + 4 * kFrame)});
  rig.Place();
  const std::vector<Clip> cues = rig.Cues(1);
  ASSERT_EQ(cues.size(), 2u);
  const long long firstStart = 3 * kSecond - HitOffset(whoosh);
  const long long secondStart = 3 * kSecond + 4 * kFrame - HitOffset(tick);
  ASSERT_LT(secondStart, firstStart + Length(whoosh));
  EXPECT_EQ(cues[0].graphicCueId, "in");
  EXPECT_EQ(cues[0].timelineStart, firstStart);
  EXPECT_EQ(cues[0].timelineDuration, secondStart - firstStart);
  EXPECT_EQ(cues[0].sourceOut, cues[0].sourceIn + cues[0].timelineDuration);
  EXPECT_EQ(cues[0].fadeOut, 1'270'080'000);
  EXPECT_EQ(cues[0].audio.gainDb.Evaluate(0), -3);
  // The last cue keeps its own length: a short sound is not stretched to
  // the end of the graphic.
  EXPECT_EQ(cues[1].timelineStart, secondStart);
  EXPECT_EQ(cues[1].timelineDuration, Length(tick));
  EXPECT_EQ(cues[1].sourceOut, Length(tick));
  EXPECT_EQ(cues[1].fadeOut, 0);
  const Clip* graphic = rig.C(1);
  EXPECT_TRUE(graphic->graphicAudioOnTrack);
  ASSERT_NE(graphic->linkGroupId, 0u);
  EXPECT_EQ(cues[0].linkGroupId, graphic->linkGroupId);
  EXPECT_EQ(cues[1].linkGroupId, graphic->linkGroupId);
  EXPECT_TRUE(rig.Seq().CheckInvariants());
}

TEST(GraphicSoundCues, PlanSkipsUnknownSoundsAndCuesOutsideTheClip) {
  Rig rig;
  rig.AddGraphic({Cue("none", "", kSecond), Cue("unknown", "nope", kSecond), Cue("early", "tick-fine", -1),
                  Cue("late", "tick-fine", 10 * kSecond), Cue("ok", "tick-fine", 9 * kSecond)});
  const std::vector<PlannedCue> plan = PlanGraphicSoundCues(rig.project, rig.Seq(), *rig.C(1));
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].cueId, "ok");
  EXPECT_EQ(plan[0].hitTime, 11 * kSecond);
}

TEST(GraphicSoundCues, WithoutPlayableCuesNothingIsPlacedAndOldCuesGo) {
  Rig rig;
  rig.AddGraphic({Cue("hit", "tick-fine", kSecond)});
  rig.Place();
  ASSERT_EQ(rig.Cues(1).size(), 1u);
  rig.project.FindGraphicDefinition(900)->sounds.clear();
  rig.Place();
  EXPECT_TRUE(rig.Cues(1).empty());
  EXPECT_FALSE(rig.C(1)->graphicAudioOnTrack);
}

TEST(GraphicSoundCues, ReplacingKeepsTheUsersShiftLinkAndTrack) {
  const GraphicSoundAsset& tick = Sound("tick-fine");
  enum Change { kNone, kMoved, kUnlinked, kTrackTaken, kMovedToA2 };
  const struct {
    const char* what;
    Change change;
    long long shift;
    bool linked;
    size_t track;  // audio track index of the new cues
  } cases[] = {
      {"untouched", kNone, 0, true, 0},
      {"moved 10 frames later", kMoved, 10 * kFrame, true, 0},
      {"unlinked", kUnlinked, 0, false, 0},
      {"old track now taken", kTrackTaken, 0, true, 1},
      {"moved to A2", kMovedToA2, 0, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.AddGraphic({Cue("hit", "tick-fine", kSecond)});
    rig.Place();
    Clip old = rig.Cues(1).at(0);
    Track* oldTrack = rig.Seq().FindTrackOfClip(old.id);
    switch (c.change) {
      case kNone: break;
      case kMoved:
        oldTrack->Remove(old.id);
        old.timelineStart += 10 * kFrame;
        ASSERT_TRUE(oldTrack->Insert(old));
        break;
      case kUnlinked: rig.Seq().FindClip(old.id)->linkGroupId = 0; break;
      case kTrackTaken:
        ASSERT_TRUE(rig.A(0).Insert(MakeClip(40, ClipKind::Audio, 0, 7 * kSecond / 2, 13 * kSecond / 2)));
        break;
      case kMovedToA2:
        oldTrack->Remove(old.id);
        ASSERT_TRUE(rig.A(1).Insert(old));
        break;
    }
    const GraphicCueLayout layout = CaptureGraphicCueLayout(rig.project, rig.Seq(), *rig.C(1));
    EXPECT_EQ(layout.timeShift, c.shift);
    // The graphic moves one second later; its cues follow it.
    Clip graphic = *rig.C(1);
    rig.V(0).Remove(1);
    graphic.timelineStart += kSecond;
    ASSERT_TRUE(rig.V(0).Insert(graphic));
    PlaceGraphicSoundCues(rig.project, rig.Seq(), *rig.C(1), layout);
    const std::vector<Clip> cues = rig.Cues(1);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_NE(cues[0].id, old.id);
    EXPECT_EQ(cues[0].timelineStart, 4 * kSecond + c.shift - HitOffset(tick));
    EXPECT_EQ(cues[0].linkGroupId != 0 && cues[0].linkGroupId == rig.C(1)->linkGroupId, c.linked);
    EXPECT_EQ(rig.Seq().FindTrackOfClip(cues[0].id)->Id(), rig.A(c.track).Id());
    EXPECT_TRUE(rig.Seq().CheckInvariants());
  }
}

TEST(GraphicSoundCues, CuesShiftedBeforeTheWindowAreCutOrDropped) {
  Rig rig;
  const GraphicSoundAsset& whoosh = Sound("whoosh-air");
  rig.AddGraphic({Cue("a", "whoosh-air", 0), Cue("b", "whoosh-air", 5 * kSecond)});
  GraphicCueLayout layout;
  layout.hasCues = true;
  layout.timeShift = -kSecond;  // window from 1 s; cue "a" hits at 1 s
  PlaceGraphicSoundCues(rig.project, rig.Seq(), *rig.C(1), layout);
  std::vector<Clip> cues = rig.Cues(1);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].timelineStart, kSecond);
  EXPECT_EQ(cues[0].sourceIn, HitOffset(whoosh));
  EXPECT_EQ(cues[0].timelineDuration, Length(whoosh) - HitOffset(whoosh));

  // The planned hits stay inside the clip, but a shift of 10 s moves the
  // whole window; both cues still lie in it, none is stretched.
  layout.timeShift = 10 * kSecond;
  PlaceGraphicSoundCues(rig.project, rig.Seq(), *rig.C(1), layout);
  cues = rig.Cues(1);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[1].timelineDuration, Length(whoosh));
}

TEST(GraphicSoundCues, CueClipsOnALockedTrackAreLeftAlone) {
  Rig rig;
  rig.AddGraphic({Cue("hit", "tick-fine", kSecond)});
  rig.Place();
  const Clip old = rig.Cues(1).at(0);
  rig.Lock(*rig.Seq().FindTrackOfClip(old.id));
  EXPECT_TRUE(HasLockedGraphicCueClips(rig.Seq(), 1));
  EXPECT_TRUE(CaptureGraphicCueLayout(rig.project, rig.Seq(), *rig.C(1)).onLockedTrack);
  rig.project.FindGraphicDefinition(900)->sounds.push_back(Cue("more", "tick-fine", 3 * kSecond));
  const std::string before = Dump(rig.project);
  rig.Place();
  EXPECT_EQ(Dump(rig.project), before);
}

}  // namespace
}  // namespace rmt::project::commands
