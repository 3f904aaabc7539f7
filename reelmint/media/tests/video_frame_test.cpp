#include "reelmint/media/video_frame.h"

#include <gtest/gtest.h>

#include "reelmint/media/media_color_info.h"
#include "reelmint/project/media_item.h"

namespace rmt::media {
namespace {

using rmt::project::ColorInfo;
using rmt::project::ColorMatrix;
using rmt::project::ColorPrimaries;
using rmt::project::ColorRange;
using rmt::project::ColorTransfer;
using rmt::project::MediaItem;

MediaItem FileItem(const char* path, uint64_t high, uint64_t low) {
  MediaItem item;
  item.path = path;
  item.identityHigh = high;
  item.identityLow = low;
  item.fileSize = 1234;
  item.sourceWriteStamp = 55;
  item.sourceChangeStamp = 66;
  return item;
}

TEST(MediaKeyHash, FollowsTheMixingRecipe) {
  // One value by hand: offset basis XOR splitmix64(0), times the golden
  // ratio, XOR its own shift by 29.
  uint64_t x = 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  x ^= x >> 31;
  uint64_t expected = (0xcbf29ce484222325ull ^ x) * 0x9e3779b97f4a7c15ull;
  expected ^= expected >> 29;
  const uint64_t zero = 0;
  EXPECT_EQ(MediaKeyHash(&zero, 1), expected);
  EXPECT_NE(MediaKeyHash(nullptr, 0), 0u);  // never below 2
  const uint64_t ab[2] = {1, 2};
  const uint64_t ba[2] = {2, 1};
  EXPECT_NE(MediaKeyHash(ab, 2), MediaKeyHash(ba, 2));
}

TEST(DecoderSourceIdentity, OverrideCodesChangeTheIdentityWord) {
  MediaItem item = FileItem("/m/a.mov", 0x1111, 0x2222);
  const DecoderSourceIdentity plain = DecoderSourceIdentity::FromMedia(item);
  EXPECT_EQ(plain.identity, 0x1111u);
  EXPECT_EQ(plain.identityLow, 0x2222u);
  EXPECT_EQ(plain.fileSize, 1234u);
  EXPECT_EQ(plain.writeStamp, 55u);
  EXPECT_EQ(plain.changeStamp, 66u);

  item.colorOverride.transfer = ColorTransfer::Pq;
  const DecoderSourceIdentity overridden = DecoderSourceIdentity::FromMedia(item);
  const uint64_t codes[4] = {0, 0, 5, 0};
  EXPECT_EQ(overridden.identity, 0x1111u ^ MediaKeyHash(codes, 4));
  EXPECT_FALSE(plain == overridden);

  // The bit depth of the override is not a code: only the equality sees it.
  MediaItem depth = FileItem("/m/a.mov", 0x1111, 0x2222);
  depth.colorOverride.bitDepth = 10;
  const DecoderSourceIdentity deep = DecoderSourceIdentity::FromMedia(depth);
  EXPECT_EQ(deep.identity, 0x1111u);
  EXPECT_FALSE(plain == deep);

  MediaItem software = FileItem("/m/a.mov", 0x1111, 0x2222);
  software.softwareDecodeOnly = true;
  EXPECT_FALSE(plain == DecoderSourceIdentity::FromMedia(software));
  EXPECT_TRUE(plain == DecoderSourceIdentity::FromMedia(FileItem("/m/a.mov", 0x1111, 0x2222)));
}

TEST(DecoderSourceIdentity, ItemsWithoutFileIdentityShareOnlyByPath) {
  // Same size and stamps, no file identity: only the path tells them apart.
  const auto a = DecoderSourceIdentity::FromMedia(FileItem("/m/a.mov", 0, 0));
  const auto b = DecoderSourceIdentity::FromMedia(FileItem("/m/b.mov", 0, 0));
  const auto a2 = DecoderSourceIdentity::FromMedia(FileItem("/m/a.mov", 0, 0));
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == a2);
  // With an identity the path plays no part (a moved file is the same file).
  EXPECT_TRUE(DecoderSourceIdentity::FromMedia(FileItem("/m/a.mov", 7, 9)) ==
              DecoderSourceIdentity::FromMedia(FileItem("/n/moved.mov", 7, 9)));
}

TEST(VideoFrame, CopiesShareAndMovesEmpty) {
  VideoFrame frame;
  frame.pixels = std::make_shared<std::vector<uint8_t>>(16, 7);
  frame.rowBytes = 8;
  int surface = 0;
  frame.nativeSurface = &surface;
  frame.keepAlive = std::make_shared<int>(1);
  const VideoFrame copy = frame;
  EXPECT_EQ(copy.pixels.get(), frame.pixels.get());
  EXPECT_EQ(frame.keepAlive.use_count(), 2);
  VideoFrame moved = std::move(frame);
  EXPECT_EQ(frame.pixels, nullptr);
  EXPECT_EQ(frame.nativeSurface, nullptr);
  EXPECT_EQ(frame.keepAlive, nullptr);
  EXPECT_EQ(moved.nativeSurface, &surface);
  VideoFrame assigned;
  assigned = std::move(moved);
  EXPECT_EQ(moved.pixels, nullptr);
  EXPECT_EQ(assigned.pixels.get(), copy.pixels.get());
}

TEST(MediaColorInfo, DefaultsBySizeAndStillness) {
  const ColorInfo hd = ReadMediaColorInfo(AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED,
                                          AVCOL_PRI_UNSPECIFIED, AV_PIX_FMT_YUV420P, 1920, 1080, false);
  EXPECT_EQ(hd, (ColorInfo{ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 8}));
  const ColorInfo sd = ReadMediaColorInfo(AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED,
                                          AVCOL_PRI_UNSPECIFIED, AV_PIX_FMT_YUV420P, 640, 480, false);
  EXPECT_EQ(sd.matrix, ColorMatrix::Bt601);
  EXPECT_EQ(sd.primaries, ColorPrimaries::Bt601);
  const ColorInfo still = ReadMediaColorInfo(AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED,
                                             AVCOL_PRI_UNSPECIFIED, AV_PIX_FMT_YUV420P, 640, 480, true);
  EXPECT_EQ(still.transfer, ColorTransfer::Srgb);
  EXPECT_EQ(ReadMediaColorInfo(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_TRC_BT709, AVCOL_PRI_BT709,
                               AV_PIX_FMT_YUV420P10LE, 64, 48, false)
                .bitDepth,
            10);
  EXPECT_EQ(ReadMediaColorInfo(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_TRC_BT709, AVCOL_PRI_BT709, AV_PIX_FMT_NONE,
                               64, 48, false)
                .bitDepth,
            8);
}

TEST(MediaColorInfo, OverrideReplacesOnlyTheCodesItSets) {
  const ColorInfo read{ColorMatrix::Bt601, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt601, 10};
  ColorInfo override;
  override.transfer = ColorTransfer::Hlg;
  override.bitDepth = 8;
  EXPECT_EQ(ApplyColorOverride(read, override),
            (ColorInfo{ColorMatrix::Bt601, ColorRange::Limited, ColorTransfer::Hlg, ColorPrimaries::Bt601, 10}));
}

}  // namespace
}  // namespace rmt::media
