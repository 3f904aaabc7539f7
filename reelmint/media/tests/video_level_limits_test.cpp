#include "reelmint/media/video_level_limits.h"

#include <gtest/gtest.h>

namespace rmt::media {
namespace {

constexpr ExportVideoCodec kAvc = ExportVideoCodec::H264;
constexpr ExportVideoCodec kHevc = ExportVideoCodec::Hevc;

TEST(VideoLevelLimitsTest, TableHoldsBothCodecsInAscendingOrder) {
  int count = 0;
  const VideoLevelLimit* rows = VideoLevelTable(&count);
  ASSERT_EQ(count, 32);
  int avc = 0;
  for (int i = 0; i < count; ++i) {
    if (rows[i].codec == kAvc) ++avc;
    if (i > 0 && rows[i].codec == rows[i - 1].codec) {
      EXPECT_GT(rows[i].code, rows[i - 1].code);
      EXPECT_GE(rows[i].maxFrameSize, rows[i - 1].maxFrameSize);
      EXPECT_GE(rows[i].maxSampleRate, rows[i - 1].maxSampleRate);
      EXPECT_GE(rows[i].maxBitRateKbps, rows[i - 1].maxBitRateKbps);
    }
  }
  EXPECT_EQ(avc, 19);
  EXPECT_EQ(rows[18].code, 62);
  EXPECT_EQ(rows[18].maxSampleRate, 16'711'680);
  EXPECT_EQ(rows[18].maxBitRateKbps, 800'000);
}

TEST(VideoLevelLimitsTest, SupportedCodes) {
  EXPECT_TRUE(VideoLevelSupported(kAvc, 0));
  EXPECT_TRUE(VideoLevelSupported(ExportVideoCodec::ProRes, 0));
  EXPECT_TRUE(VideoLevelSupported(kAvc, 41));
  EXPECT_FALSE(VideoLevelSupported(kAvc, 9));  // level 1b is not offered
  EXPECT_FALSE(VideoLevelSupported(kAvc, 123));
  EXPECT_TRUE(VideoLevelSupported(kHevc, 93));
  EXPECT_FALSE(VideoLevelSupported(kHevc, 41));
  EXPECT_FALSE(VideoLevelSupported(ExportVideoCodec::ProRes, 41));
}

TEST(VideoLevelLimitsTest, MinimumLevel) {
  struct Case {
    ExportVideoCodec codec;
    int w, h;
    zo::Rational rate;
    VideoProfile profile;
    int64_t bitRate;
    int32_t expected;
  };
  const Case cases[] = {
      {kAvc, 1920, 1080, {30, 1}, VideoProfile::Main, 20'000'000, 40},
      {kAvc, 1920, 1080, {60, 1}, VideoProfile::Main, 20'000'000, 42},
      {kAvc, 1920, 1080, {30, 1}, VideoProfile::Main, 50'000'000, 41},
      {kAvc, 1920, 1080, {30, 1}, VideoProfile::High, 50'000'000, 41},
      {kAvc, 1920, 1080, {30, 1}, VideoProfile::High, 25'000'000, 40},  // High gets 1250 bit per unit
      {kAvc, 1920, 1080, {30, 1}, VideoProfile::Main, 25'000'000, 41},
      {kAvc, 8192, 64, {30, 1}, VideoProfile::Main, 0, 51},  // too wide below 5.1
      {kAvc, 1920, 1080, {30000, 1001}, VideoProfile::Automatic, 0, 40},
      {kHevc, 3840, 2160, {60, 1}, VideoProfile::Main, 0, 153},
      {kHevc, 16384, 16384, {30, 1}, VideoProfile::Main, 0, -1},
      {kHevc, 0, 1080, {30, 1}, VideoProfile::Main, 0, 0},
      {kAvc, 1920, 1080, {0, 1}, VideoProfile::Main, 0, 0},
      {ExportVideoCodec::ProRes, 1920, 1080, {30, 1}, VideoProfile::Main, 0, 0},
      {kAvc, 1920, 1080, {-30, 1}, VideoProfile::Main, 0, -1},
      {kAvc, 1920, 1080, {30, 0}, VideoProfile::Main, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MinimumVideoLevelForDelivery(c.codec, c.w, c.h, c.rate, c.profile, c.bitRate), c.expected)
        << c.w << "x" << c.h << "@" << c.rate.num << "/" << c.rate.den << " " << c.bitRate;
  }
}

TEST(VideoLevelLimitsTest, DeliveryCheck) {
  const zo::Rational r30{30, 1};
  EXPECT_TRUE(VideoLevelSupportsDelivery(kAvc, 0, 99999, 99999, r30, VideoProfile::Main, 0));
  EXPECT_TRUE(VideoLevelSupportsDelivery(kAvc, 40, 1920, 1080, r30, VideoProfile::Main, 20'000'000));
  EXPECT_FALSE(VideoLevelSupportsDelivery(kAvc, 40, 1920, 1080, r30, VideoProfile::Main, 20'000'001));
  EXPECT_FALSE(VideoLevelSupportsDelivery(kAvc, 40, 1920, 1080, {60, 1}, VideoProfile::Main, 0));
  EXPECT_FALSE(VideoLevelSupportsDelivery(kAvc, 50, 8192, 64, r30, VideoProfile::Main, 0));
  EXPECT_TRUE(VideoLevelSupportsDelivery(kAvc, 51, 8192, 64, r30, VideoProfile::Main, 0));
  // Nothing to check without a size or a rate; an unknown level or codec fails.
  EXPECT_TRUE(VideoLevelSupportsDelivery(kAvc, 10, 0, 1080, r30, VideoProfile::Main, 0));
  EXPECT_TRUE(VideoLevelSupportsDelivery(kAvc, 10, 1920, 1080, {0, 0}, VideoProfile::Main, 0));
  EXPECT_FALSE(VideoLevelSupportsDelivery(kAvc, 10, 1920, 1080, {-1, 1}, VideoProfile::Main, 0));
  EXPECT_FALSE(VideoLevelSupportsDelivery(kAvc, 9, 0, 0, r30, VideoProfile::Main, 0));
  EXPECT_FALSE(VideoLevelSupportsDelivery(ExportVideoCodec::Vp9, 41, 0, 0, r30, VideoProfile::Main, 0));
  EXPECT_TRUE(VideoLevelSupportsDelivery(kHevc, 123, 1920, 1080, {60, 1}, VideoProfile::Main, 20'000'000));
  EXPECT_FALSE(VideoLevelSupportsDelivery(kHevc, 123, 1920, 1080, {60, 1}, VideoProfile::High, 20'000'001));
}

}  // namespace
}  // namespace rmt::media
