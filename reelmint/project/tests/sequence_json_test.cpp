#include "reelmint/project/sequence_json.h"

#include <gtest/gtest.h>

#include <string>

#include "reelmint/project/project.h"
#include "reelmint/project/sequence_reader.h"
#include "reelmint/project/track_json.h"
#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

Clip MakeClip(uint64_t id, ClipKind kind, long long start, long long duration) {
  Clip clip;
  clip.id = id;
  clip.kind = kind;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  return clip;
}

Sequence RandomSequence(ValueSource& s) {
  Sequence sequence;
  Sequence::Data& d = sequence.EnsureUnique();
  d.id = static_cast<uint64_t>(s.Int(1, 1000));
  d.name = s.Text();
  d.kind = static_cast<SequenceKind>(s.Int(0, 2));
  d.frameRate = s.Flag() ? zo::Rational{30000, 1001} : zo::Rational{s.Int(1, 60), 1};
  d.width = s.Int(1, 4000);
  d.pixelAspect = {s.Int(1, 3), 1};
  d.sampleRate = s.Int(8000, 96000);
  d.channelCount = s.Int(1, 8);
  d.blendSpace = static_cast<BlendSpace>(s.Int(0, 1));
  d.previewDivisor = s.Flag() ? 1 << s.Int(0, 4) : 0;
  d.inPoint = s.Flag() ? kNoMark : s.Int(0, 100000);
  d.workAreaIn = s.Int(0, 1000);
  d.workAreaOut = d.workAreaIn + s.Int(0, 1000);
  Track& video = sequence.AddVideoTrack(2000, L"V1");
  video.AppendClipForProjectIO(MakeClip(3000, ClipKind::Video, 0, 100));
  sequence.AddAudioTrack(2001, L"A1");
  if (s.Flag()) {
    sequence.AddTranscriptTrack(2002, L"T");
    d.captions = {s.Flag(), 2002, 0};
  }
  d.transcriptLocale = s.Flag() ? L"en-US" : L"";
  if (s.Flag()) d.readingRules = TranscriptRules{s.Int(1, 80), s.Int(1, 3), 1000, 5000, 0, 12.5};
  sequence.NormalizeActiveTracks();
  for (int i = s.Int(0, 3); i > 0; --i) {
    sequence.EnsureUniqueMarkers().push_back(
        {static_cast<uint64_t>(4000 + i), s.Int(0, 1000), s.Int(0, 10), s.Text(), s.Text(), s.Int(0, 9), s.Int(0, 1)});
  }
  if (s.Flag()) sequence.EnsureUniqueTranscriptGroups().push_back({5000, L"G", s.Int(0, 3), s.Flag(), 10, 20});
  if (s.Flag()) d.selection = {3000};
  return sequence;
}

TEST(SequenceJsonTest, SeededRoundTripsWriteTheSameObject) {
  ValueSource source(77);
  for (int i = 0; i < 100; ++i) {
    const Sequence sequence = RandomSequence(source);
    const Json written = SequenceJson(sequence);
    Sequence back;
    Project project;
    std::string error;
    ASSERT_TRUE(ReadSequence(ThroughText(written), &back, project, &error, nullptr)) << error;
    EXPECT_EQ(SequenceJson(back), written) << i;
    EXPECT_EQ(*back.Fields().markers, *sequence.Fields().markers);
    EXPECT_GE(project.IdCounter(), 3000u);
  }
}

Json SequenceText(const std::string& extra) {
  return Parse(R"({"id": 1, "frameRate": {"num": 30, "den": 1}, "pixelAspect": {"num": 1}, "videoTracks": [],
      "audioTracks": [])" + (extra.empty() ? "" : ", " + extra) + "}");
}

TEST(SequenceJsonTest, ClampsDefaultsAndSnappedPlayhead) {
  Sequence s;
  Project project;
  ASSERT_TRUE(ReadSequence(SequenceText(R"("kind": "easy", "width": 0, "channelCount": 12, "sampleRate": 4000,
      "previewDivisor": 3, "workAreaIn": 100, "workAreaOut": 50, "playhead": 12700800000, "blendSpace": "Gamma",
      "readingRules": {"maxDuration": 5, "minDuration": 10, "charsPerSecond": 0})"),
                           &s, project, nullptr, nullptr));
  const Sequence::Data& d = s.Fields();
  EXPECT_EQ(d.kind, SequenceKind::Timeline);
  EXPECT_EQ(d.name, L"Sequence");
  EXPECT_EQ(d.width, 1);
  EXPECT_EQ(d.height, 1080);
  EXPECT_EQ(d.channelCount, 8);
  EXPECT_EQ(d.sampleRate, 8000);
  EXPECT_EQ(d.previewDivisor, 0);
  EXPECT_EQ(d.workAreaIn, 100);
  EXPECT_EQ(d.workAreaOut, 100);
  EXPECT_EQ(d.playhead, 8467200000);
  EXPECT_EQ(d.blendSpace, BlendSpace::Linear);
  EXPECT_EQ(d.inPoint, kNoMark);
  ASSERT_TRUE(d.readingRules);
  EXPECT_EQ(d.readingRules->maxDuration, 10);
  EXPECT_EQ(d.readingRules->charsPerSecond, 20);
  EXPECT_EQ(SnapPlayhead(-5, {30, 1}), 0);
  EXPECT_EQ(SnapPlayhead(5, {0, 1}), 0);
  EXPECT_EQ(SnapPlayhead(std::numeric_limits<long long>::max(), {1, std::numeric_limits<long long>::max()}) >= 0, true);
}

TEST(SequenceJsonTest, MarkerIdsGroupsSelectionAndReferences) {
  Sequence s;
  Project project;
  const std::string track = R"({"id": 2, "kind": "video", "clips": [{"id": 5, "kind": "video", "timelineDuration": 10,
      "speed": {"rate": {"num": 1}}, "motion": {"positionX": {}, "positionY": {}, "scale": {}, "scaleWidth": {},
      "rotation": {}, "anchorX": {}, "anchorY": {}}, "opacity": {"opacity": {}}, "crop": {"left": {}, "top": {},
      "right": {}, "bottom": {}}, "audio": {"gainDb": {}, "pan": {}}}]})";
  Json json = SequenceText(R"("markers": [{"id": 7}, {"time": 1}],
      "transcriptGroups": [{"start": 5, "end": 5}, {"start": 1, "end": 2}],
      "selection": [5, 5, 0, 99], "captions": {"enabled": true, "sourceTrack": 2, "style": 9})");
  json.Set("videoTracks", Json(Json::Array{Parse(track)}));
  ASSERT_TRUE(ReadSequence(json, &s, project, nullptr, nullptr));
  ASSERT_EQ(s.Fields().markers->size(), 2u);
  EXPECT_EQ((*s.Fields().markers)[1].id, 8u);
  ASSERT_EQ(s.Fields().transcriptGroups->size(), 1u);
  EXPECT_EQ((*s.Fields().transcriptGroups)[0].id, 9u);
  EXPECT_EQ(s.Fields().selection, (std::vector<uint64_t>{5}));
  EXPECT_TRUE(s.Fields().captions.enabled);
  EXPECT_EQ(s.Fields().captions.sourceTrack, 0u);
  EXPECT_EQ(s.Fields().captions.style, 0u);
  EXPECT_EQ(s.Fields().activeTracks.video, 2u);
}

TEST(SequenceJsonTest, LegacyTitleTracksMerge) {
  const std::string clip = R"({"id": 6, "kind": "title", "title": {}, "timelineDuration": 10,
      "speed": {"rate": {"num": 1}}, "motion": {"positionX": {}, "positionY": {}, "scale": {}, "scaleWidth": {},
      "rotation": {}, "anchorX": {}, "anchorY": {}}, "opacity": {"opacity": {}}, "crop": {"left": {}, "top": {},
      "right": {}, "bottom": {}}, "audio": {"gainDb": {}, "pan": {}}})";
  Json json = SequenceText("");
  json.Set("videoTracks", Json(Json::Array{Parse(R"({"id": 2, "kind": "video", "clips": []})")}));
  json.Set("titleTracks",
           Json(Json::Array{Parse(R"({"id": 3, "kind": "title", "name": "T2", "clips": [)" + clip + "]}"),
                            Parse(R"({"id": 4, "kind": "title", "name": "Lower thirds", "transitions": [
                                {"id": 8, "type": "crossDissolve", "duration": 1}], "clips": []})"),
                            Parse(R"({"id": 5, "kind": "title", "name": "T9", "clips": []})")}));
  Sequence s;
  Project project;
  bool seen = false;
  std::string error;
  ASSERT_TRUE(ReadSequence(json, &s, project, &error, &seen)) << error;
  EXPECT_TRUE(seen);
  ASSERT_EQ(s.Fields().videoTracks.size(), 3u);
  EXPECT_EQ(s.Fields().videoTracks[1].Name(), L"V2");
  EXPECT_EQ(s.Fields().videoTracks[2].Name(), L"Lower thirds");
  seen = false;
  Json empty = SequenceText(R"("titleTracks": [])");
  ASSERT_TRUE(ReadSequence(empty, &s, project, nullptr, &seen));
  EXPECT_TRUE(seen);
  EXPECT_TRUE(IsPositionalTitleName(L"T12"));
  EXPECT_FALSE(IsPositionalTitleName(L"T"));
  EXPECT_FALSE(IsPositionalTitleName(L"t1"));
  EXPECT_FALSE(IsPositionalTitleName(L"Titles"));
}

TEST(SequenceJsonTest, NestedAudioOwnership) {
  Sequence s;
  s.EnsureUnique().id = 1;
  Track& video = s.AddVideoTrack(2, L"V1");
  Clip nested = MakeClip(10, ClipKind::Nested, 0, 100);
  nested.sourceId = 50;
  video.AppendClipForProjectIO(nested);
  Clip late = MakeClip(11, ClipKind::Nested, 500, 100);
  late.sourceId = 50;
  video.AppendClipForProjectIO(late);
  Track& audio = s.AddAudioTrack(3, L"A1");
  Clip sound = MakeClip(12, ClipKind::Audio, 50, 100);
  sound.sourceId = 50;
  audio.AppendClipForProjectIO(sound);
  Sequence unknown = s;
  MigrateNestedAudioOwnership(unknown, [](uint64_t) { return false; });
  EXPECT_FALSE(unknown.FindClip(10)->nestedAudioOnTrack);
  MigrateNestedAudioOwnership(s, [](uint64_t id) { return id == 50; });
  EXPECT_TRUE(s.FindClip(10)->nestedAudioOnTrack);
  EXPECT_FALSE(s.FindClip(11)->nestedAudioOnTrack);
}

TEST(SequenceJsonTest, Refusals) {
  struct Case {
    Json json;
    const char* sentence;
  } cases[] = {
      {Json(Json::Array{}), "Expected a sequence object."},
      {Parse("{}"), "A sequence has an invalid id."},
      {SequenceText(R"("kind": "Timeline")"), "A sequence has an unsupported kind."},
      {Parse(R"({"id": 1, "pixelAspect": {"num": 1}})"), "A sequence has invalid rate data."},
      {SequenceText(R"("frameRate": {"num": 0, "den": 1})"), "A sequence has invalid rate data."},
      {SequenceText(R"("audioTracks": null)"), "Sequence tracks must be arrays."},
      {SequenceText(R"("captions": 1)"), "Sequence captions must be an object."},
      {SequenceText(R"("readingRules": [])"), "Sequence reading rules must be an object."},
      {SequenceText(R"("activeTracks": "v")"), "Sequence active tracks must be an object."},
      {SequenceText(R"("markers": {})"), "Sequence markers must be an array."},
      {SequenceText(R"("markers": [1])"), "Expected a marker object."},
      {SequenceText(R"("markers": [{"time": -1}])"), "A marker contains an invalid time range."},
      {SequenceText(R"("markers": [{"id": -1}])"), "A marker has a negative id, which is not an id."},
      {SequenceText(R"("transcriptGroups": 1)"), "Sequence transcript groups must be an array."},
      {SequenceText(R"("transcriptGroups": [1])"), "A transcript group must be an object."},
      {SequenceText(R"("selection": {})"), "Sequence selection must be an array."},
  };
  for (const Case& c : cases) {
    Sequence s;
    s.EnsureUnique().name = L"kept";
    Project project;
    std::string error;
    EXPECT_FALSE(ReadSequence(c.json, &s, project, &error, nullptr)) << c.json.Write();
    EXPECT_EQ(error, c.sentence) << c.json.Write();
    EXPECT_EQ(s.Fields().name, L"kept");
  }
}

}  // namespace
}  // namespace rmt::project
