#include "reelmint/project/sequence_reader.h"

#include <gtest/gtest.h>

#include "reelmint/project/project.h"

namespace rmt::project {
namespace {

using zo::platform::Json;

Json Rate(int64_t num, int64_t den) {
  Json r = Json::MakeObject();
  r.Set("num", num);
  r.Set("den", den);
  return r;
}

Json Minimal() {
  Json s = Json::MakeObject();
  s.Set("id", 5);
  s.Set("frameRate", Rate(25, 1));
  s.Set("pixelAspect", Rate(1, 1));
  s.Set("videoTracks", Json(Json::Array{}));
  s.Set("audioTracks", Json(Json::Array{}));
  return s;
}

TEST(SequenceReader, DefaultsAndClamps) {
  Project project;
  Sequence s;
  bool oldTitles = false;
  ASSERT_TRUE(ReadSequence(Minimal(), &s, project, nullptr, &oldTitles));
  const Sequence::Data& d = s.Fields();
  EXPECT_EQ(d.name, L"Sequence");
  EXPECT_EQ(d.kind, SequenceKind::Timeline);
  EXPECT_EQ(d.width, 1920);
  EXPECT_EQ(d.height, 1080);
  EXPECT_EQ(d.sampleRate, 48000);
  EXPECT_EQ(d.channelCount, 2);
  EXPECT_FALSE(d.readingRules.has_value());
  EXPECT_TRUE(d.selection.empty());
  EXPECT_FALSE(oldTitles);
  EXPECT_GE(project.IdCounter(), 5u);

  Json j = Minimal();
  j.Set("kind", "easy");
  j.Set("frameRate", Rate(50, 2));
  j.Set("width", 0);
  j.Set("height", int64_t{1} << 40);
  j.Set("sampleRate", 4000);
  j.Set("channelCount", 12);
  j.Set("previewDivisor", 3);
  j.Set("pausedDivisor", 16);
  j.Set("workAreaIn", 100);
  j.Set("workAreaOut", 50);
  j.Set("readingRules", Json::MakeObject());
  ASSERT_TRUE(ReadSequence(j, &s, project, nullptr, nullptr));
  EXPECT_EQ(s.Fields().frameRate.num, 25);
  EXPECT_EQ(s.Fields().frameRate.den, 1);
  EXPECT_EQ(s.Fields().width, 1);
  EXPECT_EQ(s.Fields().height, kMaxSequenceDimension);
  EXPECT_EQ(s.Fields().sampleRate, 8000);
  EXPECT_EQ(s.Fields().channelCount, 8);
  EXPECT_EQ(s.Fields().previewDivisor, 0);
  EXPECT_EQ(s.Fields().pausedDivisor, 16);
  EXPECT_EQ(s.Fields().workAreaIn, 100);
  EXPECT_EQ(s.Fields().workAreaOut, 100);
  const TranscriptRules rules{42, 2, 254016000000LL, 1778112000000LL, 25401600000LL, 20};
  EXPECT_EQ(s.Fields().readingRules, rules);
  j.Set("sampleRate", 100000000);
  ASSERT_TRUE(ReadSequence(j, &s, project, nullptr, nullptr));
  EXPECT_EQ(s.Fields().sampleRate, kMaxSequenceSampleRate);
}

TEST(SequenceReader, Refusals) {
  struct Case {
    const char* key;
    Json value;
    const char* message;
  };
  const Case cases[] = {
      {"id", Json(0), "A sequence has an invalid id."},
      {"id", Json(-1), "A sequence has a negative id, which is not an id."},
      {"kind", Json("movie"), "A sequence has an unsupported kind."},
      {"frameRate", Rate(0, 1), "A sequence has invalid rate data."},
      {"pixelAspect", Json(), "A sequence has invalid rate data."},
      {"videoTracks", Json(1), "Sequence tracks must be arrays."},
      {"captions", Json(1), "Sequence captions must be an object."},
      {"readingRules", Json(1), "Sequence reading rules must be an object."},
      {"activeTracks", Json(1), "Sequence active tracks must be an object."},
      {"markers", Json(1), "Sequence markers must be an array."},
      {"transcriptGroups", Json(Json::Array{Json(1)}), "A transcript group must be an object."},
      {"selection", Json(1), "Sequence selection must be an array."},
  };
  for (const Case& c : cases) {
    Json j = Minimal();
    j.Set(c.key, c.value);
    Project project;
    Sequence s;
    std::string error;
    EXPECT_FALSE(ReadSequence(j, &s, project, &error, nullptr)) << c.key;
    EXPECT_EQ(error, c.message) << c.key;
  }
}

TEST(SequenceReader, MarkersGroupsAndCaptions) {
  Project project;  // counter 1
  project.RegisterId(3);
  CaptionStyle style;
  style.id = 0;
  const uint64_t styleId = project.AddCaptionStyle(style).id;
  Json j = Minimal();
  Json m0 = Json::MakeObject();
  m0.Set("id", 0);
  Json m7 = Json::MakeObject();
  m7.Set("id", 7);
  j.Set("markers", Json(Json::Array{m0, m7}));
  Json keep = Json::MakeObject();
  keep.Set("start", 0);
  keep.Set("end", 10);
  Json drop = Json::MakeObject();
  drop.Set("start", 5);
  drop.Set("end", 5);
  j.Set("transcriptGroups", Json(Json::Array{keep, drop}));
  Json captions = Json::MakeObject();
  captions.Set("enabled", true);
  captions.Set("sourceTrack", 99);
  captions.Set("style", styleId);
  j.Set("captions", captions);
  j.Set("selection", Json(Json::Array{Json(0), Json(12)}));
  Sequence s;
  std::string error;
  ASSERT_TRUE(ReadSequence(j, &s, project, &error, nullptr)) << error;
  ASSERT_EQ(s.Fields().markers->size(), 2u);
  EXPECT_EQ((*s.Fields().markers)[1].id, 7u);
  EXPECT_EQ((*s.Fields().markers)[0].id, 8u);
  ASSERT_EQ(s.Fields().transcriptGroups->size(), 1u);
  EXPECT_EQ((*s.Fields().transcriptGroups)[0].id, 9u);
  EXPECT_TRUE(s.Fields().captions.enabled);
  EXPECT_EQ(s.Fields().captions.sourceTrack, 0u);
  EXPECT_EQ(s.Fields().captions.style, styleId);
  EXPECT_TRUE(s.Fields().selection.empty());
}

}  // namespace
}  // namespace rmt::project

#include "reelmint/project/sequence_json.h"
#include "reelmint/project/track_json.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

TEST(SequenceReader, OldTitleTracksJoinTheVideoTracks) {
  Project project;
  Sequence& made = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  Track second(project.NextId(), TrackKind::Video, L"V2");
  made.TracksOfKind(TrackKind::Video).push_back(second);
  Track t1(project.NextId(), TrackKind::Video, L"T1");
  ASSERT_TRUE(t1.Insert(testing::MakeClip(project.NextId(), ClipKind::Title, 0, 0, 254016000000LL)));
  Track t2(project.NextId(), TrackKind::Video, L"T2");
  Json json = SequenceJson(made);
  Json titles{Json::Array{}};
  for (const Track* track : {&t1, &t2}) {
    Json t = TrackJson(*track);
    t.Set("kind", "title");
    titles.Push(std::move(t));
  }
  json.Set("titleTracks", std::move(titles));
  Sequence s;
  bool oldTitles = false;
  std::string error;
  ASSERT_TRUE(ReadSequence(json, &s, project, &error, &oldTitles)) << error;
  EXPECT_TRUE(oldTitles);
  const auto& video = s.Fields().videoTracks;
  ASSERT_EQ(video.size(), 3u);
  EXPECT_EQ(video[2].Name(), L"V3");
  EXPECT_EQ(video[2].ClipCount(), 1u);
}

}  // namespace
}  // namespace rmt::project
