#include "reelmint/media/media_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "reelmint/media/animated_gif_info.h"
#include "reelmint/media/font_probe.h"
#include "reelmint/media/tests/test_media.h"

namespace rmt::media {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<const std::vector<uint8_t>> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                      std::istreambuf_iterator<char>());
}

TEST(MediaProbe, MovesFFmpegFactsIntoTheItem) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const MediaProbeResult result = ProbeMedia(dir / "tagged.mkv");
  ASSERT_TRUE(result.Succeeded()) << result.error;
  EXPECT_EQ(result.path, dir / "tagged.mkv");
  EXPECT_EQ(result.item.path, dir / "tagged.mkv");
  EXPECT_EQ(result.item.name, L"tagged.mkv");
  EXPECT_EQ(result.item.width, 64);
  EXPECT_EQ(result.item.pixelAspect.num, 4);
  EXPECT_TRUE(result.item.geometryKnown);
  EXPECT_EQ(result.item.fieldOrder, rmt::project::MediaFieldOrder::LowerFirst);
  EXPECT_EQ(result.item.color.bitDepth, 10);
  EXPECT_FALSE(result.item.stillImage);
  EXPECT_FALSE(result.item.offline);
  EXPECT_NE(result.item.identityLow, 0u);
}

TEST(MediaProbe, StillsGetOneFrameAt25) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const MediaProbeResult png = ProbeMedia(dir / "still.png");
  ASSERT_TRUE(png.Succeeded()) << png.error;
  EXPECT_TRUE(png.item.stillImage);
  EXPECT_EQ(png.item.frameRate.num, 25);
  EXPECT_EQ(png.item.frameRate.den, 1);
  EXPECT_EQ(png.item.duration, 10160640000LL);

  rmt::project::MediaItem item;
  item.path = "x.JPG";
  item.frameRate = {30000, 1001};
  NormalizeStillImageMetadata(item);
  EXPECT_TRUE(item.stillImage);
  EXPECT_EQ(item.duration, 8475667200LL);  // 1001/30000 s
  item.path = "x.mov";
  item.stillImage = true;
  NormalizeStillImageMetadata(item);
  EXPECT_FALSE(item.stillImage);
}

TEST(MediaProbe, GifTimingComesFromTheWalk) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const MediaProbeResult anim = ProbeMedia(dir / "anim.gif");
  ASSERT_TRUE(anim.Succeeded()) << anim.error;
  const AnimatedGifInfo walk = ReadAnimatedGifInfo(dir / "anim.gif");
  ASSERT_TRUE(walk.valid);
  ASSERT_EQ(walk.frameCount, 5);
  EXPECT_TRUE(anim.item.animatedImage);
  EXPECT_FALSE(anim.item.stillImage);
  EXPECT_EQ(anim.item.animatedImageLoopCount, walk.loopCount);
  EXPECT_EQ(anim.item.frameRate.num, 10);
  EXPECT_EQ(anim.item.frameRate.den, 1);
  EXPECT_EQ(anim.item.duration, 5 * 254016000000LL / 10);
  EXPECT_EQ(anim.item.videoDuration, anim.item.duration);

  const MediaProbeResult ram = ProbeMedia("memory.gif", Bytes(dir / "anim.gif"));
  ASSERT_TRUE(ram.Succeeded()) << ram.error;
  EXPECT_EQ(ram.item.duration, anim.item.duration);
  EXPECT_TRUE(ram.item.animatedImage);

  const MediaProbeResult single = ProbeMedia(dir / "single.gif");
  ASSERT_TRUE(single.Succeeded()) << single.error;
  EXPECT_TRUE(single.item.stillImage);
  EXPECT_FALSE(single.item.animatedImage);
  EXPECT_EQ(single.item.animatedImageLoopCount, -1);
  EXPECT_EQ(single.item.duration, 10160640000LL);
  EXPECT_EQ(single.item.videoDuration, 10160640000LL);
}

TEST(MediaProbe, FailuresBecomeUserSentences) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const fs::path empty = dir / "probe-empty.mp4";
  std::ofstream(empty).flush();
  EXPECT_EQ(ProbeMedia(empty).error, "The media file is empty. Recopy or restore the source file, then try again.");
  EXPECT_EQ(ProbeMedia(dir / "missing.mov").error,
            "The media file was not found or is not a regular file. Check that it was not moved, then choose the "
            "source file again.");
  const fs::path damaged = dir / "probe-damaged.mp4";
  std::ofstream(damaged) << "this is not a movie at all, just some words in a file";
  EXPECT_EQ(ProbeMedia(damaged).error,
            "The media file is damaged or incomplete. Recopy or restore the source file, then try again. Decoder "
            "detail: FFmpeg could not open the media: Invalid data found when processing input");
  const fs::path json = dir / "probe-other.JSON";
  std::ofstream(json) << R"({"fr": 30, "name": "not an animation"})";
  const MediaProbeResult other = ProbeMedia(json);
  EXPECT_EQ(other.error.rfind("Reelmint does not recognize this as a video, audio, image, or font file. Choose a "
                              "supported media file. Decoder detail: ", 0),
            0u)
      << other.error;
  EXPECT_EQ(other.item.name, L"probe-other.JSON");

  // The in-memory form keeps FFmpeg's own words.
  EXPECT_EQ(ProbeMedia("a.mp4", nullptr).error, "The RAM media asset is empty.");
}

TEST(MediaProbe, LottieReaderNotInThisBuildSaysSo) {
  const MediaProbeResult result = ProbeMedia("a.lottie");
  EXPECT_EQ(result.error, "Reading Lottie animations is not available in this version of Reelmint.");
  EXPECT_EQ(result.path, fs::path("a.lottie"));
}

fs::path ProbeDir() {
  return rmt::media::testing::TestScratchDir("media_probe_routes_test");
}

TEST(MediaProbe, SvgStillsAndAnimations) {
  const fs::path still = ProbeDir() / "still.SVG";
  std::ofstream(still) << "<svg width=\"64\" height=\"32.4\"><rect width=\"9\" height=\"9\"/><use/><text/></svg>";
  const MediaProbeResult r = ProbeMedia(still);
  ASSERT_TRUE(r.Succeeded()) << r.error;
  const rmt::project::MediaItem& item = r.item;
  EXPECT_EQ(item.name, L"still.SVG");
  EXPECT_EQ(item.width, 64);
  EXPECT_EQ(item.height, 32);
  EXPECT_EQ(item.codec, L"svg");
  EXPECT_EQ(item.pixelFormat, L"bgra");
  EXPECT_EQ(item.videoStreams, 1);
  EXPECT_EQ(item.alphaMode, rmt::project::MediaAlphaMode::Premultiplied);
  EXPECT_EQ(item.color.matrix, rmt::project::ColorMatrix::Rgb);
  EXPECT_EQ(item.color.transfer, rmt::project::ColorTransfer::Srgb);
  EXPECT_TRUE(item.stillImage);
  EXPECT_EQ(item.frameRate.num, 25);
  EXPECT_EQ(item.duration, 10160640000LL);
  EXPECT_FALSE(item.offline);
  EXPECT_NE(item.identityLow, 0u);
  EXPECT_EQ(item.metadata.description,
            L"Some SVG features are not drawn: text, symbol reuse. Convert those to paths for a complete picture.");

  const std::string animated =
      "<svg width=\"8\" height=\"8\"><circle r=\"2\"><animate attributeName=\"r\" from=\"1\" to=\"2\" dur=\"2s\"/>"
      "</circle></svg>";
  const auto bytes = std::make_shared<const std::vector<uint8_t>>(animated.begin(), animated.end());
  const MediaProbeResult a = ProbeMedia("clip.svg", bytes);
  ASSERT_TRUE(a.Succeeded()) << a.error;
  EXPECT_FALSE(a.item.stillImage);
  EXPECT_EQ(a.item.frameRate.num, 30);
  EXPECT_EQ(a.item.duration, 508032000000LL);
  EXPECT_EQ(a.item.videoDuration, 508032000000LL);
  EXPECT_EQ(a.item.fileSize, animated.size());
  EXPECT_EQ(a.item.identityLow, 0u) << "bytes in memory record no identity";

  const std::string scripted = "<svg width=\"8\" height=\"8\" onload=\"x()\"/>";
  const MediaProbeResult s =
      ProbeMedia("s.svg", std::make_shared<const std::vector<uint8_t>>(scripted.begin(), scripted.end()));
  EXPECT_EQ(s.item.metadata.description,
            L"Some SVG features are not drawn: SVG scripts. This SVG is currently shown as a still image; its "
            L"animation is not evaluated.");

  const MediaProbeResult missing = ProbeMedia(ProbeDir() / "missing.svg");
  EXPECT_EQ(missing.error, "The SVG file was not found or is not a regular file.");
  EXPECT_EQ(missing.item.width, 0);
}

TEST(MediaProbe, FontsGoToTheFontReader) {
  const fs::path font = ProbeDir() / "probe.TTF";
  ASSERT_TRUE(WriteMinimalTrueTypeFile(font, L"Route Face"));
  const MediaProbeResult r = ProbeMedia(font);
  ASSERT_TRUE(r.Succeeded()) << r.error;
  EXPECT_EQ(r.item.fontFamilies, std::vector<std::wstring>{L"Route Face"});
  EXPECT_EQ(r.item.codec, L"opentype");
  // The in-memory form ignores the bytes of a font and reads the path.
  EXPECT_EQ(ProbeMedia(font, nullptr).item.fontFamilies, std::vector<std::wstring>{L"Route Face"});
}

}  // namespace
}  // namespace rmt::media
