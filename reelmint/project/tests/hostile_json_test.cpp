// Every member of written objects, and every member one level down, replaced
// by values of the wrong kind: readers never crash and every refusal carries
// one sentence.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "reelmint/project/clip_json.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/media_json.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence_json.h"
#include "reelmint/project/sequence_reader.h"
#include "reelmint/project/title_json.h"

namespace rmt::project {
namespace {

using zo::platform::Json;

std::vector<Json> HostileValues() {
  Json deep = Json(Json::Array{});
  for (int i = 0; i < 200; ++i) deep = Json(Json::Array{deep});
  return {Json(),
          Json(-1),
          Json(std::numeric_limits<uint64_t>::max()),
          Json(1e300),
          Json(-1e300),
          Json(std::nan("")),
          Json(std::numeric_limits<double>::infinity()),
          Json("x"),
          Json(Json::Array{Json(1), Json("y")}),
          Json::MakeObject(),
          deep};
}

void ExpectSentence(bool ok, const std::string& error, const std::string& where) {
  if (ok) return;
  ASSERT_FALSE(error.empty()) << where;
  EXPECT_EQ(error.back(), '.') << where << ": " << error;
}

// Calls `read` on `base` with each member (and each member of an object
// member) replaced by each hostile value.
void Mutate(const Json& base, const std::function<bool(const Json&, std::string*)>& read) {
  const std::vector<Json> hostile = HostileValues();
  for (const auto& [key, value] : base.AsObject()) {
    for (const Json& bad : hostile) {
      Json changed = base;
      changed.Set(key, bad);
      std::string error;
      ExpectSentence(read(changed, &error), error, key);
    }
    if (!value.IsObject()) continue;
    for (const auto& [inner, unused] : value.AsObject()) {
      for (const Json& bad : hostile) {
        Json member = value;
        member.Set(inner, bad);
        Json changed = base;
        changed.Set(key, member);
        std::string error;
        ExpectSentence(read(changed, &error), error, key + "." + inner);
      }
    }
  }
}

TEST(HostileJsonTest, ClipReaderOnMutatedClips) {
  for (ClipKind kind : {ClipKind::Video, ClipKind::Title, ClipKind::Transcript, ClipKind::Graphic,
                        ClipKind::Backdrop, ClipKind::Particle, ClipKind::Caption, ClipKind::Blank}) {
    Clip clip;
    clip.id = 9;
    clip.kind = kind;
    clip.timelineDuration = 10;
    clip.graphic.overrides.push_back({"p", {}});
    clip.backdrop.params = MakeEffect(clip.backdrop.type, 0).params;
    clip.effects.push_back(MakeEffect(EffectType{1}, 3));
    clip.title.animation.marks = {1, 2};
    clip.motion.positionSpatial.push_back({});
    Mutate(ClipJson(clip), [](const Json& json, std::string* error) {
      Clip out;
      unsigned long long counter = 0;
      return ReadClip(json, &out, &counter, error);
    });
  }
}

TEST(HostileJsonTest, TitleAndSequenceReadersOnMutatedObjects) {
  TitleText title;
  title.animation.marquee.speed = 1;
  title.animation.motion.seed = 4;
  Mutate(TitleJson(title), [](const Json& json, std::string* error) {
    TitleText out;
    return ReadTitle(json, &out, error);
  });
  Sequence sequence;
  sequence.EnsureUnique().id = 4;
  sequence.AddVideoTrack(5, L"V1");
  sequence.AddTranscriptTrack(6, L"T1");
  sequence.EnsureUnique().readingRules = TranscriptRules{};
  sequence.EnsureUniqueMarkers().push_back({});
  sequence.EnsureUniqueTranscriptGroups().push_back({7, L"g", 0, false, 1, 2});
  sequence.EnsureUnique().captions.enabled = true;
  Mutate(SequenceJson(sequence), [](const Json& json, std::string* error) {
    Sequence out;
    Project project;
    return ReadSequence(json, &out, project, error, nullptr);
  });
}

TEST(HostileJsonTest, MediaReaderOnMutatedObjects) {
  MediaItem item;
  item.id = 3;
  item.path = "/nowhere/a.mov";
  item.animatedImage = true;
  item.fontFamilies = {L"Serif"};
  item.audioEdit.extracted = true;
  item.beats.present = true;
  item.beats.ticks = {1, 2};
  item.sceneColors.present = true;
  item.sceneColors.runs = {{1, 2, 3, 4}};
  MediaTrackedTarget target;
  target.frameCount = 1;
  target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(1);
  item.trackedTargets = {target};
  MediaStabilization stabilization;
  stabilization.frameCount = 1;
  stabilization.samples = std::make_shared<const std::vector<StabilizationSample>>(1);
  item.stabilization = stabilization;
  Json base = MediaJson(item, {});
  base.Set("stabilize", Json(Json::Object{{"ticks", Json(Json::Array{Json(1)})}, {"x", Json(Json::Array{Json(0.5)})},
                                          {"y", Json(Json::Array{Json(0.5)})}}));
  Mutate(base, [](const Json& json, std::string* error) {
    MediaItem out;
    Project project;
    project.SetPath("/nowhere/p/cut.reelmint");
    return ReadMedia(json, &out, &project, error);
  });
}

}  // namespace
}  // namespace rmt::project
