#include "reelmint/media/video_decoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <fstream>
#include <iterator>

#include "reelmint/media/animated_gif_info.h"
#include "reelmint/media/hardware_decode.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/media/tests/test_media.h"
#include "reelmint/project/media_item.h"
#include "zo/ui/graphics_device.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace rmt::media {
namespace {

namespace fs = std::filesystem;
using testing::FfmpegBgra;
using rmt::project::ColorMatrix;
using rmt::project::ColorPrimaries;
using rmt::project::ColorRange;
using rmt::project::ColorTransfer;
using rmt::project::MediaItem;
constexpr long long kTicksPerSecond = 254016000000LL;
constexpr long long kFrame25 = kTicksPerSecond / 25;

MediaItem Probed(const fs::path& path) {
  MediaProbeResult result = ProbeMedia(path);
  EXPECT_TRUE(result.Succeeded()) << path << ": " << result.error;
  return result.item;
}

std::vector<VideoFrame> DecodeAll(VideoDecoder& decoder, int limit = 400) {
  std::vector<VideoFrame> frames;
  while (static_cast<int>(frames.size()) < limit) {
    std::optional<VideoFrame> frame = decoder.DecodeNext();
    if (!frame) break;
    frames.push_back(std::move(*frame));
  }
  return frames;
}

// The frame number coded into frames.mp4: luma 16 + 8 n, shown full range.
int FrameIndexOf(const VideoFrame& frame) {
  const double gray = (*frame.pixels)[0];
  return static_cast<int>(std::lround(gray * 219.0 / (255.0 * 8.0)));
}

// A graphics device the decoder only keys on and asks the backend about.
std::shared_ptr<zo::ui::GraphicsDevice> FakeGraphicsDevice() { return std::make_shared<zo::ui::GraphicsDevice>(); }

// Hardware decoding as a test scripts it: the "hardware" pictures come from
// the software decoder, and picture `failAt` fails as a device would.
class ScriptedHardware final : public HardwareDecodeBackend {
 public:
  bool decodes = true;
  bool createFails = false;
  int creates = 0;
  int failAt = -1;
  std::atomic<int> received{0};

  bool DeviceDecodesVideo(const zo::ui::GraphicsDevice&) const override { return decodes; }
  AVBufferRef* CreateDevice() override {
    ++creates;
    return createFails ? nullptr : av_buffer_allocz(64);
  }
  AVPixelFormat HardwarePixelFormat(const AVCodec*) const override { return AV_PIX_FMT_YUV420P; }
  int ReceiveFrame(AVCodecContext* codec, AVFrame* frame) override {
    const int result = avcodec_receive_frame(codec, frame);
    if (result >= 0 && received++ == failAt) {
      av_frame_unref(frame);
      return AVERROR(EIO);
    }
    return result;
  }
};

class DecodedPictures : public ::testing::TestWithParam<const char*> {};

TEST_P(DecodedPictures, MatchTheFfmpegTool) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  {
    const char* name = GetParam();
    const MediaItem item = Probed(dir / name);
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
    EXPECT_FALSE(decoder.HardwareAccelerated());
    const std::vector<VideoFrame> frames = DecodeAll(decoder, item.stillImage ? 1 : 400);
    ASSERT_FALSE(frames.empty()) << decoder.LastError();
    const std::vector<uint8_t> oracle = FfmpegBgra(dir / name);
    const std::size_t pictureBytes = static_cast<std::size_t>(item.width) * item.height * 4;
    ASSERT_GT(pictureBytes, 0u);
    ASSERT_EQ(frames.size(), item.stillImage ? 1 : oracle.size() / pictureBytes);
    int64_t previous = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const VideoFrame& f = frames[i];
      ASSERT_EQ(f.width, item.width);
      ASSERT_EQ(f.height, item.height);
      EXPECT_EQ(f.storage, 0);
      EXPECT_EQ(f.surfaceFormat, VideoSurfaceFormat::Bgra8);
      EXPECT_EQ(f.rowBytes, item.width * 4);
      ASSERT_EQ(f.pixels->size(), pictureBytes);
      EXPECT_EQ(f.color.matrix, ColorMatrix::Rgb);
      EXPECT_EQ(f.color.range, ColorRange::Full);
      EXPECT_GT(f.timestamp, previous);
      previous = f.timestamp;
      int worst = 0;
      for (std::size_t b = 0; b < pictureBytes; ++b) {
        worst = std::max(worst, std::abs(int((*f.pixels)[b]) - int(oracle[i * pictureBytes + b])));
      }
      EXPECT_LE(worst, 2) << "picture " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Media, DecodedPictures,
                         ::testing::Values("h264.mp4", "hevc8.mp4", "hevc10.mp4", "h264.mkv", "tagged.mkv", "clip.ts",
                                           "colour.mp4", "rotated.mp4", "still.png", "still.jpg", "anim.gif"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

TEST(VideoDecoder, TrustsProbedFactsOnlyWhenTheyMatchExactly) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const MediaItem item = Probed(dir / "h264.mp4");
  VideoDecoder decoder;

  ResetVideoDecoderOpenCounts();
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
  EXPECT_TRUE(decoder.OpenedFromCachedParameters());
  EXPECT_EQ(VideoDecoderCachedParameterOpenCount(), 1);
  EXPECT_EQ(VideoDecoderAnalyzedOpenCount(), 0);
  EXPECT_TRUE(decoder.DecodeNext().has_value());

  struct Case {
    const char* what;
    void (*change)(MediaItem&, const fs::path&);
  } cases[] = {
      {"codec name differs in case", [](MediaItem& m, const fs::path&) { m.codec = L"H264"; }},
      {"ready optimized file",
       [](MediaItem& m, const fs::path& d) {
         m.optimizedPath = d / "h264.mkv";
         m.optimizedState = rmt::project::OptimizedMediaState::Ready;
       }},
      {"frame rate differs", [](MediaItem& m, const fs::path&) { m.frameRate = {30, 1}; }},
      {"video duration differs", [](MediaItem& m, const fs::path&) { m.videoDuration += 1; }},
      {"unknown pixel format", [](MediaItem& m, const fs::path&) { m.pixelFormat = L"yuv420p\u00e9"; }},
      {"stream count differs", [](MediaItem& m, const fs::path&) { m.videoStreams = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaItem changed = item;
    c.change(changed, dir);
    ResetVideoDecoderOpenCounts();
    ASSERT_TRUE(decoder.Open(changed, nullptr, nullptr)) << decoder.LastError();
    EXPECT_FALSE(decoder.OpenedFromCachedParameters());
    EXPECT_EQ(VideoDecoderCachedParameterOpenCount(), 0);
    EXPECT_EQ(VideoDecoderAnalyzedOpenCount(), 1);
    EXPECT_TRUE(decoder.DecodeNext().has_value()) << decoder.LastError();
  }

  SetVideoDecoderCachedParametersEnabled(false);
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr));
  EXPECT_FALSE(decoder.OpenedFromCachedParameters());
  SetVideoDecoderCachedParametersEnabled(true);
}

// Seeks to a time, then decodes forward to the picture that covers it, as
// the frame queue does.
std::optional<VideoFrame> FrameAt(VideoDecoder& decoder, int64_t ticks) {
  if (!decoder.Seek(ticks)) return std::nullopt;
  const int64_t target = std::max<int64_t>(ticks, 0);
  while (std::optional<VideoFrame> frame = decoder.DecodeNext()) {
    if (frame->timestamp + frame->duration > target) return frame;
  }
  return std::nullopt;
}

TEST(VideoDecoder, SeeksLandOnTheExactPicture) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(Probed(dir / "frames.mp4"), nullptr, nullptr)) << decoder.LastError();
  for (int n : {0, 3, 9, 10, 11, 17, 24, 13, 5, 20, 1}) {
    SCOPED_TRACE(n);
    const std::optional<VideoFrame> frame = FrameAt(decoder, n * kFrame25 + kFrame25 / 2);
    ASSERT_TRUE(frame.has_value()) << decoder.LastError();
    EXPECT_EQ(FrameIndexOf(*frame), n);
    EXPECT_EQ(frame->timestamp, n * kFrame25);
    EXPECT_EQ(frame->duration, kFrame25);
  }
  const std::optional<VideoFrame> before = FrameAt(decoder, -5 * kTicksPerSecond);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(FrameIndexOf(*before), 0);
}

TEST(VideoDecoder, StillImagesHoldOnePicture) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(Probed(dir / "still.png"), nullptr, nullptr)) << decoder.LastError();
  const std::optional<VideoFrame> first = decoder.DecodeNext();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->color.transfer, ColorTransfer::Srgb);
  EXPECT_TRUE(decoder.Seek(30 * kTicksPerSecond));
  EXPECT_TRUE(decoder.Seek(-1));
  for (int i = 0; i < 3; ++i) {
    const std::optional<VideoFrame> again = decoder.DecodeNext();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->pixels.get(), first->pixels.get());
  }
}

TEST(VideoDecoder, HardwareFailureMidStreamContinuesInSoftware) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  ScriptedHardware hardware;
  hardware.failAt = 3;
  ScopedHardwareDecodeBackend scope(&hardware);
  const auto device = FakeGraphicsDevice();
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(Probed(dir / "frames.mp4"), device, nullptr)) << decoder.LastError();
  EXPECT_TRUE(decoder.HardwareAccelerated());
  ASSERT_TRUE(decoder.Seek(12 * kFrame25));
  // Pictures 10, 11 and 12 come from "hardware"; the fourth fails, and the
  // decoder goes back to the requested position in software.
  std::vector<int> seen;
  for (int i = 0; i < 7; ++i) {
    const std::optional<VideoFrame> frame = decoder.DecodeNext();
    ASSERT_TRUE(frame.has_value()) << decoder.LastError();
    seen.push_back(FrameIndexOf(*frame));
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 11, 12, 10, 11, 12, 13}));
  EXPECT_FALSE(decoder.HardwareAccelerated());
  EXPECT_EQ(decoder.LastError(), "");
  EXPECT_EQ(hardware.received, 4);  // nothing asked of the device after the failure
}

TEST(VideoDecoder, FailedHardwareDeviceIsRememberedPerGraphicsDevice) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  ScriptedHardware hardware;
  hardware.createFails = true;
  ScopedHardwareDecodeBackend scope(&hardware);
  const MediaItem item = Probed(dir / "h264.mp4");
  auto first = FakeGraphicsDevice();
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, first, nullptr));
  EXPECT_FALSE(decoder.HardwareAccelerated());
  ASSERT_TRUE(decoder.Open(item, first, nullptr));
  EXPECT_EQ(hardware.creates, 1);
  EXPECT_TRUE(decoder.DecodeNext().has_value());

  auto second = FakeGraphicsDevice();
  hardware.createFails = false;
  ASSERT_TRUE(decoder.Open(item, second, nullptr));
  EXPECT_EQ(hardware.creates, 2);
  EXPECT_TRUE(decoder.HardwareAccelerated());
  EXPECT_EQ(VideoDecoderSharedHardwareDeviceCount(), 2);

  // Software-only items and stills never ask for a device.
  MediaItem software = item;
  software.softwareDecodeOnly = true;
  ASSERT_TRUE(decoder.Open(software, FakeGraphicsDevice(), nullptr));
  ASSERT_TRUE(decoder.Open(Probed(dir / "still.png"), FakeGraphicsDevice(), nullptr));
  EXPECT_EQ(hardware.creates, 2);
  EXPECT_FALSE(decoder.HardwareAccelerated());

  decoder.Close();
  first.reset();
  second.reset();
  EXPECT_EQ(VideoDecoderSharedHardwareDeviceCount(), 0);
}

TEST(VideoDecoder, DecodersOnManyThreadsShareOneHardwareDevice) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  ScriptedHardware hardware;
  ScopedHardwareDecodeBackend scope(&hardware);
  const auto device = FakeGraphicsDevice();
  const MediaItem item = Probed(dir / "h264.mp4");
  std::atomic<int> accelerated{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      VideoDecoder decoder;
      if (decoder.Open(item, device, nullptr) && decoder.HardwareAccelerated() && decoder.DecodeNext()) ++accelerated;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(accelerated.load(), 4);
  EXPECT_EQ(hardware.creates, 1);
}

TEST(VideoDecoder, ColourOverrideReplacesOnlyItsCodes) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  MediaItem item = Probed(dir / "colour.mp4");
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr));
  std::optional<VideoFrame> plain = decoder.DecodeNext();
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->color.transfer, ColorTransfer::Bt1886);
  EXPECT_EQ(plain->color.primaries, ColorPrimaries::Bt709);

  item.colorOverride.transfer = ColorTransfer::Pq;
  ASSERT_TRUE(decoder.Open(item, nullptr, nullptr));
  std::optional<VideoFrame> overridden = decoder.DecodeNext();
  ASSERT_TRUE(overridden.has_value());
  EXPECT_EQ(overridden->color.transfer, ColorTransfer::Pq);
  EXPECT_EQ(overridden->color.primaries, ColorPrimaries::Bt709);
  EXPECT_EQ(overridden->color.matrix, ColorMatrix::Rgb);  // converted pixels
  EXPECT_EQ(*overridden->pixels, *plain->pixels);
}

TEST(VideoDecoder, PictureDurations) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  // A 1 ms Matroska picture takes the item's nominal duration; 30 ms stays.
  for (const auto& [name, expected] :
       {std::pair{"ms1.mkv", kFrame25}, std::pair{"ms30.mkv", kTicksPerSecond * 30 / 1000}}) {
    SCOPED_TRACE(name);
    MediaItem item = Probed(dir / name);
    item.interpretation.frameRate = {25, 1};
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
    const std::vector<VideoFrame> frames = DecodeAll(decoder);
    ASSERT_FALSE(frames.empty());
    for (const VideoFrame& f : frames) EXPECT_EQ(f.duration, expected);
  }
  // GIF delays below 2 cs show for 10 cs, as the probe counts them.
  const MediaItem gif = Probed(dir / "fast.gif");
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(gif, nullptr, nullptr)) << decoder.LastError();
  const std::vector<VideoFrame> frames = DecodeAll(decoder);
  ASSERT_FALSE(frames.empty());
  int64_t total = 0;
  for (const VideoFrame& f : frames) {
    EXPECT_EQ(f.duration, kTicksPerSecond / 10);
    total += f.duration;
  }
  EXPECT_EQ(total, ReadAnimatedGifInfo(dir / "fast.gif").DurationCentiseconds() * (kTicksPerSecond / 100));
}

TEST(VideoDecoder, HeldPicturesAreNeverRewritten) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(Probed(dir / "frames.mp4"), nullptr, nullptr));
  std::optional<VideoFrame> held = decoder.DecodeNext();
  ASSERT_TRUE(held.has_value());
  const std::vector<uint8_t> snapshot = *held->pixels;
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(decoder.DecodeNext().has_value());
  EXPECT_EQ(*held->pixels, snapshot);
  EXPECT_GE(decoder.RecycledPicturesForTest(), 4);  // the dropped pictures' buffers came back
  decoder.ReleaseRecycledPictures();
  EXPECT_TRUE(decoder.DecodeNext().has_value());
}

TEST(VideoDecoder, ReadsResidentCopiesFromRam) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  std::ifstream in(dir / "frames.mp4", std::ios::binary);
  IntermediateCache cache(0);
  MediaItem item = Probed(dir / "frames.mp4");
  item.path = dir / "not-on-disk.mp4";  // only the RAM copy can serve it
  cache.RememberLease(IntermediateCache::Key(item.path),
                      std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                   std::istreambuf_iterator<char>()));
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(item, nullptr, &cache)) << decoder.LastError();
  EXPECT_FALSE(cache.Contains(item.path));  // the decoder took the copy
  const std::optional<VideoFrame> frame = FrameAt(decoder, 17 * kFrame25);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(FrameIndexOf(*frame), 17);
}

TEST(VideoDecoder, RefusalsSayWhy) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const fs::path scratch = dir / "refusals";
  fs::create_directories(scratch);
  {
    // A playlist may not make the decoder open another file.
    std::ofstream(scratch / "list.m3u8") << "#EXTM3U\n#EXTINF:1,\n" << (dir / "h264.mp4").string() << "\n";
    std::ofstream(scratch / "photo.heic") << "not read";
    std::ofstream(scratch / "drawing.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
  }
  struct Case {
    fs::path path;
    bool still;
    const char* prefix;
  } cases[] = {
      {dir / "missing.mp4", false, "FFmpeg could not open video: "},
      {dir / "tone.wav", false, "The media has no decodable video stream."},
      {scratch / "list.m3u8", false, "FFmpeg could not "},
      {scratch / "photo.heic", true, "Reelmint cannot decode HEIF images on this system."},
      {scratch / "drawing.svg", true, "This SVG does not declare finite, representable dimensions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    MediaItem item;
    item.path = c.path;
    item.stillImage = c.still;
    VideoDecoder decoder;
    EXPECT_FALSE(decoder.Open(item, nullptr, nullptr));
    EXPECT_FALSE(decoder.IsOpen());
    EXPECT_EQ(decoder.LastError().rfind(c.prefix, 0), 0u) << decoder.LastError();
    EXPECT_FALSE(decoder.DecodeNext().has_value());
  }
}

TEST(VideoDecoder, OtherPlatformSwitches) {
  SetVideoDecoderVaapiPolicy(VaapiDecodePolicy::Prefer);
  EXPECT_EQ(VideoDecoderVaapiPolicy(), VaapiDecodePolicy::Off);
  EXPECT_TRUE(VaapiZeroCopyCanImport(true, false, false));
  EXPECT_FALSE(VaapiZeroCopyCanImport(true, true, false));
  EXPECT_FALSE(VaapiZeroCopyCanImport(true, false, true));
  SetVideoDecoderHardwareThreadCount(-3);
  EXPECT_EQ(VideoDecoderHardwareThreadCount(), 0);
  SetVideoDecoderHardwareThreadCount(1);
}

}  // namespace
}  // namespace rmt::media
