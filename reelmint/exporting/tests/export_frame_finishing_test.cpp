#include "reelmint/exporting/export_frame_finishing.h"

#include <gtest/gtest.h>

#include "reelmint/exporting/caption_track.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/core/cube_lut.h"

namespace rmt::exporting {
namespace {

using rmt::engine::ProgramFramePlan;
using rmt::engine::ProgramVideoLayerPlan;
using rmt::project::Clip;
using rmt::project::ClipKind;

constexpr long long kSecond = zo::kTicksPerSecond;

// A plan of a sequence of `seqW` x `seqH` rendered at `outW` x `outH`, with
// `layers` plain layers.
ProgramFramePlan Plan(int32_t seqW, int32_t seqH, int32_t outW, int32_t outH, size_t layers = 1) {
  ProgramFramePlan plan;
  plan.outputWidth = seqW;
  plan.outputHeight = seqH;
  plan.renderWidth = outW;
  plan.renderHeight = outH;
  plan.layers.resize(layers);
  return plan;
}

TEST(ExportFrameFinishingTest, GradingPassesAndTheFinishingBoundary) {
  ProgramFramePlan plan = Plan(1920, 1080, 1920, 1080, 3);
  ToneMappingSettings tone;
  tone.method = static_cast<ToneMappingMethod>(7);
  ApplyToneMapping(plan, tone);  // disabled: not even the boundary moves
  EXPECT_FALSE(plan.toneMapping);
  EXPECT_EQ(plan.outputTreatmentLayerCount, 0u);

  tone.enabled = true;
  tone.exposure = 1.5;
  ApplyToneMapping(plan, tone);
  EXPECT_TRUE(plan.toneMapping);
  EXPECT_EQ(plan.toneMapMethod, 0);
  EXPECT_EQ(plan.toneMapExposure, 1.5f);
  EXPECT_EQ(plan.toneMapHighlightSaturation, 50.0f);
  EXPECT_EQ(plan.toneMapKnee, 75.0f);
  EXPECT_EQ(plan.outputTreatmentLayerCount, 3u);
  tone.method = ToneMappingMethod::MaxRgb;
  ApplyToneMapping(plan, tone);
  EXPECT_EQ(plan.toneMapMethod, 2);

  plan.layers.resize(4);
  OutputLookSettings look;
  look.enabled = true;
  look.presetName = L"No Such Look";
  ApplyOutputLook(plan, look, nullptr);
  EXPECT_FALSE(plan.outputLook.has_value());
  EXPECT_EQ(plan.outputTreatmentLayerCount, 4u);

  look.presetName = L"Teal and Orange";
  ApplyOutputLook(plan, look, nullptr);
  ASSERT_TRUE(plan.outputLook.has_value());
  EXPECT_EQ(plan.outputLook->id, 1u);
  EXPECT_EQ(plan.outputLook->type, rmt::project::EffectType{18});  // the Look effect
  EXPECT_TRUE(plan.outputLook->enabled);

  // A cube-file source replaces the table, also by none.
  const auto table = std::make_shared<const zo::color::CubeLut>();
  ApplyOutputLook(plan, {true, OutputLookSource::CubeFile, L"", {}}, table);
  EXPECT_EQ(plan.outputLut, table);
  plan.outputLut = std::make_shared<const zo::color::CubeLut>();
  look.source = OutputLookSource::CubeFile;
  ApplyOutputLook(plan, look, nullptr);
  EXPECT_EQ(plan.outputLut, nullptr);

  SdrConformSettings sdr;
  sdr.enabled = true;
  sdr.brightness = -10;
  sdr.contrast = 20;
  plan.layers.resize(5);
  ApplySdrConform(plan, sdr);
  EXPECT_TRUE(plan.sdrConform);
  EXPECT_EQ(plan.sdrBrightness, -10.0f);
  EXPECT_EQ(plan.sdrContrast, 20.0f);
  EXPECT_EQ(plan.sdrSoftKnee, 50.0f);
  EXPECT_EQ(plan.outputTreatmentLayerCount, 5u);

  // Overlays go above the boundary.
  NameOverlaySettings name;
  name.enabled = true;
  ApplyNameOverlay(plan, name, "/media/a.mov", "/out/b.mp4");
  EXPECT_EQ(plan.layers.size(), 6u);
  EXPECT_EQ(plan.outputTreatmentLayerCount, 5u);
}

rmt::project::MediaItem Picture(int32_t w, int32_t h) {
  rmt::project::MediaItem item;
  item.id = 42;
  item.videoStreams = 1;
  item.width = w;
  item.height = h;
  return item;
}

TEST(ExportFrameFinishingTest, ImageOverlayPlacementAndScale) {
  ImageOverlaySettings settings;
  settings.enabled = true;
  settings.size = 50;
  settings.opacity = 80;

  const ProgramFramePlan same = Plan(1920, 1080, 1920, 1080);
  std::optional<ProgramVideoLayerPlan> layer = BuildImageOverlayLayer(same, settings, Picture(400, 200));
  ASSERT_TRUE(layer.has_value());
  const rmt::project::Motion& m = layer->clip.motion;
  EXPECT_DOUBLE_EQ(m.positionX.constant, 960);
  EXPECT_DOUBLE_EQ(m.positionY.constant, 540);
  EXPECT_DOUBLE_EQ(m.scale.constant, 50);
  EXPECT_TRUE(m.uniformScale);
  EXPECT_DOUBLE_EQ(m.anchorX.constant, 200);
  EXPECT_DOUBLE_EQ(m.anchorY.constant, 100);
  EXPECT_EQ(layer->clip.id, kImageOverlayClipId);
  EXPECT_EQ(layer->clip.sourceId, kImageOverlayClipId);
  EXPECT_EQ(layer->media.id, kImageOverlayClipId);
  EXPECT_EQ(layer->clip.kind, ClipKind::Video);
  EXPECT_EQ(layer->clip.name, L"Image Overlay");
  EXPECT_DOUBLE_EQ(layer->clip.opacity.constant, 80);
  EXPECT_FALSE(layer->title);

  // Absolute sizing on a 4K render of an HD sequence.
  settings.absoluteSizing = true;
  layer = BuildImageOverlayLayer(Plan(1920, 1080, 3840, 2160), settings, Picture(400, 200));
  ASSERT_TRUE(layer.has_value());
  EXPECT_DOUBLE_EQ(layer->clip.motion.scaleWidth.constant, 25);
  EXPECT_DOUBLE_EQ(layer->clip.motion.scale.constant, 25);
  EXPECT_FALSE(layer->clip.motion.uniformScale);

  // Bottom right with offsets, scaled with the render: the image is 400 x 200
  // output pixels at 2x, centred at (3640, 2060), offsets in output pixels.
  settings.absoluteSizing = false;
  settings.position = ExportOverlayPosition::BottomRight;
  settings.offsetX = -20;
  settings.offsetY = 10;
  layer = BuildImageOverlayLayer(Plan(1920, 1080, 3840, 2160), settings, Picture(400, 200));
  ASSERT_TRUE(layer.has_value());
  EXPECT_DOUBLE_EQ(layer->clip.motion.positionX.constant, (3640.0 - 20) / 2);
  EXPECT_DOUBLE_EQ(layer->clip.motion.positionY.constant, (2060.0 + 10) / 2);

  // No usable picture, or no media item at all: no layer.
  rmt::project::MediaItem sound = Picture(400, 200);
  sound.videoStreams = 0;
  EXPECT_FALSE(BuildImageOverlayLayer(same, settings, sound).has_value());
  EXPECT_FALSE(BuildImageOverlayLayer(Plan(0, 0, 0, 0), settings, Picture(400, 200)).has_value());
  ProgramFramePlan plan = Plan(1920, 1080, 1920, 1080);
  ApplyImageOverlay(plan, settings, std::nullopt);
  EXPECT_EQ(plan.layers.size(), 1u);
  ApplyImageOverlay(plan, settings, Picture(400, 200));
  EXPECT_EQ(plan.layers.size(), 2u);
}

TEST(ExportFrameFinishingTest, NameOverlayBoxMatchesHandFigures) {
  NameOverlaySettings settings;
  settings.enabled = true;
  settings.format = NameOverlayFormat::PrefixSuffixOnly;
  settings.prefix = L"A";
  const std::optional<ProgramVideoLayerPlan> layer =
      BuildNameOverlayLayer(Plan(1920, 1080, 1920, 1080), settings, {}, {});
  ASSERT_TRUE(layer.has_value());
  const rmt::project::TitleText& t = layer->clip.title;
  EXPECT_EQ(t.text, L"A");
  EXPECT_DOUBLE_EQ(t.fontSize, 54);
  EXPECT_NEAR(t.paddingLeft, 18.9, 1e-9);
  EXPECT_NEAR(t.paddingTop, 9.72, 1e-9);
  EXPECT_NEAR(t.boxWidth, 74.52, 1e-9);
  EXPECT_NEAR(t.boxHeight, 97.74, 1e-9);
  EXPECT_NEAR(t.boxX, 37.8, 1e-9);
  EXPECT_NEAR(t.boxY, 944.46, 1e-9);
  EXPECT_FALSE(t.multiline);
  EXPECT_FALSE(t.wordWrap);
  EXPECT_TRUE(t.backgroundEnabled);
  EXPECT_FLOAT_EQ(t.backgroundColor.a, 0.75f);
  EXPECT_NEAR(t.backgroundRadius, 0.12 * 54, 1e-9);
  EXPECT_TRUE(layer->title);
  EXPECT_EQ(layer->clip.id, kNameOverlayClipId);
  EXPECT_EQ(layer->clip.kind, ClipKind::Title);
  EXPECT_DOUBLE_EQ(layer->clip.opacity.constant, 100);
  EXPECT_DOUBLE_EQ(layer->clip.motion.positionX.constant, 960);

  settings.size = 0.1;
  EXPECT_DOUBLE_EQ(BuildNameOverlayLayer(Plan(1920, 1080, 1920, 1080), settings, {}, {})->clip.title.fontSize,
                   8);
  settings.enabled = false;
  EXPECT_FALSE(BuildNameOverlayLayer(Plan(1920, 1080, 1920, 1080), settings, {}, {}).has_value());
}

TEST(ExportFrameFinishingTest, NameOverlayTextByFormat) {
  struct Case {
    NameOverlayFormat format;
    const wchar_t* text;  // nullptr: no layer
  };
  const Case cases[] = {
      {NameOverlayFormat::SourceFileName, L"[clip.take2.mov]"},
      {NameOverlayFormat::SourceFileNameNoExtension, L"[clip.take2]"},
      {NameOverlayFormat::OutputFileName, L"[Final cut.mp4]"},
      {NameOverlayFormat::OutputFileNameNoExtension, L"[Final cut]"},
      {NameOverlayFormat::PrefixSuffixOnly, L"[]"},
      {static_cast<NameOverlayFormat>(9), L"[]"},
  };
  for (const Case& c : cases) {
    NameOverlaySettings settings;
    settings.enabled = true;
    settings.format = c.format;
    settings.prefix = L"[";
    settings.suffix = L"]";
    const auto layer = BuildNameOverlayLayer(Plan(1920, 1080, 1920, 1080), settings, "/media/clip.take2.mov",
                                             "/out/Final cut.mp4");
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(layer->clip.title.text, c.text);
  }
  // Nothing to show at all: no layer.
  NameOverlaySettings empty;
  empty.enabled = true;
  empty.format = NameOverlayFormat::PrefixSuffixOnly;
  EXPECT_FALSE(BuildNameOverlayLayer(Plan(1920, 1080, 1920, 1080), empty, {}, {}).has_value());
}

TEST(ExportFrameFinishingTest, NameOverlayWrapsLongOrBrokenText) {
  // At 1080 lines and size 5: f = 54, c = 36.72, paddings 18.9 / 9.72,
  // margin 37.8. A 240-wide render leaves B = 164.4 and 3 characters a line;
  // a 280-wide one B = 204.4 and 4.
  struct Case {
    int32_t width;
    const wchar_t* text;
    int lines;
  };
  const Case cases[] = {
      {240, L"abc def", 2},
      {280, L"abcdefghi", 3},
      {280, L"ab cd\n\nx", 4},  // an empty piece still counts a line
      {1920, L"a\nb", 2},       // short, but a line feed always wraps
  };
  for (const Case& c : cases) {
    NameOverlaySettings settings;
    settings.enabled = true;
    settings.format = NameOverlayFormat::PrefixSuffixOnly;
    settings.prefix = c.text;
    settings.position = ExportOverlayPosition::TopLeft;
    const auto layer = BuildNameOverlayLayer(Plan(c.width, 1080, c.width, 1080), settings, {}, {});
    ASSERT_TRUE(layer.has_value());
    const rmt::project::TitleText& t = layer->clip.title;
    EXPECT_TRUE(t.multiline) << c.width;
    EXPECT_TRUE(t.wordWrap) << c.width;
    EXPECT_NEAR(t.boxWidth, c.width - 75.6, 1e-9) << c.width;
    EXPECT_NEAR(t.boxHeight, 19.44 + 1.35 * 54 * c.lines, 1e-9) << c.width;
    EXPECT_NEAR(t.boxX, 37.8, 1e-9);
    EXPECT_NEAR(t.boxY, 37.8, 1e-9);
  }
}

TEST(ExportFrameFinishingTest, TimecodeOverlayTextAndRates) {
  struct Case {
    TimecodeSource source;
    zo::Rational rate;  // the settings' rate
    long long generatedStart;
    long long offsetFrames;
    long long frameTicks;
    const wchar_t* text;
  };
  const long long start = 10 * kSecond;
  const Case cases[] = {
      // The media file's time at the sequence rate (25/1).
      {TimecodeSource::MediaFile, {0, 1}, 0, 0, start + kSecond / 5, L"00:00:10:05"},
      // Generated from 0: the first exported frame shows tick 0.
      {TimecodeSource::Generated, {24, 1}, 0, 0, start, L"00:00:00:00"},
      {TimecodeSource::Generated, {24, 1}, 0, 24, start, L"00:00:01:00"},
      {TimecodeSource::Generated, {24, 1}, 3600 * kSecond, 0, start + kSecond, L"01:00:01:00"},
      // An unusable generated rate falls back to the export rate (30/1).
      {TimecodeSource::Generated, {0, 1}, 0, 0, start + kSecond / 2, L"00:00:00:15"},
  };
  for (const Case& c : cases) {
    TimecodeOverlaySettings settings;
    settings.enabled = true;
    settings.opacity = 60;
    settings.source = c.source;
    settings.rateNumerator = c.rate.num;
    settings.rateDenominator = c.rate.den;
    settings.generatedStart = c.generatedStart;
    settings.offsetFrames = c.offsetFrames;
    const auto layer = BuildTimecodeOverlayLayer(Plan(1920, 1080, 1920, 1080), settings, c.frameTicks, start,
                                                 {25, 1}, {30, 1});
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(layer->clip.title.text, c.text);
    EXPECT_EQ(layer->clip.id, kTimecodeOverlayClipId);
    EXPECT_DOUBLE_EQ(layer->clip.opacity.constant, 60);
    EXPECT_FLOAT_EQ(layer->clip.title.backgroundColor.a, 0.75f);
  }
  // Neither the export nor the sequence rate is usable: 24/1.
  TimecodeOverlaySettings settings;
  settings.enabled = true;
  settings.source = TimecodeSource::Generated;
  settings.rateNumerator = 0;
  const auto layer =
      BuildTimecodeOverlayLayer(Plan(1920, 1080, 1920, 1080), settings, kSecond / 2, 0, {0, 1}, {0, 0});
  ASSERT_TRUE(layer.has_value());
  EXPECT_EQ(layer->clip.title.text, L"00:00:00:12");
}

Clip MakeClip(uint64_t id, ClipKind kind, long long start) {
  Clip c;
  c.id = id;
  c.kind = kind;
  c.timelineStart = start;
  c.timelineDuration = kSecond;
  c.sourceOut = kSecond;
  return c;
}

TEST(ExportFrameFinishingTest, CaptionBurnInShowsTheCueAtTheFrame) {
  auto track = std::make_shared<CaptionTrack>();
  track->cues = {{1 * kSecond, 3 * kSecond, L"One"},
                 {2 * kSecond, 4 * kSecond, L"Two"},
                 {6 * kSecond, 6 * kSecond, L"Empty"},
                 {8 * kSecond, 9 * kSecond, L"Late"}};
  struct Case {
    CaptionExportMode mode;
    long long time;
    const wchar_t* text;  // null: no layer
    long long start;
    long long duration;
  };
  const Case cases[] = {
      {CaptionExportMode::Embed, 1 * kSecond, nullptr, 0, 0},
      {CaptionExportMode::BurnIn, 0, nullptr, 0, 0},
      {CaptionExportMode::BurnIn, 1 * kSecond, L"One", 1 * kSecond, 2 * kSecond},
      // Two cues showing: both texts, and the span they share.
      {CaptionExportMode::BurnIn, 2 * kSecond + 5, L"One\nTwo", 2 * kSecond, 1 * kSecond},
      {CaptionExportMode::BurnIn, 3 * kSecond, L"Two", 2 * kSecond, 2 * kSecond},
      {CaptionExportMode::BurnIn, 6 * kSecond, nullptr, 0, 0},
      {CaptionExportMode::BurnIn, 9 * kSecond, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    CaptionSettings settings;
    settings.exportMode = c.mode;
    ProgramFramePlan plan = Plan(1920, 1080, 640, 360);
    ApplyCaptionBurnIn(plan, settings, track, c.time);
    if (c.text == nullptr) {
      EXPECT_EQ(plan.layers.size(), 1u);
      continue;
    }
    ASSERT_EQ(plan.layers.size(), 2u);
    const ProgramVideoLayerPlan& layer = plan.layers.back();
    EXPECT_TRUE(layer.title);
    EXPECT_EQ(layer.clip.title.text, c.text);
    EXPECT_EQ(layer.clip.timelineStart, c.start);
    EXPECT_EQ(layer.clip.timelineDuration, c.duration);
  }
  // No track, or a plan without a size, adds nothing.
  CaptionSettings burnIn;
  burnIn.exportMode = CaptionExportMode::BurnIn;
  ProgramFramePlan plan = Plan(1920, 1080, 640, 360);
  ApplyCaptionBurnIn(plan, burnIn, nullptr, 1 * kSecond);
  EXPECT_EQ(plan.layers.size(), 1u);
  EXPECT_FALSE(BuildCaptionBurnInLayer(Plan(0, 0, 0, 0), burnIn, *track, 1 * kSecond));
}

TEST(ExportFrameFinishingTest, KeyframesAtCutsCountPictureCutsOnce) {
  rmt::project::Project project;
  rmt::project::Sequence& s =
      project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, rmt::project::SequenceKind::Timeline, 0);
  rmt::project::Track& v1 = s.EnsureUnique().videoTracks.at(0);
  ASSERT_TRUE(v1.Insert(MakeClip(10, ClipKind::Video, 0)));  // at the range start: no cut
  ASSERT_TRUE(v1.Insert(MakeClip(11, ClipKind::Video, 2 * kSecond)));
  ASSERT_TRUE(v1.Insert(MakeClip(12, ClipKind::Title, 4 * kSecond)));
  Clip disabled = MakeClip(13, ClipKind::Video, 6 * kSecond);
  disabled.enabled = false;
  ASSERT_TRUE(v1.Insert(disabled));
  ASSERT_TRUE(v1.Insert(MakeClip(14, ClipKind::Nested, 8 * kSecond)));
  rmt::project::Track& v2 = s.AddVideoTrack(100, L"V2");
  ASSERT_TRUE(v2.Insert(MakeClip(20, ClipKind::Video, 2 * kSecond)));  // the same cut on another track
  ASSERT_TRUE(v2.Insert(MakeClip(21, ClipKind::Caption, 5 * kSecond)));
  rmt::project::Track& v3 = s.AddVideoTrack(101, L"V3");
  v3.EnsureUnique().muted = true;
  ASSERT_TRUE(v3.Insert(MakeClip(30, ClipKind::Video, 3 * kSecond)));

  EXPECT_EQ(ForcedKeyframeFramesAtCuts(s, 0, 0, {25, 1}), (std::vector<int64_t>{50, 200}));
  // Relative to the range start; the range end is exclusive.
  EXPECT_EQ(ForcedKeyframeFramesAtCuts(s, kSecond, 8 * kSecond, {25, 1}), (std::vector<int64_t>{25}));
  EXPECT_TRUE(ForcedKeyframeFramesAtCuts(s, 0, 0, {0, 1}).empty());
}

TEST(ExportFrameFinishingTest, ProjectSnapshotIsPrivate) {
  rmt::project::Project project;
  project.SetName(L"Edited");
  rmt::project::Project snapshot = CaptureProjectSnapshotForExport(project);
  EXPECT_FALSE(snapshot.SharesDataWith(project));
  snapshot.SetName(L"Changed by the export");
  EXPECT_EQ(project.Name(), L"Edited");
}

}  // namespace
}  // namespace rmt::exporting
