// Placing graphics and editing their parameters and media slots, compared
// with the whole serialized project across apply, undo and redo; and the
// timeline edits that carry a graphic's sound cues along.

#include "reelmint/project/graphic_commands.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/bundled_graphic_sounds.h"
#include "reelmint/project/clip_split_commands.h"
#include "reelmint/project/clip_trim_commands.h"
#include "reelmint/project/edit_bases.h"
#include "reelmint/project/graphic_sound_cues.h"
#include "reelmint/project/project_document_json.h"
#include "reelmint/project/tests/shipped_assets_test_data.h"
#include "reelmint/project/tests/timeline_fixture.h"

namespace rmt::project::commands {
namespace {

using testing::History;
using testing::kSecond;
using testing::MakeClip;

constexpr long long kFrame = kSecond / 25;

std::string Dump(const Project& project) {
  return ProjectJson(project).Write() + "\ncounter " + std::to_string(project.IdCounter());
}

GraphicParameterDefinition Parameter(const char* id, GraphicParameterType type) {
  GraphicParameterDefinition p;
  p.id = id;
  p.label = L"Parameter";
  p.type = type;
  p.defaultValue.type = type;
  p.minimum = 0;
  p.maximum = 100;
  return p;
}

// A lower third with a number, a sound (its cue plays at 1 s) and a media
// parameter, and one rectangle.
GraphicDefinition LowerThird() {
  GraphicDefinition d;
  d.presetId = "lower-third";
  d.presetVersion = 1;
  d.sourceHash = std::string(64, 'f');
  d.name = L"Lower Third";
  d.defaultDuration = 4 * kSecond;
  GraphicParameterDefinition sound = Parameter("whoosh", GraphicParameterType::Sound);
  sound.defaultValue.sound = "tick-fine";
  d.parameters = {Parameter("size", GraphicParameterType::Number), sound,
                  Parameter("photo", GraphicParameterType::Media)};
  GraphicSoundCue cue;
  cue.id = "hit";
  cue.name = L"Hit";
  cue.soundId = "tick-fine";
  cue.parameterId = "whoosh";
  cue.eventTime = kSecond;
  d.sounds = {cue};
  GraphicNode box;
  box.id = "box";
  box.name = L"Box";
  box.kind = GraphicNodeKind::Rectangle;
  GraphicNode slot;
  slot.id = "slot";
  slot.name = L"Photo";
  slot.kind = GraphicNodeKind::Video;
  slot.video.parameterId = "photo";
  d.nodes = {box, slot};
  return d;
}

GraphicParameterValue Number(double v) {
  GraphicParameterValue value;
  value.type = GraphicParameterType::Number;
  value.number = zo::Curve{v, {}};
  return value;
}
GraphicParameterValue SoundValue(const char* id) {
  GraphicParameterValue value;
  value.type = GraphicParameterType::Sound;
  value.sound = id;
  return value;
}

// V1 V2 and A1 at 25 fps; fresh ids from 5001.
struct Rig {
  Project project;
  uint64_t seq = 0;
  History history;
  Rig() {
    testing::ShippedAssetsTestDataFolder();
    seq = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    command_detail::AppendTrack(project, Seq(), TrackKind::Video);
    project.RegisterId(5000);
  }
  Sequence& Seq() { return *project.FindSequence(seq); }
  Track& V(size_t i) { return Seq().TracksOfKind(TrackKind::Video)[i]; }
  Track& A(size_t i) { return Seq().TracksOfKind(TrackKind::Audio)[i]; }
  const Clip* C(uint64_t id) { return std::as_const(Seq()).FindClip(id); }
  zo::PushOutcome Push(std::unique_ptr<zo::Command<Project>> c) { return history.Push(project, std::move(c)); }
  std::vector<Clip> Cues(uint64_t host) {
    std::vector<Clip> cues;
    for (const Track& track : std::as_const(Seq()).TracksOfKind(TrackKind::Audio)) {
      for (size_t k = 0; k < track.ClipCount(); ++k) {
        if (track.ClipAtPosition(k).graphicHostId == host) cues.push_back(track.ClipAtPosition(k));
      }
    }
    return cues;
  }
  // Adds the lower third on V1 at `time` and answers its clip id.
  uint64_t Add(long long time) {
    auto id = std::make_shared<uint64_t>(0);
    EXPECT_EQ(Push(AddGraphic(seq, V(0).Id(), time, LowerThird(), EditMode::Overwrite, id, false, 0, L"", -1)),
              zo::PushOutcome::Applied);
    return *id;
  }
};

void ExpectUndoable(Rig& rig, std::unique_ptr<zo::Command<Project>> command) {
  ASSERT_NE(command, nullptr);
  const std::string before = Dump(rig.project);
  ASSERT_EQ(rig.Push(std::move(command)), zo::PushOutcome::Applied);
  const std::string after = Dump(rig.project);
  EXPECT_NE(before, after);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  // Everything goes back but the id counter: ids handed out stay used.
  EXPECT_EQ(before.substr(0, before.rfind('\n')), ProjectJson(rig.project).Write());
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_EQ(after, Dump(rig.project));
}

TEST(GraphicCommands, FixtureIsValid) {
  GraphicDefinition d = LowerThird();
  d.id = 7;
  std::string message;
  EXPECT_TRUE(ValidateGraphicDefinition(d, &message)) << message;
}

TEST(GraphicCommands, FactoriesRefuseUnusableArguments) {
  GraphicDefinition unnamed = LowerThird();
  unnamed.presetId.clear();
  EXPECT_EQ(AddGraphic(0, 0, 0, LowerThird(), EditMode::Overwrite, nullptr, false, 0, L"", -1), nullptr);
  EXPECT_EQ(AddGraphic(1, 0, 0, unnamed, EditMode::Overwrite, nullptr, false, 0, L"", -1), nullptr);
  EXPECT_EQ(SetGraphicParameter(0, 1, "size", Number(1)), nullptr);
  EXPECT_EQ(SetGraphicParameter(1, 0, "size", Number(1)), nullptr);
  EXPECT_EQ(SetGraphicParameter(1, 1, "", Number(1)), nullptr);
  EXPECT_EQ(ResetGraphicParameter(1, 1, ""), nullptr);
  EXPECT_EQ(FillSlot(1, 1, "photo", MediaFill{}), nullptr);
  EXPECT_EQ(ClearSlot(1, 0, "photo"), nullptr);
  EXPECT_NE(ClearSlot(1, 1, "photo"), nullptr);
}

TEST(AddGraphic, PlacesOneDefinitionOnceWithItsCues) {
  Rig rig;
  auto id = std::make_shared<uint64_t>(0);
  ExpectUndoable(rig, AddGraphic(rig.seq, rig.V(0).Id(), -5 * kSecond, LowerThird(), EditMode::Overwrite, id,
                                 false, 0, L"", -1));
  const Clip* clip = rig.C(*id);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->kind, ClipKind::Graphic);
  EXPECT_EQ(clip->timelineStart, 0);
  EXPECT_EQ(clip->timelineDuration, 4 * kSecond);
  EXPECT_EQ(clip->name, L"Lower Third");
  EXPECT_EQ(rig.history.Labels().back(), L"Add Graphic");
  ASSERT_EQ(rig.Cues(*id).size(), 1u);
  EXPECT_TRUE(clip->graphicAudioOnTrack);
  const uint64_t definition = clip->graphic.definitionId;

  const uint64_t second = rig.Add(10 * kSecond + kFrame / 2);
  EXPECT_EQ(rig.C(second)->timelineStart, 10 * kSecond);
  EXPECT_EQ(rig.C(second)->graphic.definitionId, definition);
  EXPECT_EQ(rig.project.GraphicDefinitions().size(), 1u);
}

TEST(AddGraphic, AutomaticPlacementTakesAnOverlayRowAndCentres) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(1, ClipKind::Video, 0, 0, 10 * kSecond)));
  auto id = std::make_shared<uint64_t>(0);
  ExpectUndoable(rig, AddGraphic(rig.seq, 0, kSecond, LowerThird(), EditMode::Overwrite, id, false, 0, L"", -1));
  EXPECT_EQ(rig.Seq().FindTrackOfClip(*id)->Id(), rig.V(1).Id());
  EXPECT_EQ(rig.C(*id)->motion.positionX.Evaluate(0), 960);
  // V2 now holds a clip there too: the next one goes on a new track.
  ASSERT_EQ(rig.Push(AddGraphic(rig.seq, 0, kSecond, LowerThird(), EditMode::Overwrite, id, false, 0, L"", -1)),
            zo::PushOutcome::Applied);
  EXPECT_EQ(rig.Seq().TracksOfKind(TrackKind::Video).size(), 3u);
  EXPECT_EQ(rig.Seq().FindTrackOfClip(*id)->Id(), rig.V(2).Id());
  // With the new-track flag the track is inserted where asked.
  ASSERT_EQ(rig.Push(AddGraphic(rig.seq, 0, kSecond, LowerThird(), EditMode::Overwrite, id, true, 0, L"", 0)),
            zo::PushOutcome::Applied);
  EXPECT_EQ(rig.Seq().FindTrackOfClip(*id)->Id(), rig.V(0).Id());
  EXPECT_EQ(rig.history.Labels().back(), L"Add Track and Graphic");
}

TEST(AddGraphic, RefusalsLeaveNothingBehindAndPublishNoId) {
  const struct {
    const char* what;
    int track;  // 0 V1, 1 audio, 2 locked V2
    long long time;
    long long duration;
  } cases[] = {
      {"audio track", 1, 0, 0},
      {"locked track", 2, 0, 0},
      {"shorter than a frame", 0, 0, kFrame - 1},
      {"end beyond the tick range", 0, LLONG_MAX - kSecond, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.V(1).EnsureUnique().locked = true;
    const uint64_t track = c.track == 0 ? rig.V(0).Id() : c.track == 1 ? rig.A(0).Id() : rig.V(1).Id();
    const std::string before = ProjectJson(rig.project).Write();
    auto id = std::make_shared<uint64_t>(0);
    EXPECT_NE(rig.Push(AddGraphic(rig.seq, track, c.time, LowerThird(), EditMode::Overwrite, id, false, c.duration,
                                  L"", -1)),
              zo::PushOutcome::Applied);
    EXPECT_EQ(*id, 0u);
    EXPECT_EQ(ProjectJson(rig.project).Write(), before);
  }
}

TEST(SetGraphicParameter, SetsMergesAndRefuses) {
  Rig rig;
  const uint64_t clip = rig.Add(0);
  ExpectUndoable(rig, SetGraphicParameter(rig.seq, clip, "size", Number(10)));
  EXPECT_EQ(rig.C(clip)->graphic.overrides.at(0).value, Number(10));
  EXPECT_EQ(rig.Push(SetGraphicParameter(rig.seq, clip, "size", Number(10))), zo::PushOutcome::NoChange);
  const size_t steps = rig.history.Labels().size();
  ASSERT_EQ(rig.Push(SetGraphicParameter(rig.seq, clip, "size", Number(20))), zo::PushOutcome::Applied);
  ASSERT_EQ(rig.Push(SetGraphicParameter(rig.seq, clip, "size", Number(30))), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.history.Labels().size(), steps);  // merged into the earlier set of "size"
  EXPECT_EQ(rig.C(clip)->graphic.overrides.at(0).value, Number(30));

  const std::string before = Dump(rig.project);
  EXPECT_NE(rig.Push(SetGraphicParameter(rig.seq, clip, "size", SoundValue("tick-fine"))), zo::PushOutcome::Applied);
  EXPECT_NE(rig.Push(SetGraphicParameter(rig.seq, clip, "nope", Number(1))), zo::PushOutcome::Applied);
  EXPECT_NE(rig.Push(SetGraphicParameter(rig.seq, clip, "size", Number(std::nan("")))), zo::PushOutcome::Applied);
  EXPECT_NE(rig.Push(SetGraphicParameter(rig.seq, clip, "size", Number(std::numeric_limits<double>::infinity()))),
            zo::PushOutcome::Applied);
  EXPECT_EQ(Dump(rig.project), before);

  EXPECT_EQ(rig.Push(ResetGraphicParameter(rig.seq, clip, "photo")), zo::PushOutcome::NoChange);
  ExpectUndoable(rig, ResetGraphicParameter(rig.seq, clip, "size"));
  EXPECT_TRUE(rig.C(clip)->graphic.overrides.empty());
}

TEST(SetGraphicParameter, ChangingTheSoundRebuildsTheCuesUnlessOneIsLocked) {
  Rig rig;
  const uint64_t clip = rig.Add(0);
  const Clip old = rig.Cues(clip).at(0);
  ExpectUndoable(rig, SetGraphicParameter(rig.seq, clip, "whoosh", SoundValue("pop-soft")));
  std::vector<Clip> cues = rig.Cues(clip);
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_NE(cues[0].id, old.id);
  EXPECT_EQ(rig.project.FindMedia(cues[0].sourceId)->bundledSoundId, "pop-soft");

  // Silencing the cue leaves none.
  ASSERT_EQ(rig.Push(SetGraphicParameter(rig.seq, clip, "whoosh", SoundValue(""))), zo::PushOutcome::Applied);
  EXPECT_TRUE(rig.Cues(clip).empty());
  EXPECT_FALSE(rig.C(clip)->graphicAudioOnTrack);
  ASSERT_EQ(rig.Push(ResetGraphicParameter(rig.seq, clip, "whoosh")), zo::PushOutcome::Applied);
  ASSERT_EQ(rig.Cues(clip).size(), 1u);

  rig.Seq().FindTrackOfClip(rig.Cues(clip)[0].id)->EnsureUnique().locked = true;
  const std::string before = Dump(rig.project);
  EXPECT_NE(rig.Push(SetGraphicParameter(rig.seq, clip, "whoosh", SoundValue("pop-soft"))), zo::PushOutcome::Applied);
  EXPECT_NE(rig.Push(ResetGraphicParameter(rig.seq, clip, "whoosh")), zo::PushOutcome::Applied);
  // Parameters without sound are still editable.
  EXPECT_EQ(Dump(rig.project), before);
  EXPECT_EQ(rig.Push(SetGraphicParameter(rig.seq, clip, "size", Number(5))), zo::PushOutcome::Applied);
}

TEST(FillSlot, FillsAndClearsAMediaParameterWithPictures) {
  Rig rig;
  const uint64_t clip = rig.Add(0);
  const uint64_t photo = rig.project.AddMedia(testing::MakeMedia("/media/photo.png"), 0).id;
  MediaItem sound = testing::MakeMedia("/media/sound.wav");
  sound.videoStreams = 0;
  const uint64_t audioOnly = rig.project.AddMedia(sound, 0).id;
  ExpectUndoable(rig, FillSlot(rig.seq, clip, "photo", MediaFill{photo, 0, kSecond}));
  const GraphicParameterValue& value = rig.C(clip)->graphic.overrides.at(0).value;
  EXPECT_EQ(value.mediaId, photo);
  EXPECT_EQ(value.sourceOut, kSecond);
  EXPECT_EQ(rig.Push(FillSlot(rig.seq, clip, "photo", MediaFill{photo, 0, kSecond})), zo::PushOutcome::NoChange);
  EXPECT_NE(rig.Push(FillSlot(rig.seq, clip, "photo", MediaFill{audioOnly, 0, kSecond})), zo::PushOutcome::Applied);
  EXPECT_NE(rig.Push(FillSlot(rig.seq, clip, "size", MediaFill{photo, 0, kSecond})), zo::PushOutcome::Applied);
  ExpectUndoable(rig, ClearSlot(rig.seq, clip, "photo"));
  EXPECT_EQ(rig.C(clip)->graphic.overrides.at(0).value.mediaId, 0u);
}

TEST(TimelineEditsWithCues, TrimAndSplitLayTheCuesDownAgain) {
  Rig rig;
  const uint64_t clip = rig.Add(0);
  const Clip cue = rig.Cues(clip).at(0);
  // Trimming the graphic's head past its cue, together with the cue, drops it.
  ExpectUndoable(rig, TrimClips(rig.seq, {{clip, TrimEdge::Head, 2 * kSecond}, {cue.id, TrimEdge::Head, 2 * kSecond}},
                                false));
  EXPECT_TRUE(rig.Cues(clip).empty());
  ASSERT_TRUE(rig.history.Undo(rig.project));

  // A split keeps the cue on the left part, with new ids.
  ExpectUndoable(rig, AddEdit(rig.seq, 2 * kSecond, 0, true, true));
  const std::vector<Clip> cues = rig.Cues(clip);
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_NE(cues[0].id, cue.id);
  EXPECT_EQ(cues[0].timelineStart, cue.timelineStart);
  EXPECT_EQ(cues[0].linkGroupId, rig.C(clip)->linkGroupId);
  EXPECT_TRUE(rig.Seq().CheckInvariants());
}

}  // namespace
}  // namespace rmt::project::commands
