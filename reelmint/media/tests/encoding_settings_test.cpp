#include "reelmint/media/encoding_settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rmt::media {
namespace {

TEST(EncodingSettingsTest, MuxerAndEncoderNamesFollowTheStoredValues) {
  EXPECT_STREQ(ExportContainerFormatName(ExportContainer::Mp4), "mp4");
  EXPECT_STREQ(ExportContainerFormatName(ExportContainer::QuickTime), "mov");
  EXPECT_STREQ(ExportContainerFormatName(ExportContainer::MpegPs), "mpeg");
  EXPECT_STREQ(ExportContainerFormatName(ExportContainer::ImageSequence), "image2");
  EXPECT_STREQ(ExportContainerFormatName(ExportContainer::AnimatedGif), "gif");
  EXPECT_EQ(ExportContainerFormatName(static_cast<ExportContainer>(15)), nullptr);

  EXPECT_EQ(ExportAudioCodecName(ExportAudioCodec::None), nullptr);
  EXPECT_STREQ(ExportAudioCodecName(ExportAudioCodec::Aac), "aac");
  EXPECT_STREQ(ExportAudioCodecName(ExportAudioCodec::Opus), "libopus");
  EXPECT_STREQ(ExportAudioCodecName(ExportAudioCodec::Mp2), "mp2");
  EXPECT_EQ(ExportAudioCodecName(static_cast<ExportAudioCodec>(8)), nullptr);
}

TEST(EncodingSettingsTest, DefaultsDescribeAnHdH264Mp4) {
  EncoderSettings s;
  EXPECT_EQ(s.frameRate.num, 24);
  EXPECT_EQ(s.videoCodec, ExportVideoCodec::H264);
  EXPECT_EQ(s.videoBitRate, 20'000'000);
  EXPECT_EQ(s.audioBitRate, 320'000);
  EXPECT_EQ(s.gifColors, 256);
  EXPECT_EQ(s.gifDither, GifDither::FloydSteinberg);
  EXPECT_EQ(s.color.matrix, rmt::project::ColorMatrix::Bt709);
  EXPECT_EQ(s.color.range, rmt::project::ColorRange::Limited);
  EXPECT_EQ(s.color.transfer, rmt::project::ColorTransfer::Bt1886);
  EXPECT_EQ(s.color.bitDepth, 8);
  EXPECT_TRUE(s.metadata.Empty());
}

TEST(EncodingSettingsTest, ResolvedBitDepth) {
  using C = ExportVideoCodec;
  struct Case {
    C codec;
    int bitDepth;
    VideoProfile profile;
    int colorDepth;
    int expected;
  };
  const Case cases[] = {
      {C::H264, 10, VideoProfile::Automatic, 8, 10},  // an explicit depth wins
      {C::ProRes, 8, VideoProfile::Automatic, 8, 8},
      {C::H264, 0, VideoProfile::Automatic, 10, 8},   // H.264 ignores the colour depth
      {C::H264, 0, VideoProfile::Main10, 8, 10},
      {C::Hevc, 0, VideoProfile::Automatic, 10, 10},
      {C::Hevc, 0, VideoProfile::Automatic, 9, 8},
      {C::Av1, 0, VideoProfile::Automatic, 12, 10},
      {C::Vp9, 12, VideoProfile::Automatic, 12, 10},  // 12 is not a choice: falls to the rules
      {C::ProRes, 0, VideoProfile::Automatic, 8, 10},
      {C::Dpx, 0, VideoProfile::Automatic, 8, 10},
      {C::OpenExr, 0, VideoProfile::Automatic, 8, 10},
      {C::Png, 0, VideoProfile::Automatic, 16, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveBitDepth(c.codec, c.bitDepth, c.profile, c.colorDepth), c.expected)
        << static_cast<int>(c.codec) << " " << c.bitDepth;
  }
}

}  // namespace
}  // namespace rmt::media
