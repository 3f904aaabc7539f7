#include "reelmint/exporting/render_settings.h"

#include <gtest/gtest.h>

#include <utility>

namespace rmt::exporting {
namespace {

TEST(RenderSettingsTest, FreshRecordHoldsTheDefaults) {
  const RenderSettings s;
  EXPECT_EQ(s.schemaVersion, 0);
  EXPECT_EQ(s.videoCodec, rmt::media::ExportVideoCodec::H264);
  EXPECT_EQ(s.audioCodec, rmt::media::ExportAudioCodec::Aac);
  EXPECT_EQ(s.container, rmt::media::ExportContainer::Mp4);
  EXPECT_EQ(s.videoBitRate, 20'000'000);
  EXPECT_EQ(s.audioSampleRate, 48000);
  EXPECT_EQ(s.audioChannelCount, 2);
  EXPECT_EQ(s.audioBitRate, 320'000);
  EXPECT_EQ(s.outputLook.presetName, L"Teal and Orange");
  EXPECT_FALSE(s.outputLook.enabled || s.toneMapping.enabled || s.sdrConform.enabled || s.imageOverlay.enabled ||
               s.nameOverlay.enabled || s.timecodeOverlay.enabled || s.loudness.enabled);
  EXPECT_EQ(s.caption.exportMode, CaptionExportMode::Off);
  EXPECT_EQ(s.metadata.sourceFields, 63u);
  EXPECT_EQ(s.color, kDefaultExportColor);
  EXPECT_EQ(s.gifDither, rmt::media::GifDither::FloydSteinberg);
}

TEST(RenderSettingsTest, EqualityComparesEveryFieldAndMoveEmptiesTexts) {
  RenderSettings a;
  RenderSettings b;
  b.schemaVersion = kRenderSettingsVersion;
  EXPECT_NE(a, b);
  b = a;
  b.caption.projectTranscriptReadingRules = rmt::project::TranscriptRules{};
  EXPECT_NE(a, b);

  RenderSettings source;
  source.metadata.title = L"A title long enough to leave the small-string buffer";
  source.outputLook.lutPath = "/looks/grade.cube";
  source.videoBitRate = 5'000'000;
  RenderSettings target;
  target = std::move(source);
  EXPECT_EQ(target.metadata.title, L"A title long enough to leave the small-string buffer");
  EXPECT_EQ(target.videoBitRate, 5'000'000);
  EXPECT_TRUE(source.metadata.title.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(source.outputLook.lutPath.empty());
}

TEST(RenderSettingsTest, LoudnessTargetFollowsTheStandard) {
  LoudnessSettings l;
  l.targetLufs = -16;
  l.standard = LoudnessStandard::EbuR128;
  EXPECT_EQ(LoudnessTargetLufs(l), -23);
  l.standard = LoudnessStandard::ItuBs1770_3;
  EXPECT_EQ(LoudnessTargetLufs(l), -16);
  l.standard = LoudnessStandard::AtscA85;
  EXPECT_EQ(LoudnessTargetLufs(l), -24);
  l.standard = static_cast<LoudnessStandard>(9);
  EXPECT_EQ(LoudnessTargetLufs(l), -24);
}

TEST(RenderSettingsTest, SidecarAndReportPaths) {
  EXPECT_EQ(MetadataSidecarPath("/out/clip.final.mov"), "/out/clip.final.xmp");
  EXPECT_EQ(MetadataSidecarPath("/out/clip"), "/out/clip.xmp");
  LoudnessSettings l;
  EXPECT_EQ(LoudnessReportPath("/out/clip.mov", l), "/out/clip_LoudnessLog.xml");
  l.reportDirectory = "/reports";
  EXPECT_EQ(LoudnessReportPath("/out/clip.mov", l), "/reports/clip_LoudnessLog.xml");
}

}  // namespace
}  // namespace rmt::exporting
