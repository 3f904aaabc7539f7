#include "reelmint/project/clip_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "reelmint/project/effect_factory.h"
#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

Clip RandomClip(ValueSource& s) {
  Clip c;
  c.id = static_cast<uint64_t>(s.Int(1, 1 << 30));
  c.kind = static_cast<ClipKind>(s.Int(0, 11));
  c.sourceId = static_cast<uint64_t>(s.Int(0, 1000));
  c.streamIndex = s.Int(-1, 5);
  switch (c.kind) {
    case ClipKind::Title:
      c.title.text = s.Text();
      c.title.align = static_cast<TextAlign>(s.Int(0, 3));
      break;
    case ClipKind::Transcript:
      c.transcript.locale = s.Text();
      c.transcript.words.push_back({10, 20, s.Text(), 0.5f, true});
      break;
    case ClipKind::Graphic: {
      c.graphic.definitionId = static_cast<uint64_t>(s.Int(0, 100));
      c.graphic.syncOffset = s.Ticks();
      GraphicParameterOverride o;
      o.parameterId = "p1";
      o.value.type = GraphicParameterType::Number;
      o.value.number = s.Curve();
      c.graphic.overrides.push_back(o);
      break;
    }
    case ClipKind::Backdrop:
      c.backdrop.type = EffectType{s.Int(46, 69)};
      c.backdrop.params = MakeEffect(c.backdrop.type, 0).params;
      for (EffectParam& p : c.backdrop.params) p.value = s.Curve();
      break;
    case ClipKind::Particle:
      c.particle.params = MakeEffect(EffectType{39}, 0).params;
      break;
    case ClipKind::Caption:
      c.transcriptClip = static_cast<uint64_t>(s.Int(0, 100));
      c.style = static_cast<uint64_t>(s.Int(0, 100));
      break;
    case ClipKind::Blank:
    case ClipKind::Visualization:
      c.blankColor = {static_cast<float>(s.Unit()), static_cast<float>(s.Unit()), 0.5f, 1.0f};
      break;
    default:
      break;
  }
  c.sourceIn = s.Int(0, 1000000);
  c.sourceOut = c.sourceIn + s.Int(0, 1000000);
  c.nestedSourceDuration = s.Flag() ? s.Int(1, 1000) : 0;
  c.timelineStart = s.Int(0, 1000000);
  c.timelineDuration = s.Int(1, 1000000);
  c.rate = s.Flag() ? zo::Rational{s.Int(1, 7), 1} : zo::Rational{1, s.Int(1, 7)};  // reduced, as read back
  c.reverse = s.Flag();
  c.preservePitch = s.Flag();
  if (s.Flag()) {
    c.cycleStart = s.Int(0, 1000);
    c.cycleDuration = s.Int(1, 1000);
    c.playCount = s.Int(0, 1000);
    c.pingPong = s.Flag();
  }
  c.freezeFrame = s.Flag();
  if (c.freezeFrame) c.freezeSourceTick = s.Int(0, 100);
  c.linkGroupId = static_cast<uint64_t>(s.Int(0, 50));
  c.groupId = static_cast<uint64_t>(s.Int(0, 50));
  c.nestedAudioOnTrack = s.Flag();
  c.graphicAudioOnTrack = s.Flag();
  if (s.Flag()) c.graphicCueId = "cue";
  c.graphicHostId = static_cast<uint64_t>(s.Int(0, 3));
  c.enabled = s.Flag();
  c.showBeats = s.Flag();
  c.name = s.Text();
  c.labelColor = s.Int(0, 9);
  c.motion.positionX = s.Curve();
  c.motion.scaleMode = static_cast<ScaleMode>(s.Int(0, 3));
  c.opacity = s.Curve();
  c.blendMode = static_cast<BlendMode>(s.Int(0, 13));
  c.crop.top = s.Curve();
  c.audio.gainDb = s.Curve();
  for (size_t ch = 0; ch < 4; ++ch) SetChannelLevel(c.audio, ch, s.Flag() ? 1.0 : s.Unit());
  for (int i = s.Int(0, 2); i > 0; --i) {
    Effect e = MakeEffect(EffectType{s.Int(0, 176)}, static_cast<uint64_t>(s.Int(1, 1000)));
    for (EffectParam& p : e.params) p.value = s.Curve();
    c.effects.push_back(e);
  }
  c.fadeIn = s.Int(0, 1000);
  c.fadeOut = s.Int(0, 1000);
  c.fadeInOffset = s.Flag() ? s.Int(0, 100) : 0;
  c.fadeOutBeyond = s.Flag() ? s.Int(0, 100) : 0;
  return c;
}

TEST(ClipJsonTest, SeededRoundTripsRaiseTheIdCounter) {
  ValueSource source(8);
  for (int i = 0; i < 200; ++i) {
    const Clip clip = RandomClip(source);
    Clip back;
    unsigned long long counter = 0;
    std::string error;
    ASSERT_TRUE(ReadClip(ThroughText(ClipJson(clip)), &back, &counter, &error)) << error;
    EXPECT_TRUE(back == clip) << i << " kind " << static_cast<int>(clip.kind);
    unsigned long long highest = std::max({clip.id, clip.linkGroupId, clip.groupId});
    for (const Effect& e : clip.effects) highest = std::max<unsigned long long>(highest, e.id);
    EXPECT_EQ(counter, highest);
  }
}

TEST(ClipJsonTest, ChannelLevelsNeverEndAtFullLevel) {
  AudioLevels levels;
  EXPECT_FALSE(SetChannelLevel(levels, 3, 1.0));
  EXPECT_FALSE(SetChannelLevel(levels, 64, 0.0));
  EXPECT_FALSE(SetChannelLevel(levels, 0, std::nan("")));
  EXPECT_TRUE(SetChannelLevel(levels, 2, -4));
  EXPECT_EQ(levels.channelLevels, (std::vector<double>{1, 1, 0}));
  EXPECT_FALSE(SetChannelLevel(levels, 2, 0));
  EXPECT_TRUE(SetChannelLevel(levels, 2, 1));
  EXPECT_TRUE(levels.channelLevels.empty());
}

Json MinimalClip(const std::string& extra) {
  const std::string curve = R"({"constant": 0})";
  std::string text = R"({"id": 5, "kind": "video", "timelineDuration": 10, "speed": {"rate": {"num": 1}},
      "motion": {"positionX": )" + curve + R"(, "positionY": )" + curve + R"(, "scale": )" + curve +
                     R"(, "scaleWidth": )" + curve + R"(, "rotation": )" + curve + R"(, "anchorX": )" + curve +
                     R"(, "anchorY": )" + curve + R"(}, "opacity": {"opacity": )" + curve +
                     R"(}, "crop": {"left": )" + curve + R"(, "top": )" + curve + R"(, "right": )" + curve +
                     R"(, "bottom": )" + curve + R"(}, "audio": {"gainDb": )" + curve + R"(, "pan": )" + curve + "}";
  Json json = Parse(text + "}");
  if (!extra.empty()) {
    const Json patch = Parse(extra);
    for (const auto& [key, value] : patch.AsObject()) json.Set(key, value);
  }
  return json;
}

TEST(ClipJsonTest, ReadsDefaultsClampsAndLegacyMutes) {
  Clip clip;
  ASSERT_TRUE(ReadClip(MinimalClip(""), &clip, nullptr, nullptr));
  EXPECT_EQ(clip.id, 5u);
  EXPECT_TRUE(clip.enabled);
  struct Case {
    const char* extra;
    std::vector<double> levels;
  } levelCases[] = {
      {R"({"audio": {"gainDb": {}, "pan": {}, "channelLevels": [1, 1]}})", {}},
      {R"({"audio": {"gainDb": {}, "pan": {}, "channelLevels": [0.5, 1.0, 1.0]}})", {0.5}},
      {R"({"audio": {"gainDb": {}, "pan": {}, "muteRight": true}})", {1.0, 0.0}},
  };
  for (const Case& c : levelCases) {
    ASSERT_TRUE(ReadClip(MinimalClip(c.extra), &clip, nullptr, nullptr)) << c.extra;
    EXPECT_EQ(clip.audio.channelLevels, c.levels) << c.extra;
  }
  ASSERT_TRUE(ReadClip(MinimalClip(R"({"animatedImage": {"playCount": 5000, "cycleStart": 9223372036854775807}})"),
                       &clip, nullptr, nullptr));
  EXPECT_EQ(clip.playCount, 1000);
  ASSERT_TRUE(ReadClip(MinimalClip(R"({"animatedImage": {"playCount": -3}, "kind": "blank", "blankColor": "red",
      "opacity": {"opacity": {}, "blendMode": "Plus"}})"),
                       &clip, nullptr, nullptr));
  EXPECT_EQ(clip.playCount, 0);
  EXPECT_EQ(clip.blankColor, (zo::Color{0, 0, 0, 1}));
  EXPECT_EQ(clip.blendMode, BlendMode::Normal);
  ASSERT_TRUE(ReadClip(MinimalClip(R"({"kind": "blank", "blankColor": {"r": 2, "g": -1}})"), &clip, nullptr, nullptr));
  EXPECT_EQ(clip.blankColor, (zo::Color{1, 0, 0, 1}));
  ASSERT_TRUE(ReadClip(MinimalClip(R"({"kind": "particle", "particle": {"params": []}})"), &clip, nullptr, nullptr));
  ASSERT_TRUE(ReadClip(MinimalClip(R"({"sourceIn": 7, "sourceOut": 7})"), &clip, nullptr, nullptr));
}

TEST(ClipJsonTest, MasksRoundTripAndRaiseTheIdCounter) {
  ValueSource source(3);
  Clip clip = RandomClip(source);
  clip.effects.clear();
  clip.masks.push_back(MakeMask(MaskShape::Rectangle, 900, 901));
  Mask path = MakeMask(MaskShape::Path, 910, 911);
  for (uint64_t id : {912, 913, 5000}) {
    MaskPoint p;
    p.id = id;
    p.x = source.Curve();
    path.contours.front().points.push_back(p);
  }
  path.contours.front().optionCurves[L"Combine"] = zo::Curve{2, {}};
  clip.masks.push_back(path);
  clip.alphaMaskId = 910;
  Effect blur = MakeEffect(EffectType{0}, 40);
  blur.maskId = 900;
  clip.effects.push_back(blur);

  const Json json = ClipJson(clip);
  EXPECT_EQ(json["masks"].Size(), 2u);
  Clip back;
  unsigned long long counter = 0;
  std::string error;
  ASSERT_TRUE(ReadClip(ThroughText(json), &back, &counter, &error)) << error;
  EXPECT_TRUE(back == clip);
  EXPECT_EQ(counter, std::max<unsigned long long>(5000, clip.id));

  // Without masks neither key is written, and a zero alpha mask reads.
  clip.masks.clear();
  clip.alphaMaskId = 0;
  clip.effects.clear();
  const Json plain = ClipJson(clip);
  EXPECT_FALSE(plain.Has("masks"));
  EXPECT_FALSE(plain.Has("alphaMaskId"));
  EXPECT_TRUE(ReadClip(MinimalClip(R"({"alphaMaskId": 0, "masks": null})"), &back, nullptr, &error)) << error;
}

// Mask 1 with contour 2.
const std::string kMask1 = R"({"version": 1, "id": 1, "name": "A", "contours": [{"id": 2, "shape": "ellipse"}]})";

TEST(ClipJsonTest, RefusalsKeepTheClip) {
  std::string masks33;
  for (int i = 0; i < 33; ++i) masks33 += i ? ",{}" : "{}";
  std::string levels65 = "[";
  for (int i = 0; i < 65; ++i) levels65 += i ? ",1" : "1";
  levels65 += "]";
  struct Case {
    std::string extra;
    const char* sentence;
  } cases[] = {
      {R"({"id": 0})", "A clip has an invalid id or kind."},
      {R"({"kind": "Video"})", "A clip has an invalid id or kind."},
      {R"({"id": -1})", "A clip has a negative id, which is not an id."},
      {R"({"sourceId": 281474976710657})", "A clip source has an id outside the range a project can hold."},
      {R"({"kind": "title", "title": []})", "Expected a title object."},
      {R"({"kind": "transcript", "transcript": {"origin": "x"}})", "A transcript has an invalid origin."},
      {R"({"kind": "graphic", "graphic": {"definitionId": 3}})", "Expected a Graphic instance object."},
      {R"({"kind": "graphic", "graphic": {"overrides": [2]}})", "A Graphic parameter override is invalid."},
      {R"({"kind": "graphic", "graphic": {"overrides": [{"value": {}}]}})",
       "A Graphic parameter value has an invalid type."},
      {R"({"kind": "backdrop", "backdrop": {"type": "gaussianBlur", "params": []}})",
       "A Backdrop clip has invalid source data."},
      {R"({"kind": "backdrop", "backdrop": {"type": "backdrop_drift"}})",
       "Generated visual parameters must be an array."},
      {R"({"kind": "particle", "particle": 1})", "A Particle clip has invalid source data."},
      {R"({"kind": "particle", "particle": {}})", "Generated visual parameters must be an array."},
      {R"({"speed": {"rate": {"num": 1, "den": 0}}})", "A clip has invalid speed data."},
      {R"({"speed": 1})", "A clip has invalid speed data."},
      {R"({"animatedImage": {"cycleStart": 9223372036854775807, "cycleDuration": 1}})",
       "An animated image cycle is outside the supported time range."},
      {R"({"motion": null})", "Expected a motion object."},
      {R"({"opacity": {}})", "A clip has invalid opacity data."},
      {R"({"crop": {"left": {}}})", "A clip has invalid crop data."},
      {R"({"audio": {"gainDb": {}}})", "A clip has invalid audio data."},
      {R"({"audio": {"gainDb": {}, "pan": {}, "channelLevels": )" + levels65 + "}}",
       "Audio channel levels must be an array of no more than 64 values."},
      {R"({"audio": {"gainDb": {}, "pan": {}, "channelLevels": {}}})",
       "Audio channel levels must be an array of no more than 64 values."},
      {R"({"audio": {"gainDb": {}, "pan": {}, "channelLevels": ["0.5"]}})", "An audio channel level is outside 0 to 1."},
      {R"({"audio": {"gainDb": {}, "pan": {}, "channelLevels": [1.5]}})", "An audio channel level is outside 0 to 1."},
      {R"({"effects": {}})", "Clip effects must be an array."},
      {R"({"effects": [{"id": 1, "type": "nope"}]})", "An effect has an invalid id or type."},
      {R"({"effects": [{"id": 1, "type": "gaussianBlur", "maskId": 4}]})", "An effect's mask is missing."},
      {R"({"masks": 3})", "Clip masks must be an array."},
      {R"({"masks": [{"version": 2}]})", "The mask version or contour list is invalid."},
      {R"({"masks": [)" + kMask1 + "," + kMask1 + "]}", "Mask ids must be unique within a clip."},
      {R"({"masks": [)" + kMask1 +
           R"(, {"version": 1, "id": 3, "name": "B", "contours": [{"id": 1, "shape": "rectangle"}]}]})",
       "Mask contour ids must be unique within a clip."},
      {R"({"masks": [)" + kMask1 + R"(, {"version": 1, "id": 3, "name": "B", "contours": [{"id": 4,
           "shape": "path", "points": [{"id": 5}, {"id": 2}, {"id": 6}]}]}]})",
       "Mask point ids must be unique within a clip."},
      {R"({"masks": [)" + masks33 + "]}", "A clip exceeds the 32-mask limit."},
      {R"({"masks": [)" + kMask1 + R"(], "alphaMaskId": 2})", "The clip's alpha mask is missing."},
      {R"({"alphaMaskId": 9})", "The clip's alpha mask is missing."},
      {R"({"timelineDuration": 0})", "A clip contains an invalid time range."},
      {R"({"sourceIn": 5, "sourceOut": 4})", "A clip contains an invalid time range."},
      {R"({"fadeOut": -1})", "A clip contains an invalid time range."},
      {R"({"timelineStart": -1})", "A clip contains an invalid time range."},
  };
  for (const Case& c : cases) {
    Clip clip;
    clip.name = L"kept";
    std::string error;
    EXPECT_FALSE(ReadClip(MinimalClip(c.extra), &clip, nullptr, &error)) << c.extra;
    EXPECT_EQ(error, c.sentence) << c.extra;
    EXPECT_EQ(clip.name, L"kept");
  }
  Clip clip;
  EXPECT_FALSE(ReadClip(Json(1), &clip, nullptr, nullptr));
}

}  // namespace
}  // namespace rmt::project
