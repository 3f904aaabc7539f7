#include "reelmint/exporting/settings_tokens.h"

#include <gtest/gtest.h>

#include <string>

namespace rmt::exporting {
namespace {

using rmt::media::ExportVideoCodec;

// Every value's token parses back to the value, and the fallback of a value
// past the table is the documented one.
template <typename Enum, typename TokenFn, typename ParseFn>
void ExpectRoundTrip(uint32_t count, TokenFn token, ParseFn parse, const char* fallback) {
  for (uint32_t v = 0; v < count; ++v) {
    Enum parsed{};
    ASSERT_TRUE(parse(token(static_cast<Enum>(v)), &parsed)) << token(static_cast<Enum>(v));
    EXPECT_EQ(static_cast<uint32_t>(parsed), v);
  }
  EXPECT_STREQ(token(static_cast<Enum>(count + 7)), fallback);
  Enum untouched = static_cast<Enum>(1);
  EXPECT_FALSE(parse("", &untouched));
  EXPECT_FALSE(parse("bogus", &untouched));
  EXPECT_EQ(static_cast<uint32_t>(untouched), 1u);
}

TEST(SettingsTokensTest, ParsersRoundTripEveryToken) {
  ExpectRoundTrip<rmt::media::EncoderSpeed>(3, EncoderSpeedToken, ParseSettingsEncoderSpeed, "fastest");
  ExpectRoundTrip<rmt::media::VideoProfile>(5, VideoProfileToken, ParseVideoProfile, "auto");
  ExpectRoundTrip<rmt::media::VideoChromaSubsampling>(4, VideoChromaSubsamplingToken, ParseVideoChromaSubsampling,
                                                      "auto");
  ExpectRoundTrip<VideoEncodingPerformance>(2, VideoEncodingPerformanceToken, ParseVideoEncodingPerformance,
                                            "hardware");
  ExpectRoundTrip<TimeInterpolation>(2, TimeInterpolationToken, ParseTimeInterpolation, "frame-sampling");
  ExpectRoundTrip<ToneMappingMethod>(3, ToneMappingMethodToken, ParseToneMappingMethod, "hue-preservation");
  ExpectRoundTrip<OutputLookSource>(2, OutputLookSourceToken, ParseOutputLookSource, "built-in");
  ExpectRoundTrip<ExportOverlayPosition>(9, ExportOverlayPositionToken, ParseExportOverlayPosition, "bottom-right");
  ExpectRoundTrip<NameOverlayFormat>(5, NameOverlayFormatToken, ParseNameOverlayFormat, "source-file-name");
  ExpectRoundTrip<TimecodeSource>(2, TimecodeSourceToken, ParseTimecodeSource, "media-file");
  ExpectRoundTrip<MetadataExportMode>(4, MetadataExportModeToken, ParseMetadataExportMode, "off");
  ExpectRoundTrip<CaptionExportMode>(4, CaptionExportModeToken, ParseCaptionExportMode, "off");
  ExpectRoundTrip<CaptionSidecarFormat>(2, CaptionSidecarFormatToken, ParseCaptionSidecarFormat, "subrip");
  ExpectRoundTrip<LoudnessStandard>(3, LoudnessStandardToken, ParseLoudnessStandard, "atsc-a85");
}

TEST(SettingsTokensTest, TokensAndNamesOfCodecsAndContainers) {
  EXPECT_STREQ(VideoCodecToken(ExportVideoCodec::QtAnimation), "qtrle");
  EXPECT_EQ(VideoCodecDisplayName(ExportVideoCodec::CineForm), L"GoPro CineForm");
  EXPECT_STREQ(VideoCodecToken(static_cast<ExportVideoCodec>(27)), "none");
  EXPECT_EQ(VideoCodecDisplayName(static_cast<ExportVideoCodec>(27)), L"Unknown");
  EXPECT_EQ(AudioCodecDisplayName(static_cast<rmt::media::ExportAudioCodec>(8)), L"Unknown");
  EXPECT_STREQ(AudioCodecToken(rmt::media::ExportAudioCodec::Pcm16), "pcm");
  EXPECT_STREQ(ContainerToken(rmt::media::ExportContainer::MpegPs), "mpeg-program");
  EXPECT_STREQ(ContainerToken(static_cast<rmt::media::ExportContainer>(15)), "mp4");
  EXPECT_EQ(EncoderSpeedDisplayName(static_cast<rmt::media::EncoderSpeed>(3)), L"Unknown");
  EXPECT_EQ(VideoRateControlDisplayName(rmt::media::VideoRateControl::TwoPassVariable), L"VBR 2 Pass");
  EXPECT_EQ(NameOverlayFormatDisplayName(NameOverlayFormat::OutputFileNameNoExtension),
            L"Output File Name (Without Extension)");
  EXPECT_EQ(LoudnessStandardDisplayName(LoudnessStandard::ItuBs1770_3), L"ITU BS.1770-3");
}

TEST(SettingsTokensTest, ParsersAreExact) {
  CaptionSidecarFormat format = CaptionSidecarFormat::SubRip;
  EXPECT_TRUE(ParseCaptionSidecarFormat("vtt", &format));
  EXPECT_EQ(format, CaptionSidecarFormat::WebVtt);
  EXPECT_TRUE(ParseCaptionSidecarFormat("srt", &format));
  EXPECT_EQ(format, CaptionSidecarFormat::SubRip);
  EXPECT_STREQ(CaptionSidecarFormatToken(CaptionSidecarFormat::WebVtt), "webvtt");

  LoudnessStandard standard = LoudnessStandard::AtscA85;
  EXPECT_FALSE(ParseLoudnessStandard("EBU-R128", &standard));
  EXPECT_TRUE(ParseLoudnessStandard("ebu-r128", nullptr));

  EXPECT_EQ(ParseRenderSettingsOrigin("handoff"), RenderSettingsOrigin::Handoff);
  EXPECT_EQ(ParseRenderSettingsOrigin("Handoff"), RenderSettingsOrigin::Preset);
  EXPECT_EQ(ParseRenderSettingsOrigin(""), RenderSettingsOrigin::Preset);

  int32_t depth = 0;
  EXPECT_TRUE(ParseVideoBitDepth("8", &depth));
  EXPECT_EQ(depth, 8);
  EXPECT_FALSE(ParseVideoBitDepth("08", &depth));
  EXPECT_TRUE(ParseVideoBitDepth("10", &depth));
  EXPECT_EQ(depth, 10);
  EXPECT_STREQ(VideoBitDepthToken(12), "auto");
  EXPECT_EQ(VideoBitDepthDisplayName(10), L"10-bit");
}

TEST(SettingsTokensTest, LevelWordsDependOnTheCodec) {
  EXPECT_STREQ(VideoLevelToken(ExportVideoCodec::H264, 51), "5.1");
  EXPECT_STREQ(VideoLevelToken(ExportVideoCodec::Hevc, 51), "auto");
  EXPECT_STREQ(VideoLevelToken(ExportVideoCodec::Hevc, 153), "5.1");
  EXPECT_STREQ(VideoLevelToken(ExportVideoCodec::Vp9, 30), "auto");
  EXPECT_STREQ(VideoLevelToken(ExportVideoCodec::Vp9, 0), "auto");
  EXPECT_EQ(VideoLevelDisplayName(ExportVideoCodec::H264, 0), L"Automatic");
  EXPECT_EQ(VideoLevelDisplayName(ExportVideoCodec::Hevc, 186), L"6.2");
  EXPECT_EQ(VideoLevelDisplayName(ExportVideoCodec::H264, 7), L"auto");

  int32_t level = -5;
  EXPECT_FALSE(ParseVideoLevel(ExportVideoCodec::Hevc, "1.1", &level));
  EXPECT_EQ(level, -5);
  EXPECT_TRUE(ParseVideoLevel(ExportVideoCodec::H264, "1.1", &level));
  EXPECT_EQ(level, 11);
  EXPECT_TRUE(ParseVideoLevel(ExportVideoCodec::ProRes, "auto", &level));
  EXPECT_EQ(level, 0);
  EXPECT_FALSE(ParseVideoLevel(ExportVideoCodec::ProRes, "4.1", &level));
  // Every H.264 and HEVC word parses back to its code.
  for (const auto codec : {ExportVideoCodec::H264, ExportVideoCodec::Hevc}) {
    for (int32_t code = 1; code <= 200; ++code) {
      const std::string word = VideoLevelToken(codec, code);
      if (word == "auto") continue;
      int32_t parsed = 0;
      ASSERT_TRUE(ParseVideoLevel(codec, word, &parsed));
      EXPECT_EQ(parsed, code);
    }
  }
}

}  // namespace
}  // namespace rmt::exporting
