#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "reelmint/media/svg_animation.h"
#include "reelmint/media/svg_raster.h"
#include "reelmint/media/svg_video_frame.h"
#include "reelmint/media/video_decoder.h"
#include "reelmint/project/media_item.h"
#include "reelmint/media/tests/test_media.h"

namespace rmt::media {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kSecond = 254016000000;
constexpr int64_t kThirtieth = kSecond / 30;

fs::path WriteSvg(const std::string& name, const std::string& text) {
  const fs::path dir = rmt::media::testing::TestScratchDir("svg_frame_source");
  const fs::path path = dir / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Blue, green, red, alpha of the pixel at (x, y).
std::array<int, 4> PixelAt(const VideoFrame& frame, int x, int y) {
  const uint8_t* p = frame.pixels->data() + y * frame.rowBytes + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

rmt::project::MediaItem Item(zo::Rational rate, int32_t width, int32_t height) {
  rmt::project::MediaItem item;
  item.frameRate = rate;
  item.width = width;
  item.height = height;
  return item;
}

TEST(SvgVideoFrame, WrapsTheRasterWithoutCopying) {
  const SvgRaster raster =
      RasterizeSvgBytes("<svg width='4' height='2'><rect width='4' height='2' fill='#ff0000'/></svg>", 0, 0);
  ASSERT_TRUE(raster.Usable()) << raster.error;
  const struct {
    zo::Rational rate;
    int32_t width, height;
    int64_t duration;
    int32_t displayWidth, displayHeight;
  } cases[] = {
      {{30000, 1001}, 0, 0, 8475667200, 4, 2},  // one NTSC frame, raster size shown
      {{25, 1}, 640, 0, kSecond / 25, 640, 2},  // each side of the item on its own
      {{0, 1}, 0, 360, kSecond / 25, 4, 360},   // unknown rate: 1/25 s
      {{30, 0}, 0, 0, kSecond / 25, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    const VideoFrame frame = MakeSvgVideoFrame(raster, Item(c.rate, c.width, c.height));
    EXPECT_EQ(frame.timestamp, 0);
    EXPECT_EQ(frame.duration, c.duration);
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.displayWidth, c.displayWidth);
    EXPECT_EQ(frame.displayHeight, c.displayHeight);
    EXPECT_EQ(frame.pixels.get(), raster.pixels.get());
    EXPECT_EQ(frame.rowBytes, 16);
    EXPECT_EQ(frame.storage, 0);
    EXPECT_EQ(frame.surfaceFormat, VideoSurfaceFormat::Bgra8);
    EXPECT_EQ(frame.color.matrix, rmt::project::ColorMatrix::Rgb);
    EXPECT_EQ(frame.color.range, rmt::project::ColorRange::Full);
    EXPECT_EQ(frame.color.transfer, rmt::project::ColorTransfer::Srgb);
    EXPECT_EQ(frame.color.primaries, rmt::project::ColorPrimaries::Bt709);
    EXPECT_EQ(frame.color.bitDepth, 8);
    EXPECT_EQ(PixelAt(frame, 3, 1), (std::array<int, 4>{0, 0, 255, 255}));
  }
}

// A rectangle that fades in over one second.
constexpr const char* kFadeIn =
    "<svg width='8' height='8'><rect width='8' height='8' fill='#00ff00' opacity='0'>"
    "<animate attributeName='opacity' from='0' to='1' dur='1s'/></rect></svg>";

TEST(SvgAnimationDecode, SnapsToTheFrameGridAndStopsAtTheEnd) {
  SvgAnimation animation;
  ASSERT_TRUE(animation.OpenBytes(kFadeIn, 0, 0)) << animation.LastError();
  const rmt::project::MediaItem item = Item({4, 1}, 0, 0);  // frames of 1/4 s

  EXPECT_FALSE(animation.DecodeNext(item, nullptr).has_value());

  int64_t position = kSecond / 2 + 7;  // inside the third frame
  std::optional<VideoFrame> frame = animation.DecodeNext(item, &position);
  ASSERT_TRUE(frame.has_value()) << animation.LastError();
  EXPECT_EQ(frame->timestamp, kSecond / 2);
  EXPECT_EQ(frame->duration, kSecond / 4);
  EXPECT_EQ(position, kSecond * 3 / 4);
  EXPECT_NEAR(PixelAt(*frame, 4, 4)[3], 128, 1);  // half faded in

  position = -5;  // before the start: the first frame
  frame = animation.DecodeNext(item, &position);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->timestamp, 0);
  EXPECT_EQ(PixelAt(*frame, 4, 4)[3], 0);

  position = kSecond * 3 / 4;
  ASSERT_TRUE(animation.DecodeNext(item, &position).has_value());
  EXPECT_EQ(position, kSecond);
  EXPECT_FALSE(animation.DecodeNext(item, &position).has_value());  // end of stream, not a failure
  EXPECT_EQ(animation.LastError(), "");
}

TEST(SvgAnimationDecode, AShortAnimationLastsAThirtiethAndTheLastFrameIsCut) {
  SvgAnimation animation;
  ASSERT_TRUE(animation.OpenBytes("<svg width='8' height='8'><rect width='8' height='8' opacity='0'>"
                                  "<animate attributeName='opacity' from='0' to='1' dur='10ms'/></rect></svg>",
                                  0, 0))
      << animation.LastError();
  int64_t position = 0;
  const std::optional<VideoFrame> frame = animation.DecodeNext(Item({25, 1}, 0, 0), &position);
  ASSERT_TRUE(frame.has_value()) << animation.LastError();
  EXPECT_EQ(frame->duration, kThirtieth);
  EXPECT_EQ(position, kThirtieth);
  EXPECT_FALSE(animation.DecodeNext(Item({25, 1}, 0, 0), &position).has_value());
}

TEST(SvgAnimationDecode, AFrameThatCannotBeDrawnFailsTheAnimation) {
  // The second half of the animation gives the picture no size.
  SvgAnimation animation;
  ASSERT_TRUE(animation.OpenBytes("<svg width='10' height='10'><animate attributeName='width' values='10;0' "
                                  "calcMode='discrete' dur='2s'/></svg>",
                                  0, 0))
      << animation.LastError();
  const rmt::project::MediaItem item = Item({1, 1}, 0, 0);
  int64_t position = 0;
  ASSERT_TRUE(animation.DecodeNext(item, &position).has_value()) << animation.LastError();
  EXPECT_FALSE(animation.DecodeNext(item, &position).has_value());
  const std::string error = animation.LastError();
  EXPECT_EQ(error, "This SVG does not declare finite, representable dimensions in width, height, or viewBox.");
  position = 0;  // a frame that drew before now reports the failure too
  EXPECT_FALSE(animation.DecodeNext(item, &position).has_value());
  EXPECT_EQ(animation.FrameAt(0).error, error);
  EXPECT_EQ(animation.LastError(), error);
}

TEST(SvgThroughVideoDecoder, StillDecodesToPixelsAtTheItemSize) {
  rmt::project::MediaItem item = Item({25, 1}, 20, 10);
  item.path = WriteSvg("still.svg",
                       "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='1'>"
                       "<rect width='1' height='1' fill='#ff0000'/><rect x='1' width='1' height='1' fill='#0000ff'/>"
                       "</svg>");
  item.stillImage = true;
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
  const std::optional<VideoFrame> frame = decoder.DecodeNext();
  ASSERT_TRUE(frame.has_value()) << decoder.LastError();
  EXPECT_EQ(frame->width, 20);
  EXPECT_EQ(frame->height, 10);
  EXPECT_EQ(PixelAt(*frame, 2, 5), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(*frame, 17, 5), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(SvgThroughVideoDecoder, AnimationPlaysFromTheSeekPosition) {
  rmt::project::MediaItem item = Item({4, 1}, 8, 8);
  item.path = WriteSvg("fade.svg", kFadeIn);
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
  ASSERT_TRUE(decoder.Seek(kSecond / 4));
  std::optional<VideoFrame> frame = decoder.DecodeNext();
  ASSERT_TRUE(frame.has_value()) << decoder.LastError();
  EXPECT_EQ(frame->timestamp, kSecond / 4);
  EXPECT_NEAR(PixelAt(*frame, 4, 4)[3], 64, 1);
  frame = decoder.DecodeNext();
  ASSERT_TRUE(frame.has_value()) << decoder.LastError();
  EXPECT_EQ(frame->timestamp, kSecond / 2);
  EXPECT_NEAR(PixelAt(*frame, 4, 4)[1], 128, 1);  // premultiplied green
}

TEST(SvgThroughVideoDecoder, RefusalsCarryTheSvgSentence) {
  const struct {
    const char* name;
    const char* text;
    bool still;
    const char* error;
  } cases[] = {
      {"broken.svg", "<svg><rect></svg>", true, "The SVG XML is invalid at byte "},
      {"nothing.svg", "", true, "The SVG file could not be read."},
      {"static.svg", "<svg width='4' height='4'/>", false, "The SVG contains no supported animation tracks."},
      {"turns.svg",
       "<svg width='4' height='4'><rect width='2' height='2'><animateTransform attributeName='transform' "
       "type='rotate' from='0' to='90' dur='1s'/></rect></svg>",
       false, "This SVG animation element is not implemented: animateTransform"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rmt::project::MediaItem item;
    item.path = WriteSvg(c.name, c.text);
    item.stillImage = c.still;
    VideoDecoder decoder;
    EXPECT_FALSE(decoder.Open(item, nullptr, nullptr));
    EXPECT_EQ(decoder.LastError().rfind(c.error, 0), 0u) << decoder.LastError();
    EXPECT_FALSE(decoder.DecodeNext().has_value());
  }
}

}  // namespace
}  // namespace rmt::media
