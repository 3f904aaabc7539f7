#include "reelmint/project/project.h"

#include <gtest/gtest.h>

#include <vector>

#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;
using testing::TrackOf;

std::vector<uint64_t> SequenceIds(const Project& p) {
  std::vector<uint64_t> ids;
  for (const Sequence& s : p.Sequences()) ids.push_back(s.Id());
  return ids;
}

TEST(ProjectTest, NewProjectAndFirstSequence) {
  Project p;
  EXPECT_EQ(p.Name(), L"Untitled Project");
  EXPECT_TRUE(p.Path().empty());
  EXPECT_FALSE(p.Modified());
  EXPECT_EQ(p.IdCounter(), 1u);
  ASSERT_EQ(p.Bins().size(), 1u);
  Bin root;
  root.id = 1;
  root.name = L"Project";
  EXPECT_EQ(p.Bins()[0], root);
  EXPECT_TRUE(p.Media().empty());
  EXPECT_TRUE(p.Sequences().empty());
  EXPECT_TRUE(p.GraphicDefinitions().empty());
  EXPECT_TRUE(p.CaptionStyles().empty());

  const Sequence& s = p.CreateSequence(L"Main", {30, 1}, 1280, 720, 44100, SequenceKind::Timeline, 0);
  EXPECT_EQ(s.Id(), 2u);
  ASSERT_EQ(s.Fields().videoTracks.size(), 1u);
  ASSERT_EQ(s.Fields().audioTracks.size(), 1u);
  EXPECT_EQ(s.Fields().videoTracks[0].Id(), 3u);
  EXPECT_EQ(s.Fields().videoTracks[0].Name(), L"V1");
  EXPECT_EQ(s.Fields().audioTracks[0].Id(), 4u);
  EXPECT_EQ(s.Fields().audioTracks[0].Name(), L"A1");
  EXPECT_TRUE(s.Fields().videoTracks[0].Fields().targeted);
  EXPECT_TRUE(s.Fields().audioTracks[0].Fields().targeted);
  EXPECT_EQ(s.Fields().activeTracks, (ActiveTracks{3, 0, 4}));
  EXPECT_EQ(s.Fields().sampleRate, 44100);
  EXPECT_EQ(p.ActiveSequenceId(), 2u);
  EXPECT_EQ(p.Bins()[0].sequenceIds, std::vector<uint64_t>{2});
  EXPECT_EQ(p.Bins()[0].iconOrder, std::vector<uint64_t>{2});
  ASSERT_EQ(p.Bins()[0].freeformItems.size(), 1u);
  EXPECT_TRUE(p.Modified());
  EXPECT_TRUE(s.CheckInvariants());
}

TEST(ProjectTest, CreateSequenceNormalizesItsFormat) {
  struct Case {
    zo::Rational rate;
    int32_t width, height, sampleRate;
    zo::Rational wantRate;
    int32_t wantWidth, wantHeight, wantSampleRate;
  };
  const Case cases[] = {
      {{0, 0}, 0, 0, 4000, {25, 1}, 1, 1, 8000},
      {{24, 0}, -5, 7, 0, {25, 1}, 1, 7, 48000},
      {{30000, 1001}, 640, 480, -1, {30000, 1001}, 640, 480, 48000},
      {{0, 1}, 10, 10, 8001, {25, 1}, 10, 10, 8001},
  };
  for (const Case& c : cases) {
    Project p;
    const Sequence& s = p.CreateSequence(L"s", c.rate, c.width, c.height, c.sampleRate, SequenceKind::Timeline, 0);
    EXPECT_TRUE(zo::SameRatio(s.Fields().frameRate, c.wantRate));
    EXPECT_EQ(s.Fields().width, c.wantWidth);
    EXPECT_EQ(s.Fields().height, c.wantHeight);
    EXPECT_EQ(s.Fields().sampleRate, c.wantSampleRate);
  }
}

TEST(ProjectTest, IdRuleRaisesTheCounterAndCapsIt) {
  Project p;
  p.RegisterId(10);
  EXPECT_EQ(p.AddMedia(MakeMedia("/m/a.mov", 5000), 0).id, 5000u);
  EXPECT_EQ(p.IdCounter(), 5000u);
  EXPECT_EQ(p.AddMedia(MakeMedia("/m/b.mov", uint64_t{1} << 60), 0).id, uint64_t{1} << 60);
  EXPECT_EQ(p.IdCounter(), kProjectIdCeiling);
  // A lower id never lowers the counter; id 0 takes a fresh one.
  EXPECT_EQ(p.AddMedia(MakeMedia("/m/c.mov", 7), 0).id, 7u);
  EXPECT_EQ(p.AddMedia(MakeMedia("/m/d.mov"), 0).id, kProjectIdCeiling + 1);
  Sequence carried;
  carried.EnsureUnique().id = 42;
  EXPECT_EQ(p.AddSequence(carried, 0).Id(), 42u);
  EXPECT_EQ(p.AddSequence(Sequence(), 0).Id(), kProjectIdCeiling + 2);
  EXPECT_EQ(p.NextId(), kProjectIdCeiling + 3);
}

TEST(ProjectTest, RemoveSequenceKeepsOneAndMovesTheActiveSequence) {
  Project p;
  const uint64_t first = p.CreateSequence(L"a", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  EXPECT_FALSE(p.RemoveSequence(first));  // the last one
  const uint64_t second = p.CreateSequence(L"b", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  const uint64_t third = p.CreateSequence(L"c", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  EXPECT_EQ(p.ActiveSequenceId(), first);
  EXPECT_FALSE(p.RemoveSequence(999));
  p.SetModified(false);
  EXPECT_TRUE(p.RemoveSequence(first));
  EXPECT_TRUE(p.Modified());
  EXPECT_EQ(SequenceIds(p), (std::vector<uint64_t>{second, third}));
  EXPECT_EQ(p.ActiveSequenceId(), second);
  EXPECT_EQ(p.Bins()[0].sequenceIds, (std::vector<uint64_t>{second, third}));
  EXPECT_EQ(p.Bins()[0].iconOrder, (std::vector<uint64_t>{second, third}));
  for (const FreeformItemPlacement& item : p.Bins()[0].freeformItems) EXPECT_NE(item.itemId, first);
  EXPECT_TRUE(p.RemoveSequence(third));  // not active: the active one stays
  EXPECT_EQ(p.ActiveSequenceId(), second);
}

TEST(ProjectTest, SequenceSettingsFromMedia) {
  Project p;
  struct Case {
    const char* what;
    void (*setup)(MediaItem&);
    zo::Rational rate;
    int32_t width, height;
    zo::Rational aspect;
    int32_t sampleRate, channels;
  };
  const Case cases[] = {
      {"probed values", [](MediaItem& m) { m.frameRate = {24, 1}; m.sampleRate = 44100; m.channelCount = 2; },
       {24, 1}, 1920, 1080, {1, 1}, 44100, 2},
      {"interpretation wins",
       [](MediaItem& m) {
         m.frameRate = {24, 1};
         m.interpretation.frameRate = {30, 1};
         m.interpretation.pixelAspect = {4, 3};
       },
       {30, 1}, 1920, 1080, {4, 3}, 48000, 2},
      {"nothing known",
       [](MediaItem& m) {
         m.frameRate = {0, 1};
         m.width = 0;
         m.height = -1;
         m.pixelAspect = {0, 1};
       },
       {25, 1}, 1920, 1080, {1, 1}, 48000, 2},
      {"mono stereo file",
       [](MediaItem& m) {
         m.channelCount = 2;
         m.interpretation.audioChannels = MediaAudioChannels::Mono;
       },
       {25, 1}, 1920, 1080, {1, 1}, 48000, 1},
      {"twelve channels", [](MediaItem& m) { m.channelCount = 12; }, {25, 1}, 1920, 1080, {1, 1}, 48000, 8},
      {"right of six",
       [](MediaItem& m) {
         m.channelCount = 6;
         m.interpretation.audioChannels = MediaAudioChannels::Right;
       },
       {25, 1}, 1920, 1080, {1, 1}, 48000, 1},
      {"stereo of one",
       [](MediaItem& m) {
         m.channelCount = 1;
         m.interpretation.audioChannels = MediaAudioChannels::Stereo;
       },
       {25, 1}, 1920, 1080, {1, 1}, 48000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaItem item = MakeMedia("/m/x.mov");
    item.name = L"Shot";
    item.frameRate = {0, 0};
    c.setup(item);
    const SequenceSettings s = p.SequenceSettingsFromMedia(item);
    EXPECT_EQ(s.name, L"Shot");
    EXPECT_TRUE(zo::SameRatio(s.frameRate, c.rate));
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_TRUE(zo::SameRatio(s.pixelAspect, c.aspect));
    EXPECT_EQ(s.sampleRate, c.sampleRate);
    EXPECT_EQ(s.channelCount, c.channels);
  }

  MediaItem item = MakeMedia("/m/y.mov");
  item.frameRate = {50, 1};
  item.pixelAspect = {2, 1};
  item.channelCount = 1;
  const Sequence& made = p.CreateSequenceFrom(item, L"From clip");
  EXPECT_EQ(made.Fields().name, L"From clip");
  EXPECT_TRUE(zo::SameRatio(made.Fields().frameRate, {50, 1}));
  EXPECT_TRUE(zo::SameRatio(made.Fields().pixelAspect, {2, 1}));
  EXPECT_EQ(made.Fields().channelCount, 1);
  EXPECT_EQ(p.Bins()[0].sequenceIds, std::vector<uint64_t>{made.Id()});
}

GraphicDefinition Preset(const char* presetId, uint32_t version) {
  GraphicDefinition d;
  d.presetId = presetId;
  d.presetVersion = version;
  d.sourceHash = std::string(64, 'a');
  d.name = L"Lower third";
  return d;
}

TEST(ProjectTest, GraphicDefinitionsAreStoredOncePerPreset) {
  Project p;
  const uint64_t first = p.AddGraphicDefinition(Preset("lower.third", 1)).id;
  EXPECT_EQ(first, 2u);
  p.SetModified(false);
  EXPECT_EQ(p.AddGraphicDefinition(Preset("lower.third", 1)).id, first);
  EXPECT_FALSE(p.Modified());
  EXPECT_EQ(p.GraphicDefinitions().size(), 1u);
  const uint64_t second = p.AddGraphicDefinition(Preset("lower.third", 2)).id;
  EXPECT_NE(second, first);
  ASSERT_NE(p.FindGraphicDefinition(second), nullptr);
  EXPECT_EQ(std::as_const(p).FindGraphicDefinition(77), nullptr);

  // In use by a graphic clip: refused.
  const uint64_t seq = p.CreateSequence(L"s", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  Clip graphic = MakeClip(p.NextId(), ClipKind::Graphic, 0, 0, kSecond);
  graphic.graphic.definitionId = first;
  ASSERT_TRUE(TrackOf(p, seq, TrackKind::Video).Insert(graphic));
  EXPECT_FALSE(p.RemoveGraphicDefinition(first));
  EXPECT_FALSE(p.RemoveGraphicDefinition(999));
  EXPECT_TRUE(p.RemoveGraphicDefinition(second));
  EXPECT_EQ(p.GraphicDefinitions().size(), 1u);
  ASSERT_TRUE(TrackOf(p, seq, TrackKind::Video).Remove(graphic.id));
  EXPECT_TRUE(p.RemoveGraphicDefinition(first));
  EXPECT_TRUE(p.GraphicDefinitions().empty());
}

TEST(ProjectTest, CaptionStyles) {
  Project p;
  CaptionStyle preset;
  preset.name = L"Bold";
  preset.madeFromPreset = true;
  const CaptionStyle& stored = p.AddCaptionStyle(preset);
  const uint64_t id = stored.id;
  EXPECT_EQ(id, 2u);
  EXPECT_FALSE(stored.madeFromPreset);
  const uint64_t seq = p.CreateSequence(L"s", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  p.FindSequence(seq)->EnsureUnique().captions.style = id;
  EXPECT_FALSE(p.RemoveCaptionStyle(id));
  EXPECT_FALSE(p.RemoveCaptionStyle(12345));
  p.FindSequence(seq)->EnsureUnique().captions.style = 0;
  EXPECT_TRUE(p.RemoveCaptionStyle(id));
  EXPECT_EQ(p.FindCaptionStyle(id), nullptr);

  // The file reader's appends take no id and leave the flag alone.
  Project read;
  CaptionStyle style;
  style.id = 900;
  read.AppendCaptionStyleForProjectIO(style);
  GraphicDefinition definition = Preset("x", 1);
  definition.id = 901;
  read.AppendGraphicDefinitionForProjectIO(definition);
  EXPECT_EQ(read.IdCounter(), 1u);
  EXPECT_FALSE(read.Modified());
  EXPECT_NE(read.FindCaptionStyle(900), nullptr);
  EXPECT_NE(read.FindGraphicDefinition(901), nullptr);
}

TEST(ProjectTest, FontFilesFollowTheMediaTable) {
  Project p;
  p.AddMedia(MakeMedia("/m/clip.mov"), 0);
  const Project before = p;
  MediaItem font = MakeMedia("/fonts/Title.ttf");
  font.fontFamilies = {L"Title"};
  p.AddMedia(font, 0);
  MediaItem offlineFont = MakeMedia("/fonts/Gone.ttf");
  offlineFont.fontFamilies = {L"Gone"};
  offlineFont.offline = true;
  p.AddMedia(offlineFont, 0);
  const auto old = before.FontFilesSnapshot();
  const auto now = p.FontFilesSnapshot();
  EXPECT_TRUE(old->empty());
  ASSERT_EQ(now->size(), 1u);
  EXPECT_EQ((*now)[0], std::filesystem::path("/fonts/Title.ttf"));
  // Built once per table: a second call and a snapshot answer the same list.
  EXPECT_EQ(p.FontFilesSnapshot(), now);
  const Project snapshot = p;
  EXPECT_EQ(snapshot.FontFilesSnapshot(), now);
  // An edit of the table gives the editing project a fresh cache.
  p.AddMedia(MakeMedia("/m/other.mov"), 0);
  EXPECT_NE(p.FontFilesSnapshot(), now);
  EXPECT_EQ(*p.FontFilesSnapshot(), *now);
  EXPECT_EQ(snapshot.FontFilesSnapshot(), now);
}

TEST(ProjectTest, ClipReferencesSequence) {
  Project p;
  const uint64_t seq = p.CreateSequence(L"s", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  const uint64_t media = p.AddMedia(MakeMedia("/m/a.mov"), 0).id;
  EXPECT_FALSE(p.ClipReferencesSequence(MakeClip(1, ClipKind::Nested, 0, 0, kSecond)));
  EXPECT_TRUE(p.ClipReferencesSequence(MakeClip(1, ClipKind::Nested, 777, 0, kSecond)));
  EXPECT_TRUE(p.ClipReferencesSequence(MakeClip(1, ClipKind::Audio, seq, 0, kSecond)));
  EXPECT_FALSE(p.ClipReferencesSequence(MakeClip(1, ClipKind::Audio, media, 0, kSecond)));
  EXPECT_FALSE(p.ClipReferencesSequence(MakeClip(1, ClipKind::Video, seq, 0, kSecond)));
}

TEST(ProjectTest, SnapshotsShareBlocksAndAnEditCopiesOnlyItsPath) {
  Project p;
  const uint64_t a = p.CreateSequence(L"a", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  const uint64_t b = p.CreateSequence(L"b", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  Track& video = TrackOf(p, a, TrackKind::Video);
  for (uint64_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(video.Insert(MakeClip(100 + i, ClipKind::Video, 0, static_cast<long long>(i) * kSecond, kSecond)));
  }
  p.AddMedia(MakeMedia("/m/a.mov"), 0);

  const Project snapshot = p;
  EXPECT_TRUE(snapshot.SharesDataWith(p));
  ASSERT_TRUE(TrackOf(p, a, TrackKind::Video).MoveTo(101, 10 * kSecond));

  EXPECT_FALSE(snapshot.SharesDataWith(p));
  EXPECT_FALSE(snapshot.Fields().sequences.SharesWith(p.Fields().sequences));
  EXPECT_TRUE(snapshot.Fields().media.SharesWith(p.Fields().media));
  EXPECT_TRUE(snapshot.Fields().bins.SharesWith(p.Fields().bins));
  EXPECT_TRUE(snapshot.Fields().fontFilesCache == p.Fields().fontFilesCache);
  const Sequence& editedA = *p.FindSequence(a);
  const Sequence& oldA = *std::as_const(snapshot).FindSequence(a);
  EXPECT_FALSE(editedA.SharesDataWith(oldA));
  EXPECT_TRUE(p.FindSequence(b)->SharesDataWith(*snapshot.FindSequence(b)));
  const Track& newTrack = editedA.Fields().videoTracks[0];
  const Track& oldTrack = oldA.Fields().videoTracks[0];
  EXPECT_FALSE(newTrack.SharesDataWith(oldTrack));
  EXPECT_TRUE(editedA.Fields().audioTracks[0].SharesDataWith(oldA.Fields().audioTracks[0]));
  // Untouched clips stay shared between the two clip lists.
  EXPECT_TRUE((*newTrack.Fields().clips)[0].SharesWith((*oldTrack.Fields().clips)[0]));
  EXPECT_EQ(oldA.FindClip(101)->timelineStart, kSecond);
  EXPECT_EQ(editedA.FindClip(101)->timelineStart, 10 * kSecond);

  // Const lookups never copy.
  const Project reader = p;
  (void)reader.FindSequence(a);
  (void)reader.FindMedia(1);
  (void)reader.FindBin(1);
  EXPECT_TRUE(reader.SharesDataWith(p));
  // An editing lookup of an unknown id copies nothing either.
  Project editor = p;
  EXPECT_EQ(editor.FindSequence(9999), nullptr);
  EXPECT_TRUE(editor.SharesDataWith(p));
}

TEST(ProjectTest, DocumentSettersCopyOnWrite) {
  Project p;
  const Project snapshot = p;
  p.SetName(L"Trip");
  p.SetPath("/work/trip.reelmint");
  ProjectFileState state;
  state.path = "/work/trip.reelmint";
  state.size = 10;
  state.known = true;
  p.SetFileState(state);
  EXPECT_EQ(p.Name(), L"Trip");
  EXPECT_EQ(p.Fields().fileState, state);
  EXPECT_EQ(snapshot.Name(), L"Untitled Project");
  EXPECT_TRUE(snapshot.Path().empty());
  EXPECT_FALSE(snapshot.Fields().fileState.known);
}

}  // namespace
}  // namespace rmt::project
