#include "reelmint/project/clip.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "reelmint/project/source_framing_placement.h"
#include "reelmint/project/tests/record_equality.h"
#include "zo/core/framing.h"

namespace rmt::project {
namespace {

using testing::ExpectEachChangeCounts;
using testing::FieldChange;

Effect MakeTestEffect(uint64_t id) {
  Effect effect;
  effect.id = id;
  effect.type = EffectType{18};
  EffectParam param;
  param.name = L"Amount";
  param.value.SetKey(10, 1.0, zo::Interpolation::Linear);
  effect.params.push_back(param);
  return effect;
}

Mask MakeTestMask(uint64_t id) { return MakeMask(MaskShape::Ellipse, id, id + 1); }

TEST(ClipTest, DefaultIsAnEmptyVideoClipAtNormalSpeed) {
  const Clip c;
  EXPECT_EQ(c.id, 0u);
  EXPECT_EQ(c.kind, ClipKind::Video);
  EXPECT_EQ(c.sourceIn, 0);
  EXPECT_EQ(c.sourceOut, 0);
  EXPECT_EQ(c.timelineStart, 0);
  EXPECT_EQ(c.timelineDuration, 0);
  EXPECT_EQ(c.rate.num, 1);
  EXPECT_EQ(c.rate.den, 1);
  EXPECT_FALSE(c.reverse);
  EXPECT_TRUE(c.preservePitch);
  EXPECT_TRUE(c.enabled);
  EXPECT_FALSE(c.freezeFrame);
  EXPECT_EQ(c.cycleDuration, 0);
  EXPECT_EQ(c.playCount, 0);
  EXPECT_EQ(c.opacity, (zo::Curve{100.0, {}}));
  EXPECT_EQ(c.motion.scale.constant, 100.0);
  EXPECT_EQ(c.blendMode, BlendMode::Normal);
  EXPECT_TRUE(c.crop.IsDefault());
  EXPECT_EQ(c.audio.gainDb, (zo::Curve{0.0, {}}));
  EXPECT_TRUE(c.audio.channelLevels.empty());
  EXPECT_EQ(c.backdrop.type, EffectType{46});
  EXPECT_EQ(c.blankColor, (zo::Color{0, 0, 0, 1}));
  EXPECT_EQ(c.title, TitleText{});  // full title defaults even on a video clip
  EXPECT_EQ(c.fadeIn + c.fadeOut + c.fadeInOffset + c.fadeOutBeyond, 0);
  EXPECT_TRUE(c.effects.empty());
  EXPECT_TRUE(c.masks.empty());
}

TEST(ClipTest, KindTokensRoundTripAndRefuseOthers) {
  const char* const tokens[] = {"video",   "audio", "title",         "nested",   "adjustment", "transcript",
                                "graphic", "blank", "visualization", "backdrop", "particle",   "caption"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_STREQ(ClipKindKey(static_cast<ClipKind>(i)), tokens[i]);
    ClipKind kind = ClipKind::Video;
    ASSERT_TRUE(ReadClipKind(tokens[i], &kind)) << tokens[i];
    EXPECT_EQ(static_cast<int>(kind), i);
  }
  EXPECT_STREQ(ClipKindKey(static_cast<ClipKind>(12)), "");
  EXPECT_STREQ(ClipKindKey(static_cast<ClipKind>(-1)), "");
  ClipKind kind = ClipKind::Caption;
  for (const char* bad : {"Video", "video ", "", "visualisation", "vid"}) {
    EXPECT_FALSE(ReadClipKind(bad, &kind)) << bad;
    EXPECT_EQ(kind, ClipKind::Caption);
  }
  EXPECT_FALSE(ReadClipKind("video", nullptr));
}

TEST(ClipTest, CopiesAreDeepAndKeepEveryContentRecord) {
  Clip source;
  source.kind = ClipKind::Blank;
  source.title.text = L"kept";
  source.transcript.words.push_back({10, 20, L"word"});
  source.backdrop.params.push_back(EffectParam{});
  source.particle.params.push_back(EffectParam{});
  source.opacity.SetKey(5, 50.0, zo::Interpolation::Linear);
  source.effects.push_back(MakeTestEffect(7));
  source.masks.push_back(MakeTestMask(9));

  Clip copy = source;
  EXPECT_TRUE(copy == source);
  EXPECT_EQ(copy.title.text, L"kept");
  EXPECT_EQ(copy.transcript.words.size(), 1u);

  copy.opacity.keys[0].value = 1.0;
  copy.effects[0].params[0].value.keys[0].time = 11;
  copy.masks[0].feather.constant = 3.0;
  EXPECT_EQ(source.opacity.keys[0].value, 50.0);
  EXPECT_EQ(source.effects[0].params[0].value.keys[0].time, 10);
  EXPECT_EQ(source.masks[0].feather.constant, 0.0);

  Clip moved = std::move(copy);
  EXPECT_EQ(moved.effects.size(), 1u);
  copy = source;  // a moved-from clip stays usable
  EXPECT_TRUE(copy == source);
  Clip& self = copy;
  copy = self;
  EXPECT_TRUE(copy == source);
}

TEST(ClipTest, EqualitySeesEveryField) {
  const Clip base;
  std::vector<FieldChange<Clip>> changes = {
      {"id", [](Clip& c) { c.id = 1; }},
      {"kind", [](Clip& c) { c.kind = ClipKind::Audio; }},
      {"sourceId", [](Clip& c) { c.sourceId = 1; }},
      {"streamIndex", [](Clip& c) { c.streamIndex = 1; }},
      {"nestedSourceDuration", [](Clip& c) { c.nestedSourceDuration = 1; }},
      {"title", [](Clip& c) { c.title.text = L"x"; }},
      {"transcript", [](Clip& c) { c.transcript.locale = L"en"; }},
      {"graphic", [](Clip& c) { c.graphic.syncOffset = 1; }},
      {"backdrop", [](Clip& c) { c.backdrop.type = EffectType{47}; }},
      {"particle", [](Clip& c) { c.particle.params.emplace_back(); }},
      {"transcriptClip", [](Clip& c) { c.transcriptClip = 1; }},
      {"style", [](Clip& c) { c.style = 1; }},
      {"blankColor", [](Clip& c) { c.blankColor.r = 0.5f; }},
      {"sourceIn", [](Clip& c) { c.sourceIn = 1; }},
      {"sourceOut", [](Clip& c) { c.sourceOut = 1; }},
      {"timelineStart", [](Clip& c) { c.timelineStart = 1; }},
      {"timelineDuration", [](Clip& c) { c.timelineDuration = 1; }},
      {"rate (stored, not as a ratio)", [](Clip& c) { c.rate = {2, 2}; }},
      {"reverse", [](Clip& c) { c.reverse = true; }},
      {"preservePitch", [](Clip& c) { c.preservePitch = false; }},
      {"cycleStart", [](Clip& c) { c.cycleStart = 1; }},
      {"cycleDuration", [](Clip& c) { c.cycleDuration = 1; }},
      {"playCount", [](Clip& c) { c.playCount = 1; }},
      {"pingPong", [](Clip& c) { c.pingPong = true; }},
      {"freezeFrame", [](Clip& c) { c.freezeFrame = true; }},
      {"freezeSourceTick", [](Clip& c) { c.freezeSourceTick = 1; }},
      {"linkGroupId", [](Clip& c) { c.linkGroupId = 1; }},
      {"groupId", [](Clip& c) { c.groupId = 1; }},
      {"nestedAudioOnTrack", [](Clip& c) { c.nestedAudioOnTrack = true; }},
      {"graphicAudioOnTrack", [](Clip& c) { c.graphicAudioOnTrack = true; }},
      {"graphicCueId", [](Clip& c) { c.graphicCueId = "cue"; }},
      {"graphicHostId", [](Clip& c) { c.graphicHostId = 1; }},
      {"enabled", [](Clip& c) { c.enabled = false; }},
      {"showBeats", [](Clip& c) { c.showBeats = true; }},
      {"name", [](Clip& c) { c.name = L"n"; }},
      {"labelColor", [](Clip& c) { c.labelColor = 1; }},
      {"motion", [](Clip& c) { c.motion.rotation.constant = 1; }},
      {"opacity", [](Clip& c) { c.opacity.constant = 50; }},
      {"blendMode", [](Clip& c) { c.blendMode = BlendMode::Screen; }},
      {"crop", [](Clip& c) { c.crop.left.constant = 1; }},
      {"audio gain", [](Clip& c) { c.audio.gainDb.constant = -3; }},
      {"audio pan", [](Clip& c) { c.audio.pan.constant = 0.5; }},
      {"audio channels", [](Clip& c) { c.audio.channelLevels = {1.0, 0.0}; }},
      {"effects", [](Clip& c) { c.effects.push_back(MakeTestEffect(1)); }},
      {"masks", [](Clip& c) { c.masks.push_back(MakeTestMask(1)); }},
      {"alphaMaskId", [](Clip& c) { c.alphaMaskId = 1; }},
      {"fadeIn", [](Clip& c) { c.fadeIn = 1; }},
      {"fadeOut", [](Clip& c) { c.fadeOut = 1; }},
      {"fadeInOffset", [](Clip& c) { c.fadeInOffset = 1; }},
      {"fadeOutBeyond", [](Clip& c) { c.fadeOutBeyond = 1; }},
  };
  ExpectEachChangeCounts(base, changes);
}

TEST(ClipTest, FindEffectAndMaskTakeTheFirstMatchOrNone) {
  Clip c;
  EXPECT_EQ(c.FindEffect(0), nullptr);
  EXPECT_EQ(c.FindMask(0), nullptr);
  c.effects = {MakeTestEffect(4), MakeTestEffect(5), MakeTestEffect(5)};
  c.masks = {MakeTestMask(20), MakeTestMask(30)};
  EXPECT_EQ(c.FindEffect(5), &c.effects[1]);
  EXPECT_EQ(c.FindEffect(6), nullptr);
  EXPECT_EQ(c.FindEffect(0), nullptr);
  EXPECT_EQ(c.FindMask(30), &c.masks[1]);
  EXPECT_EQ(c.FindMask(0), nullptr);
  const Clip& read = c;
  EXPECT_EQ(read.FindEffect(4), &c.effects[0]);
  EXPECT_EQ(read.FindMask(20), &c.masks[0]);

  c.effects[2].id = 0;  // damaged data: an effect without an id
  EXPECT_EQ(c.FindEffect(0), &c.effects[2]);
  c.FindEffect(4)->enabled = false;
  EXPECT_FALSE(c.effects[0].enabled);
}

TEST(ClipTest, SourceFramingOnAClipSetsItsCropAndMotion) {
  zo::SourceFraming framing;
  framing.x = 0.1f;
  framing.y = 0.2f;
  framing.width = 0.5f;
  framing.height = 0.5f;
  framing.fit = zo::FramingFit::Fill;
  framing.cropLeft = 0.1f;

  Clip clip;
  clip.opacity.constant = 40;
  ApplySourceFraming(clip, framing, 1920, 1080, 1280, 720);

  Crop crop;
  Motion motion;
  ApplySourceFraming(crop, motion, framing, 1920, 1080, 1280, 720);
  EXPECT_EQ(clip.crop, crop);
  EXPECT_EQ(clip.motion, motion);
  EXPECT_EQ(clip.opacity.constant, 40);
}

}  // namespace
}  // namespace rmt::project
