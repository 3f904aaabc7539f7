#include "reelmint/project/track_json.h"

#include <gtest/gtest.h>

#include <string>

#include "reelmint/project/clip_json.h"
#include "reelmint/project/transition_params.h"
#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

Transition RandomTransition(ValueSource& s) {
  Transition t;
  t.id = static_cast<uint64_t>(s.Int(1, 1 << 20));
  t.type = TransitionType{s.Int(0, 56)};
  t.cutPoint = s.Int(0, 1000000);
  t.duration = s.Int(1, 100000);
  t.alignment = static_cast<TransitionAlignment>(s.Int(0, 2));
  t.outgoingClipId = static_cast<uint64_t>(s.Int(0, 100));
  t.incomingClipId = static_cast<uint64_t>(s.Int(0, 100));
  t.params = TransitionParams(t.type, "");
  for (EffectParam& p : t.params) p.value = s.Curve();
  if (s.Flag()) {
    t.package = "pkg." + std::to_string(s.Int(0, 9));
    t.packageVersion = s.Int(0, 5);
    t.packageSeed = static_cast<uint64_t>(s.Int(0, 1 << 30));
  }
  if (s.Flag()) t.soundId = "whoosh";
  t.soundMediaId = static_cast<uint64_t>(s.Int(0, 5));
  const int32_t type = static_cast<int32_t>(t.type);
  t.freeze = type != 55 && type != 56 && s.Flag();
  if (s.Flag()) t.freezePhase = s.Unit();
  return t;
}

Json TrackText(const std::string& extra) {
  return Parse(R"({"id": 3, "kind": "video", "clips": [])" + (extra.empty() ? "" : ", " + extra) + "}");
}

Json Sequence(const Json& track) {
  Json sequence = Json::MakeObject();
  sequence.Set("videoTracks", Json(Json::Array{track}));
  return sequence;
}

TEST(TrackJsonTest, SeededTransitionRoundTrips) {
  ValueSource source(21);
  for (int i = 0; i < 300; ++i) {
    const Transition t = RandomTransition(source);
    Transition back;
    unsigned long long counter = 0;
    std::string error;
    ASSERT_TRUE(ReadTransition(ThroughText(TransitionJson(t)), &back, &counter, &error)) << error;
    EXPECT_EQ(back, t) << i;
    EXPECT_EQ(counter, t.id);
  }
}

TEST(TrackJsonTest, TrackRoundTripSortsClipsAndRaisesCounter) {
  Track track(7, TrackKind::Video, L"V1");
  Track::Data& data = track.EnsureUnique();
  data.locked = true;
  data.targeted = false;
  data.showSceneColors = true;
  data.height = 48.5f;
  Clip late;
  late.id = 40;
  late.timelineStart = 100;
  late.timelineDuration = 10;
  Clip early = late;
  early.id = 41;
  early.timelineStart = 0;
  track.AppendClipForProjectIO(late);
  track.AppendClipForProjectIO(early);
  ValueSource source(4);
  track.EnsureUniqueTransitions().push_back(RandomTransition(source));
  const Json written = TrackJson(track);
  std::vector<Track> tracks;
  unsigned long long counter = 0;
  std::string error;
  ASSERT_TRUE(ReadTrackList(Sequence(ThroughText(written)), "videoTracks", StoredTrackKind::Video, &tracks, &counter,
                            &error))
      << error;
  ASSERT_EQ(tracks.size(), 1u);
  const Track& back = tracks[0];
  EXPECT_EQ(back.ClipAtPosition(0).id, 41u);
  EXPECT_EQ(back.ClipAtPosition(1).id, 40u);
  EXPECT_EQ(back.Fields().height, 48.5f);
  EXPECT_TRUE(back.Fields().locked);
  EXPECT_EQ(back.Transitions(), track.Transitions());
  EXPECT_GE(counter, 41u);
  // Sorted on reading, so writing again gives the clips in timeline order.
  EXPECT_EQ(TrackJson(back)["clips"][0]["id"].AsInt(0), 41);
}

TEST(TrackJsonTest, TrackDefaultsAndSceneColorsKey) {
  std::vector<Track> tracks;
  ASSERT_TRUE(ReadTrackList(Sequence(TrackText("")), "videoTracks", StoredTrackKind::Video, &tracks, nullptr, nullptr));
  const Track::Data& data = tracks[0].Fields();
  EXPECT_TRUE(data.enabled);
  EXPECT_TRUE(data.syncLocked);
  EXPECT_EQ(data.height, 0);
  EXPECT_TRUE(tracks[0].Transitions().empty());
  Track audio(2, TrackKind::Audio, L"A1");
  audio.EnsureUnique().showSceneColors = true;
  EXPECT_FALSE(TrackJson(audio).Has("showSceneColors"));
  Json legacy = Json::MakeObject();
  legacy.Set("titleTracks", Json(Json::Array{Parse(R"({"id": 9, "kind": "title", "clips": []})")}));
  ASSERT_TRUE(ReadTrackList(legacy, "titleTracks", StoredTrackKind::Title, &tracks, nullptr, nullptr));
  EXPECT_EQ(tracks.back().Kind(), TrackKind::Video);
}

TEST(TrackJsonTest, TransitionFreezeAndSmartSeed) {
  Transition t;
  ASSERT_TRUE(ReadTransition(Parse(R"({"id": 1, "type": "crossDissolve", "duration": 5, "freeze": true,
      "freezePhase": 0})"),
                             &t, nullptr, nullptr));
  EXPECT_TRUE(t.freeze);
  t.freeze = false;
  t.freezePhase = 0.5;
  EXPECT_FALSE(TransitionJson(t).Has("freeze"));
  EXPECT_FALSE(TransitionJson(t).Has("freezePhase"));
  t.freezePhase = 0.25;
  EXPECT_TRUE(TransitionJson(t).Has("freeze"));
  const Json smart = Parse(R"({"id": 4, "type": "smartTransition", "duration": 5, "cutPoint": 9,
      "package": "no.such.package", "params": [{"name": "Glow", "value": {"constant": 3}}, {"name": ""}]})");
  Transition a;
  Transition b;
  ASSERT_TRUE(ReadTransition(smart, &a, nullptr, nullptr));
  ASSERT_TRUE(ReadTransition(smart, &b, nullptr, nullptr));
  EXPECT_NE(a.packageSeed, 0u);
  EXPECT_EQ(a.packageSeed, b.packageSeed);
  EXPECT_EQ(a.packageVersion, 1);
  ASSERT_EQ(a.params.size(), 1u);
  EXPECT_EQ(a.params[0].name, L"Glow");
  EXPECT_EQ(a.params[0].maximum, 3);
  EXPECT_EQ(a.params[0].defaultValue, 3);
  ASSERT_TRUE(ReadTransition(Parse(R"({"id": 1, "type": "dipToBlack", "duration": 5,
      "params": [{"name": "Nothing", "value": 1}]})"),
                             &t, nullptr, nullptr));
  EXPECT_EQ(t.params, TransitionParams(TransitionType{1}, ""));
}

TEST(TrackJsonTest, Refusals) {
  struct Case {
    Json sequence;
    const char* sentence;
  } cases[] = {
      {Json::MakeObject(), "Sequence tracks must be arrays."},
      {Sequence(Json(1)), "Expected a track object."},
      {Sequence(Parse(R"({"id": 3, "kind": "audio", "clips": []})")), "A track has an invalid id or kind."},
      {Sequence(Parse(R"({"id": 3, "kind": "Video", "clips": []})")), "A track has an invalid id or kind."},
      {Sequence(Parse(R"({"id": 0, "kind": "video", "clips": []})")), "A track has an invalid id or kind."},
      {Sequence(Parse(R"({"id": -3, "kind": "video", "clips": []})")), "A track has a negative id, which is not an id."},
      {Sequence(Parse(R"({"id": 3, "kind": "video"})")), "Track clips must be an array."},
      {Sequence(Parse(R"({"id": 3, "kind": "video", "clips": [{}]})")), "A clip has an invalid id or kind."},
      {Sequence(TrackText(R"("transitions": {})")), "Track transitions must be an array."},
      {Sequence(TrackText(R"("transitions": [1])")), "Expected a transition object."},
  };
  for (const Case& c : cases) {
    std::vector<Track> tracks;
    std::string error;
    EXPECT_FALSE(ReadTrackList(c.sequence, "videoTracks", StoredTrackKind::Video, &tracks, nullptr, &error))
        << c.sequence.Write();
    EXPECT_EQ(error, c.sentence) << c.sequence.Write();
  }
  struct TransitionCase {
    const char* text;
    const char* sentence;
  } transitionCases[] = {
      {R"({"id": 0, "type": "crossDissolve", "duration": 1})", "A transition has an invalid id, type, or alignment."},
      {R"({"id": 1, "type": "CrossDissolve", "duration": 1})", "A transition has an invalid id, type, or alignment."},
      {R"({"id": 1, "type": "crossDissolve", "duration": 1, "alignment": "center"})",
       "A transition has an invalid id, type, or alignment."},
      {R"({"id": 1, "type": "crossDissolve", "duration": 1, "freezePhase": "0.5"})",
       "Transition freeze settings have invalid types."},
      {R"({"id": 1, "type": "crossDissolve", "duration": 1, "freeze": 1})",
       "Transition freeze settings have invalid types."},
      {R"({"id": 1, "type": "crossDissolve", "duration": 1, "freezePhase": 1.5})",
       "A frozen transition needs a video transition and a phase from 0 to 1."},
      {R"({"id": 1, "type": "constantGain", "duration": 1, "freeze": true})",
       "A frozen transition needs a video transition and a phase from 0 to 1."},
      {R"({"id": 1, "type": "crossDissolve", "duration": 0})", "A transition contains an invalid time range."},
      {R"({"id": 1, "type": "crossDissolve", "duration": 1, "cutPoint": -1})",
       "A transition contains an invalid time range."},
      {R"({"id": 1, "type": "crossDissolve", "duration": 1, "params": {}})", "Transition parameters must be an array."},
  };
  for (const TransitionCase& c : transitionCases) {
    Transition t;
    t.soundId = "kept";
    std::string error;
    EXPECT_FALSE(ReadTransition(Parse(c.text), &t, nullptr, &error)) << c.text;
    EXPECT_EQ(error, c.sentence) << c.text;
    EXPECT_EQ(t.soundId, "kept");
  }
}

}  // namespace
}  // namespace rmt::project
