#include "reelmint/project/media_commands.h"

#include <gtest/gtest.h>

#include "reelmint/project/tests/timeline_fixture.h"

namespace rmt::project {
namespace {

using namespace commands;
using testing::History;
using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;
using zo::PushOutcome;

// One sequence; media a (10 s) and b.
struct Rig {
  Project project;
  History history;
  uint64_t seq = 0, a = 0, b = 0;
  Rig() {
    seq = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    a = project.AddMedia(MakeMedia("/m/a.mov"), 0).id;
    b = project.AddMedia(MakeMedia("/m/b.mov"), 0).id;
    project.RegisterId(1000);
  }
  Track& V() { return project.FindSequence(seq)->TracksOfKind(TrackKind::Video)[0]; }
  Track& A() { return project.FindSequence(seq)->TracksOfKind(TrackKind::Audio)[0]; }
  const Clip& C(uint64_t id) { return *std::as_const(project).FindSequence(seq)->FindClip(id); }
  const MediaItem& M(uint64_t id) { return *std::as_const(project).FindMedia(id); }
  PushOutcome Push(std::unique_ptr<zo::Command<Project>> c) { return history.Push(project, std::move(c)); }
};

TEST(MediaCommands, ImportSkipsKnownFilesAndFontsAffectOutput) {
  Rig rig;
  EXPECT_EQ(AddMedia({}, 0), nullptr);
  EXPECT_EQ(AddMediaIssue(rig.project, {MakeMedia("/m/a.mov")}, 0), L"The files are already in the project.");
  MediaItem font = MakeMedia("/f/x.ttf");
  font.fontFamilies = {L"X"};
  EXPECT_TRUE(AddMedia({font}, 0)->AffectsDerivedOutput());
  EXPECT_FALSE(AddMedia({MakeMedia("/m/c.mov")}, 0)->AffectsDerivedOutput());
  const size_t before = rig.project.Media().size();
  EXPECT_EQ(rig.Push(AddMedia({MakeMedia("/m/a.mov"), MakeMedia("/m/c.mov")}, 0)), PushOutcome::Applied);
  EXPECT_EQ(rig.project.Media().size(), before + 1);
  const uint64_t added = rig.project.FindMediaByPath("/m/c.mov")->id;
  ASSERT_TRUE(rig.history.Undo(rig.project));
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_EQ(rig.project.FindMediaByPath("/m/c.mov")->id, added);
}

TEST(MediaCommands, RenameLabelAndPosterFrame) {
  Rig rig;
  EXPECT_EQ(RenameMedia(rig.a, L"  "), nullptr);
  EXPECT_EQ(rig.Push(RenameMedia(rig.a, L" Take 1 ")), PushOutcome::Applied);
  EXPECT_EQ(rig.M(rig.a).name, L"Take 1");
  EXPECT_EQ(rig.Push(RenameMedia(rig.a, L"Take 1")), PushOutcome::NoChange);
  EXPECT_EQ(RenameMediaIssue(rig.project, 999, L"X"), L"The media item no longer exists.");

  EXPECT_EQ(SetMediaLabelColor({rig.a}, 10), nullptr);
  EXPECT_EQ(SetMediaLabelColorIssue(rig.project, {rig.a, rig.a}, 3), L"A media item is named more than once.");
  EXPECT_EQ(rig.Push(SetMediaLabelColor({rig.a, rig.b}, 3)), PushOutcome::Applied);
  EXPECT_EQ(rig.Push(SetMediaLabelColor({rig.a, rig.b}, 3)), PushOutcome::NoChange);

  // Far beyond the end, even the largest tick value, lands on the last tick.
  for (long long ticks : {50 * kSecond, std::numeric_limits<long long>::max()}) {
    rig.Push(SetMediaPosterFrame(rig.a, 0));
    EXPECT_EQ(rig.Push(SetMediaPosterFrame(rig.a, ticks)), PushOutcome::Applied);
    EXPECT_EQ(rig.M(rig.a).posterFrame, 10 * kSecond - 1);
  }
  EXPECT_EQ(rig.Push(SetMediaPosterFrame(rig.a, 10 * kSecond - 1)), PushOutcome::NoChange);
  auto clear = SetMediaPosterFrame(rig.a, kNoPosterFrame);
  EXPECT_EQ(clear->Label(), L"Clear Poster Frame");
  EXPECT_EQ(rig.Push(std::move(clear)), PushOutcome::Applied);
  rig.project.FindMedia(rig.b)->videoStreams = 0;
  EXPECT_EQ(SetMediaPosterFrameIssue(rig.project, rig.b, 0), L"The media has no picture.");
}

TEST(MediaCommands, InterpretSetsStreamsOnAudioClipsAndChecksTheStream) {
  Rig rig;
  rig.project.FindMedia(rig.a)->audioStreams = 2;
  ASSERT_TRUE(rig.A().Insert(MakeClip(1, ClipKind::Audio, rig.a, 0, kSecond)));
  ASSERT_TRUE(rig.V().Insert(MakeClip(2, ClipKind::Video, rig.a, 0, kSecond)));
  EXPECT_EQ(InterpretFootage({0}, {}, {}), nullptr);
  MediaInterpretation wanted;
  wanted.audioStreamIndex = 1;
  EXPECT_EQ(rig.Push(InterpretFootage({rig.a, 0}, wanted, {})), PushOutcome::Applied);
  EXPECT_EQ(rig.C(1).streamIndex, 1);
  EXPECT_EQ(rig.C(2).streamIndex, 0);
  EXPECT_EQ(rig.Push(InterpretFootage({rig.a}, wanted, {})), PushOutcome::NoChange);
  wanted.audioStreamIndex = 2;
  EXPECT_EQ(InterpretFootageIssue(rig.project, {rig.a}, wanted, {}), L"The media has no audio stream of that number.");
  EXPECT_EQ(rig.Push(InterpretFootage({rig.a}, wanted, {})), PushOutcome::Refused);
  wanted.audioStreamIndex = -1;
  wanted.pixelAspect = {2, 4};
  EXPECT_EQ(rig.Push(InterpretFootage({rig.a}, wanted, {})), PushOutcome::Applied);
  EXPECT_EQ(rig.C(1).streamIndex, 1);
  wanted.pixelAspect = {1, 2};
  EXPECT_EQ(rig.Push(InterpretFootage({rig.a}, wanted, {})), PushOutcome::NoChange);
}

TEST(MediaCommands, RelinkToShorterFileShortensClipsAndReanchorsTransitions) {
  Rig rig;
  ASSERT_TRUE(rig.V().Insert(MakeClip(1, ClipKind::Video, rig.a, 0, 4 * kSecond)));
  Clip tail = MakeClip(2, ClipKind::Video, rig.a, 4 * kSecond, 2 * kSecond);
  tail.sourceIn = 8 * kSecond;
  tail.sourceOut = 10 * kSecond;
  ASSERT_TRUE(rig.V().Insert(tail));
  ASSERT_TRUE(rig.V().AddTransition(4 * kSecond, TransitionType{0}, kSecond, TransitionAlignment::Centered, 900));
  MediaItem shorter = MakeMedia("/m/short.mov");
  shorter.duration = 3 * kSecond;
  EXPECT_EQ(RelinkMediaIssue(rig.project, rig.a, MakeMedia("/m/b.mov")), L"Another media item already uses that file.");
  EXPECT_EQ(rig.Push(RelinkMedia(rig.a, shorter)), PushOutcome::Applied);
  EXPECT_EQ(rig.C(1).sourceOut, 3 * kSecond);
  EXPECT_EQ(rig.C(1).timelineDuration, 3 * kSecond);
  EXPECT_EQ(rig.C(2).sourceOut, 8 * kSecond + 1);  // keeps one tick of source
  EXPECT_TRUE(rig.V().Transitions().empty());     // the cut it sat on is gone
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.V().Transitions().size(), 1u);
  EXPECT_EQ(rig.C(1).sourceOut, 4 * kSecond);
}

TEST(MediaCommands, RelinkAnimatedImageAndAreaLabels) {
  Rig rig;
  ASSERT_TRUE(rig.V().Insert(MakeClip(1, ClipKind::Video, rig.a, 0, kSecond)));
  MediaItem gif = MakeMedia("/m/a.gif");
  gif.animatedImage = true;
  gif.duration = 2 * kSecond;
  EXPECT_EQ(RelinkMediaArea({{0, gif}, {rig.b, MediaItem{}}}, L""), nullptr);
  auto one = RelinkMediaArea({{rig.a, gif}, {0, gif}}, L"");
  EXPECT_EQ(one->Label(), L"Link Media");
  EXPECT_EQ(rig.Push(std::move(one)), PushOutcome::Applied);
  EXPECT_EQ(rig.C(1).cycleDuration, 2 * kSecond);
  EXPECT_EQ(RelinkAreaCommandLabel(3), L"Link 3 Media Files");
  EXPECT_EQ(rig.Push(RelinkMediaArea({{777, MakeMedia("/m/x.mov")}, {778, MakeMedia("/m/y.mov")}}, L"")),
            PushOutcome::Refused);
}

TEST(MediaCommands, UndoKeepsWhatBackgroundWorkLearntMeanwhile) {
  Rig rig;
  EXPECT_EQ(rig.Push(SetMediaLabelColor({rig.a}, 4)), PushOutcome::Applied);
  ASSERT_TRUE(rig.project.SetMediaOffline(rig.a, true, MediaOfflineReason{1}));
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.M(rig.a).labelColor, 0);
  EXPECT_TRUE(rig.M(rig.a).offline);
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_EQ(rig.M(rig.a).labelColor, 4);
  EXPECT_TRUE(rig.M(rig.a).offline);
}

TEST(MediaCommands, RemoveMediaIsAProjectItemRemoval) {
  Rig rig;
  EXPECT_EQ(RemoveMedia({}), nullptr);
  EXPECT_EQ(RemoveMedia({rig.a, rig.b})->Label(), L"Delete Project Items");
  EXPECT_EQ(rig.Push(RemoveMedia({rig.a})), PushOutcome::Applied);
  EXPECT_EQ(std::as_const(rig.project).FindMedia(rig.a), nullptr);
}

}  // namespace
}  // namespace rmt::project

namespace rmt::project {
namespace {

using namespace commands;
using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;
using zo::PushOutcome;

struct ExtractRig {
  Project project;
  testing::History history;
  uint64_t seq = 0, a = 0;
  AudioExtractApply apply;
  ExtractRig() {
    seq = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    a = project.AddMedia(MakeMedia("/m/a.mov"), 0).id;
    project.RegisterId(1000);
    Clip clip = MakeClip(7, ClipKind::Audio, a, 0, 2 * kSecond);
    clip.sourceIn = 3 * kSecond;
    clip.sourceOut = 5 * kSecond;
    EXPECT_TRUE(Audio().Insert(clip));
    apply.sequenceId = seq;
    apply.clipId = 7;
    apply.clip = clip;
    apply.media = *std::as_const(project).FindMedia(a);
    apply.extracted = MakeMedia("/edits/a-extract.wav");
    AudioEditOrigin& origin = apply.extracted.audioEdit;
    origin.extracted = true;
    origin.originMediaId = a;
    origin.originClipId = 7;
    origin.originSourceIn = 3 * kSecond;
    origin.originSourceOut = 5 * kSecond;
    origin.extractStart = 2 * kSecond;  // one second of handle before the clip
    apply.newSourceIn = kSecond;
    apply.newSourceOut = 3 * kSecond;
    apply.audioLabel = true;
  }
  Track& Audio() { return project.FindSequence(seq)->TracksOfKind(TrackKind::Audio)[0]; }
  const Clip& C() { return *std::as_const(project).FindSequence(seq)->FindClip(7); }
};

TEST(MediaCommands, AudioExtractPointsTheClipAtTheNewFile) {
  ExtractRig rig;
  auto command = ApplyAudioExtract(rig.apply);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->Label(), L"Edit Audio");
  EXPECT_TRUE(command->AffectsDerivedOutput());
  EXPECT_EQ(rig.history.Push(rig.project, std::move(command)), PushOutcome::Applied);
  const MediaItem* added = std::as_const(rig.project).FindMediaByPath("/edits/a-extract.wav");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(rig.C().sourceId, added->id);
  EXPECT_EQ(rig.C().streamIndex, 0);
  EXPECT_EQ(rig.C().sourceIn, kSecond);
  EXPECT_EQ(rig.C().sourceOut, 3 * kSecond);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.C().sourceId, rig.a);
  EXPECT_EQ(std::as_const(rig.project).FindMediaByPath("/edits/a-extract.wav"), nullptr);

  rig.apply.audioLabel = false;
  EXPECT_EQ(ApplyAudioExtract(rig.apply)->Label(), L"Edit");
}

TEST(MediaCommands, AudioExtractRecordsThatDoNotHoldTogetherMakeNoCommand) {
  struct Case {
    const char* what;
    void (*spoil)(AudioExtractApply&);
  } cases[] = {
      {"no sequence", [](AudioExtractApply& x) { x.sequenceId = 0; }},
      {"other clip id", [](AudioExtractApply& x) { x.clipId = 8; }},
      {"no path", [](AudioExtractApply& x) { x.extracted.path.clear(); }},
      {"origin of another clip", [](AudioExtractApply& x) { x.extracted.audioEdit.originClipId = 8; }},
      {"origin of another item", [](AudioExtractApply& x) { x.extracted.audioEdit.originMediaId = 99; }},
      {"origin range differs", [](AudioExtractApply& x) { x.extracted.audioEdit.originSourceOut += 1; }},
      {"origin stream differs", [](AudioExtractApply& x) { x.extracted.audioEdit.originStreamIndex = 1; }},
      {"start beyond the origin", [](AudioExtractApply& x) { x.extracted.audioEdit.extractStart = 4 * kSecond; }},
      {"new range not moved back", [](AudioExtractApply& x) { x.newSourceIn += 1; }},
  };
  for (const Case& c : cases) {
    ExtractRig rig;
    c.spoil(rig.apply);
    EXPECT_EQ(ApplyAudioExtract(rig.apply), nullptr) << c.what;
    EXPECT_EQ(ApplyAudioExtractIssue(rig.project, rig.apply), L"The extracted audio does not match its clip.") << c.what;
  }
}

TEST(MediaCommands, AudioExtractIsRefusedWhenTheTargetMoved) {
  const wchar_t* changed = L"The clip or its media changed while the audio was extracted.";
  {
    ExtractRig rig;
    rig.Audio().EnsureUnique().locked = true;
    EXPECT_EQ(ApplyAudioExtractIssue(rig.project, rig.apply), changed);
  }
  {
    ExtractRig rig;
    rig.project.FindSequence(rig.seq)->FindClip(7)->sourceOut = 4 * kSecond;
    EXPECT_EQ(rig.history.Push(rig.project, ApplyAudioExtract(rig.apply)), PushOutcome::Refused);
  }
  {
    ExtractRig rig;
    rig.project.FindMedia(rig.a)->fileSize += 1;  // the source file changed meanwhile
    EXPECT_EQ(ApplyAudioExtractIssue(rig.project, rig.apply), changed);
  }
  {
    ExtractRig rig;
    rig.project.AddMedia(MakeMedia("/edits/a-extract.wav"), 0);
    EXPECT_EQ(ApplyAudioExtractIssue(rig.project, rig.apply), L"The extracted audio is already in the project.");
  }
}

}  // namespace
}  // namespace rmt::project
