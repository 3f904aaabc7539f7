#include "reelmint/engine/layer_decoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/media/decoder_pool.h"
#include "reelmint/media/frame_cache.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/media/svg_raster.h"
#include "reelmint/media/video_surface_device.h"

namespace rmt::engine {
namespace {

namespace fs = std::filesystem;
using media::VideoFrame;
constexpr long long kSecond = 254'016'000'000LL;
constexpr long long kFrame25 = kSecond / 25;

// Uploads and copies into plain byte buffers, as a device would into
// textures; the test reads pictures back through `nativeSurface`.
class MemorySurfaces final : public media::VideoSurfaceDevice {
 public:
  int uploads = 0;
  int copies = 0;

  std::optional<media::VideoSurfaceTexture> UploadBgra8(const VideoFrame& frame, bool, std::string*) override {
    ++uploads;
    auto bytes = std::make_shared<std::vector<uint8_t>>(frame.pixels->begin(),
                                                        frame.pixels->begin() + frame.height * frame.rowBytes);
    return media::VideoSurfaceTexture{bytes.get(), bytes};
  }
  std::optional<media::VideoSurfaceTexture> CopyBgra8(const VideoFrame& frame) override {
    ++copies;
    auto bytes = std::make_shared<std::vector<uint8_t>>(*static_cast<const std::vector<uint8_t>*>(frame.nativeSurface));
    return media::VideoSurfaceTexture{bytes.get(), bytes};
  }
};

// A graphics device the decoders and caches only key on.
std::shared_ptr<zo::ui::GraphicsDevice> KeyOnlyDevice() {
  auto owner = std::make_shared<int>(0);
  return std::shared_ptr<zo::ui::GraphicsDevice>(owner, reinterpret_cast<zo::ui::GraphicsDevice*>(owner.get()));
}

class LayerDecodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_FALSE(scratch_.path().empty());
  }

  // 32 × 32 pictures of `source` at 25 frames a second, encoded with
  // `codec`; long fixtures use a flat colour, which is quick to make.
  fs::path Make(const std::string& name, double seconds, const std::vector<std::string>& codec,
                const std::string& source = "testsrc") {
    const fs::path out = scratch_.path() / name;
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     source + (source.find('=') == std::string::npos ? "=" : ":") +
                                         "size=32x32:rate=25:duration=" + std::to_string(seconds)};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(out.string());
    EXPECT_TRUE(testing::RunFfmpeg(args)) << name;
    return out;
  }
  fs::path MakeH264(const std::string& name, double seconds, int gop, bool bframes,
                    const std::string& source = "testsrc") {
    return Make(name, seconds,
                {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", std::to_string(gop),
                 "-keyint_min", std::to_string(gop), "-sc_threshold", "0", "-bf", bframes ? "2" : "0"},
                source);
  }

  ProgramVideoLayerPlan Layer(const fs::path& path, uint64_t clipId = 1) {
    media::MediaProbeResult probed = media::ProbeMedia(path);
    EXPECT_TRUE(probed.error.empty()) << probed.error;
    ProgramVideoLayerPlan layer;
    layer.media = probed.item;
    layer.clip.id = clipId;
    layer.clip.timelineDuration = probed.item.duration;
    return layer;
  }

  std::unique_ptr<LayerDecoderState> NewState() {
    auto state = std::make_unique<LayerDecoderState>();
    state->converter.Configure(device_, surfaces_);
    return state;
  }

  LayerDecodeRequest Request() {
    LayerDecodeRequest request;
    request.device = device_;
    request.timings = &timings_;
    request.framesDecoded = &framesDecoded_;
    request.monotonicNs = [this] { return nowNs_; };
    return request;
  }

  std::optional<VideoFrame> DecodeAt(LayerDecoderState& state, ProgramVideoLayerPlan& layer, long long time,
                                     const LayerDecodeRequest& request) {
    layer.sourceTime = time;
    return DecodeLayer(state, layer, request);
  }

  testing::ScratchDir scratch_;
  std::shared_ptr<zo::ui::GraphicsDevice> device_ = KeyOnlyDevice();
  std::shared_ptr<MemorySurfaces> surfaces_ = std::make_shared<MemorySurfaces>();
  LayerDecodeTimings timings_;
  std::atomic<uint64_t> framesDecoded_{0};
  int64_t nowNs_ = 0;
};

TEST_F(LayerDecodingTest, SequentialFramesDecodeOnwardWithOneSeekAndOneOpen) {
  const fs::path file = MakeH264("gop50.mp4", 4.4, 50, true);
  ProgramVideoLayerPlan layer = Layer(file);
  auto state = NewState();
  const LayerDecodeRequest request = Request();
  for (int i = 0; i < 100; ++i) {
    std::optional<VideoFrame> frame = DecodeAt(*state, layer, i * kFrame25, request);
    ASSERT_TRUE(frame) << i << ": " << state->decoder.LastError() << state->converter.LastError();
    EXPECT_EQ(frame->timestamp, i * kFrame25) << i;
    EXPECT_EQ(frame->storage, 1);
    EXPECT_NE(frame->nativeSurface, nullptr);
  }
  EXPECT_EQ(timings_.decoderOpens, 1u);
  EXPECT_EQ(timings_.seeks, 1u);
  EXPECT_EQ(timings_.decodedFrames, 100u);
  EXPECT_EQ(framesDecoded_.load(), 100u);

  // A repeat of the last frame, and a time an eighth of a frame before the
  // next one, are answered without seeking.
  const uint32_t decoded = timings_.decodedFrames;
  EXPECT_EQ(DecodeAt(*state, layer, 99 * kFrame25, request)->timestamp, 99 * kFrame25);
  EXPECT_EQ(timings_.decodedFrames, decoded);
  EXPECT_EQ(DecodeAt(*state, layer, 100 * kFrame25 - kFrame25 / 8 + 1, request)->timestamp, 100 * kFrame25);
  EXPECT_EQ(timings_.seeks, 1u);
}

TEST_F(LayerDecodingTest, SeeksOnlyWhenTheGapIsBeyondTheWalkingDistance) {
  const fs::path file = MakeH264("gop50.mp4", 8, 50, true);
  ProgramVideoLayerPlan layer = Layer(file);
  auto state = NewState();
  LayerDecodeRequest request = Request();
  ASSERT_TRUE(DecodeAt(*state, layer, 0, request));
  ASSERT_EQ(timings_.seeks, 1u);
  // One second on while scrubbing: a seek.
  ASSERT_EQ(DecodeAt(*state, layer, kSecond, request)->timestamp, kSecond);
  EXPECT_EQ(timings_.seeks, 2u);
  // Backwards: always a seek.
  ASSERT_EQ(DecodeAt(*state, layer, kSecond - kFrame25, request)->timestamp, kSecond - kFrame25);
  EXPECT_EQ(timings_.seeks, 3u);
  // Forward playback walks up to 4 s (100 frames) without seeking.
  request.forwardPlayback = true;
  ASSERT_EQ(DecodeAt(*state, layer, kSecond + 100 * kFrame25 - kFrame25, request)->timestamp,
            kSecond + 99 * kFrame25);
  EXPECT_EQ(timings_.seeks, 3u);
}

TEST_F(LayerDecodingTest, LongGopJumpAnswersProvisionallyThenExactly) {
  const fs::path file = MakeH264("gop300.mp4", 12, 300, true, "color=c=gray");
  ProgramVideoLayerPlan layer = Layer(file);
  auto state = NewState();
  LayerDecodeRequest request = Request();
  ASSERT_TRUE(DecodeAt(*state, layer, 0, request));

  bool provisional = false;
  request.policy = SeekWalkPolicy::Answer;
  request.provisionalOut = &provisional;
  const long long target = 6 * kSecond / 10 + kFrame25 * 3;  // a jump of 0.72 s
  std::optional<VideoFrame> coarse = DecodeAt(*state, layer, target, request);
  ASSERT_TRUE(coarse);
  EXPECT_TRUE(provisional);
  EXPECT_LT(coarse->timestamp, target);

  // The follow-up pass of the same request asks for the exact frame.
  request.policy = SeekWalkPolicy::Exact;
  std::optional<VideoFrame> exact = DecodeAt(*state, layer, target, request);
  ASSERT_TRUE(exact);
  EXPECT_FALSE(provisional);
  EXPECT_EQ(exact->timestamp, target);
}

TEST_F(LayerDecodingTest, PublishPolicyHandsOverOneFrameAfterEightMillisecondsAndFinishesExactly) {
  const fs::path file = MakeH264("gop300.mp4", 4, 300, false);
  ProgramVideoLayerPlan layer = Layer(file);
  auto state = NewState();
  LayerDecodeRequest request = Request();
  request.monotonicNs = [this] { return nowNs_ += 1'000'000; };  // each look at the clock: 1 ms later
  std::vector<long long> published;
  request.provisionalCallback = [&](const VideoFrame& frame) { published.push_back(frame.timestamp); };
  bool provisional = true;
  request.provisionalOut = &provisional;
  request.policy = SeekWalkPolicy::Publish;
  std::optional<VideoFrame> frame = DecodeAt(*state, layer, 2 * kSecond, request);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->timestamp, 2 * kSecond);
  EXPECT_FALSE(provisional);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_GT(published[0], 0);
  EXPECT_LT(published[0], 2 * kSecond);
}

TEST_F(LayerDecodingTest, WalkCapNeverPassesOffAnEarlierFrameAsExact) {
  // One key picture for 28 s: frame 650 lies more than 600 frames from it.
  const fs::path file = MakeH264("gop700.mp4", 28, 700, false, "color=c=gray");
  ProgramVideoLayerPlan layer = Layer(file);
  const long long target = 650 * kFrame25;

  auto scrub = NewState();
  LayerDecodeRequest request = Request();
  bool provisional = false;
  request.provisionalOut = &provisional;
  std::optional<VideoFrame> capped = DecodeAt(*scrub, layer, target, request);
  ASSERT_TRUE(capped);
  EXPECT_TRUE(provisional) << "the 600th frame is not the target";
  EXPECT_LT(capped->timestamp, target);

  auto exportState = NewState();
  request.finalQuality = true;
  std::optional<VideoFrame> exact = DecodeAt(*exportState, layer, target, request);
  ASSERT_TRUE(exact);
  EXPECT_FALSE(provisional);
  EXPECT_EQ(exact->timestamp, target);
}

TEST_F(LayerDecodingTest, IntraOnlyMediaSeeksStraightToTheFrame) {
  const fs::path file = Make("intra.mkv", 2, {"-c:v", "ffv1"});
  ProgramVideoLayerPlan layer = Layer(file);
  auto state = NewState();
  const LayerDecodeRequest request = Request();
  for (int index : {37, 3, 20, 49}) {
    const uint32_t before = timings_.decodedFrames;
    std::optional<VideoFrame> frame = DecodeAt(*state, layer, index * kFrame25, request);
    ASSERT_TRUE(frame) << index;
    EXPECT_EQ(frame->timestamp, index * kFrame25);
    // Seeks land on the container's index points, at most a second apart.
    EXPECT_LE(timings_.decodedFrames - before, 25u) << index;
  }
}

TEST_F(LayerDecodingTest, EndOfStreamAnswersTheLastFrameOnlyWithinTheSlack) {
  const fs::path file = Make("intra.mkv", 1, {"-c:v", "ffv1"});
  ProgramVideoLayerPlan layer = Layer(file);
  const long long lastEnd = 25 * kFrame25;
  struct Case {
    long long time;
    bool answered;
  };
  // The slack at 25 frames a second is 0.08 s.
  for (const Case c : {Case{lastEnd + 3 * kSecond / 100, true}, Case{lastEnd + kSecond / 5, false}}) {
    auto state = NewState();
    std::optional<VideoFrame> frame = DecodeAt(*state, layer, c.time, Request());
    EXPECT_EQ(frame.has_value(), c.answered) << c.time;
    if (frame) {
      EXPECT_EQ(frame->timestamp, 24 * kFrame25);
    }
  }
}

TEST_F(LayerDecodingTest, TruncatedFileGivesNothingPastItsEndAndFramesBeforeIt) {
  const fs::path whole = Make("whole.mkv", 2, {"-c:v", "ffv1"});
  const fs::path cut = scratch_.path() / "cut.mkv";
  {
    std::ifstream in(whole, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(cut, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  ProgramVideoLayerPlan layer = Layer(whole);
  layer.media.path = cut;
  auto state = NewState();
  const LayerDecodeRequest request = Request();
  std::optional<VideoFrame> early = DecodeAt(*state, layer, 2 * kFrame25, request);
  ASSERT_TRUE(early) << state->decoder.LastError();
  EXPECT_EQ(early->timestamp, 2 * kFrame25);
  std::optional<VideoFrame> late = DecodeAt(*state, layer, 45 * kFrame25, request);
  EXPECT_FALSE(late && late->timestamp != 45 * kFrame25) << "a frame of another time passed off as frame 45";
}

TEST_F(LayerDecodingTest, StreamStartingAfterTheTargetAnswersItsFirstFrame) {
  // The video starts 0.2 s into the file; the audio starts at 0.
  const fs::path file = scratch_.path() / "late.mkv";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-itsoffset", "0.2", "-f",
                                  "lavfi", "-i", "testsrc=size=32x32:rate=25:duration=0.8", "-map", "0:a", "-map",
                                  "1:v", "-c:v", "ffv1", "-c:a", "pcm_s16le", file.string()}));
  ProgramVideoLayerPlan layer = Layer(file);
  auto state = NewState();
  std::optional<VideoFrame> frame = DecodeAt(*state, layer, 0, Request());
  ASSERT_TRUE(frame) << state->decoder.LastError();
  EXPECT_GT(frame->timestamp, 0);
}

TEST_F(LayerDecodingTest, StillImageIsDecodedOnceAndHeld) {
  const fs::path file = scratch_.path() / "still.png";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=1", "-frames:v", "1", file.string()}));
  ProgramVideoLayerPlan layer = Layer(file);
  ASSERT_TRUE(layer.media.stillImage);
  auto state = NewState();
  const LayerDecodeRequest request = Request();
  std::optional<VideoFrame> first = DecodeAt(*state, layer, 0, request);
  ASSERT_TRUE(first) << state->decoder.LastError();
  EXPECT_EQ(first->width, 32);
  EXPECT_EQ(first->height, 24);
  const uint32_t decoded = timings_.decodedFrames;
  const int uploads = surfaces_->uploads;
  for (long long time : {kFrame25 / 2, 3 * kSecond, kSecond / 3}) {
    std::optional<VideoFrame> again = DecodeAt(*state, layer, time, request);
    ASSERT_TRUE(again) << time;
    EXPECT_EQ(again->nativeSurface, first->nativeSurface);
  }
  EXPECT_EQ(timings_.decodedFrames, decoded);
  EXPECT_EQ(surfaces_->uploads, uploads);
  EXPECT_EQ(timings_.decoderOpens, 1u);

  // At final quality too, on a fresh state at a late time.
  auto exportState = NewState();
  LayerDecodeRequest exact = request;
  exact.finalQuality = true;
  bool provisional = true;
  exact.provisionalOut = &provisional;
  ASSERT_TRUE(DecodeAt(*exportState, layer, 5 * kSecond, exact));
  EXPECT_FALSE(provisional);
}

TEST_F(LayerDecodingTest, FrameCacheAnswersAnEarlierFrameWithoutSeeking) {
  const fs::path file = MakeH264("gop50.mp4", 4, 50, true);
  ProgramVideoLayerPlan layer = Layer(file);
  media::FrameCache cache;
  cache.SetSurfaceDevice(surfaces_);
  cache.SetBudgetBytes(64ull << 20);
  auto state = NewState();
  LayerDecodeRequest request = Request();
  request.frameCache = &cache;
  request.cacheUse.lookup = true;
  ASSERT_TRUE(DecodeAt(*state, layer, 10 * kFrame25, request));
  ASSERT_TRUE(DecodeAt(*state, layer, 14 * kFrame25, request));
  const LayerDecodeTimings before = timings_;
  std::optional<VideoFrame> back = DecodeAt(*state, layer, 10 * kFrame25, request);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->timestamp, 10 * kFrame25);
  EXPECT_EQ(timings_.seeks, before.seeks);
  EXPECT_EQ(timings_.decodedFrames, before.decodedFrames);
  EXPECT_EQ(cache.GetStats().hits, 1u);
}

TEST_F(LayerDecodingTest, ScrubbingLeavesTheLastTwoFramesBeforeTheTargetInTheCache) {
  const fs::path file = MakeH264("gop50.mp4", 2, 50, false);
  ProgramVideoLayerPlan layer = Layer(file);
  media::FrameCache cache;
  cache.SetSurfaceDevice(surfaces_);
  cache.SetBudgetBytes(64ull << 20);
  auto state = NewState();
  LayerDecodeRequest request = Request();
  request.frameCache = &cache;
  request.cacheUse.lookup = true;
  request.cacheUse.intermediates = true;
  ASSERT_TRUE(DecodeAt(*state, layer, 10 * kFrame25, request));
  EXPECT_EQ(cache.GetStats().entries, 3u);

  // A fresh decoder of the same source finds frames 8 and 9 once it knows
  // the picture size, without decoding them again.
  const uint32_t decoded = timings_.decodedFrames;
  for (int index : {9, 8}) {
    std::optional<VideoFrame> frame = DecodeAt(*state, layer, index * kFrame25, request);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->timestamp, index * kFrame25);
  }
  EXPECT_EQ(timings_.decodedFrames, decoded);

  // A store the cache refuses ends storing for the rest of the decode.
  media::FrameCache tiny;
  tiny.SetBudgetBytes(16);
  auto other = NewState();
  request.frameCache = &tiny;
  ASSERT_TRUE(DecodeAt(*other, layer, 20 * kFrame25, request));
  EXPECT_EQ(tiny.GetStats().budgetRefusals, 1u);
}

TEST_F(LayerDecodingTest, SvgStillIsRasterisedOncePerSize) {
  const fs::path file = scratch_.path() / "shape.svg";
  std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                         "<rect width='40' height='20' fill='#08f'/></svg>";
  ProgramVideoLayerPlan layer = Layer(file);
  ASSERT_TRUE(layer.media.stillImage);
  auto state = NewState();
  const LayerDecodeRequest request = Request();
  const int64_t rasters = media::SvgFileRasterCountForTesting();
  std::optional<VideoFrame> first = DecodeAt(*state, layer, 0, request);
  ASSERT_TRUE(first) << state->converter.LastError();
  EXPECT_EQ(first->displayWidth, 40);
  EXPECT_EQ(first->displayHeight, 20);
  std::optional<VideoFrame> later = DecodeAt(*state, layer, 7 * kSecond, request);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->nativeSurface, first->nativeSurface);
  EXPECT_EQ(media::SvgFileRasterCountForTesting() - rasters, 1);
  EXPECT_EQ(timings_.decoderOpens, 0u);
}

TEST_F(LayerDecodingTest, CutsOfOneFileShareTheDecoder) {
  const fs::path file = MakeH264("gop50.mp4", 4, 50, true);
  ProgramVideoLayerPlan first = Layer(file, 1);
  ProgramVideoLayerPlan second = Layer(file, 2);
  LayerDecoderMap map;
  map[1] = NewState();
  const LayerDecodeRequest request = Request();
  ASSERT_TRUE(DecodeAt(*map[1], first, 20 * kFrame25, request));
  ASSERT_EQ(timings_.decoderOpens, 1u);

  // While the first clip is still in the plan, the second gets its own.
  second.sourceTime = 21 * kFrame25;
  std::unique_ptr<LayerDecoderState> own = AcquireLayerDecoder(map, second, {1, 2}, nullptr, device_, surfaces_,
                                                              &timings_);
  ASSERT_TRUE(own);
  EXPECT_FALSE(own->decoder.IsOpen());
  EXPECT_EQ(map.count(1), 1u);

  // Cut back to back: the second clip takes over the first one's decoder and
  // decodes on without opening or seeking.
  std::unique_ptr<LayerDecoderState> taken = AcquireLayerDecoder(map, second, {2}, nullptr, device_, surfaces_,
                                                                &timings_);
  ASSERT_TRUE(taken);
  EXPECT_EQ(map.count(1), 0u);
  EXPECT_EQ(timings_.decoderReuses, 1u);
  std::optional<VideoFrame> frame = DecodeLayer(*taken, second, request);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->timestamp, 21 * kFrame25);
  EXPECT_EQ(timings_.decoderOpens, 1u);
  EXPECT_EQ(timings_.seeks, 1u);

  // Parked in the pool and acquired again, it is still positioned.
  media::DecoderPool pool;
  pool.SetBudgetBytes(1ull << 30);
  ParkLayerDecoder(*taken, pool, device_.get());
  EXPECT_FALSE(taken->decoder.IsOpen());
  ASSERT_EQ(pool.GetStats().parked, 1u);
  second.sourceTime = 22 * kFrame25;
  LayerDecoderMap empty;
  std::unique_ptr<LayerDecoderState> unparked = AcquireLayerDecoder(empty, second, {}, &pool, device_, surfaces_,
                                                                   &timings_);
  ASSERT_TRUE(unparked && unparked->decoder.IsOpen());
  ASSERT_EQ(DecodeLayer(*unparked, second, request)->timestamp, 22 * kFrame25);
  EXPECT_EQ(timings_.decoderOpens, 1u);
  EXPECT_EQ(timings_.seeks, 1u);
}

TEST_F(LayerDecodingTest, FailedOptimizedMediaFallsBackToTheOriginalForGood) {
  const fs::path file = Make("intra.mkv", 1, {"-c:v", "ffv1"});
  const fs::path broken = scratch_.path() / "optimized.mov";
  std::ofstream(broken) << "not a movie";
  ProgramVideoLayerPlan layer = Layer(file);
  layer.media.optimizedPath = broken;
  layer.media.optimizedState = project::OptimizedMediaState::Ready;
  auto state = NewState();
  const LayerDecodeRequest request = Request();
  std::optional<VideoFrame> frame = DecodeAt(*state, layer, 5 * kFrame25, request);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->timestamp, 5 * kFrame25);
  EXPECT_TRUE(state->originalFallback);
  EXPECT_EQ(state->path, file);
  const uint32_t opens = timings_.decoderOpens;
  ASSERT_TRUE(DecodeAt(*state, layer, 6 * kFrame25, request));
  EXPECT_EQ(timings_.decoderOpens, opens);
}

TEST_F(LayerDecodingTest, CancelledDecodeAnswersNothingAndLeavesTheStateUsable) {
  const fs::path file = MakeH264("gop50.mp4", 2, 50, true);
  ProgramVideoLayerPlan layer = Layer(file);
  auto state = NewState();
  LayerDecodeRequest request = Request();
  int checks = 0;
  request.cancel = [&] { return ++checks > 4; };
  EXPECT_FALSE(DecodeAt(*state, layer, 30 * kFrame25, request));
  request.cancel = nullptr;
  std::optional<VideoFrame> frame = DecodeAt(*state, layer, 30 * kFrame25, request);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->timestamp, 30 * kFrame25);
}

TEST_F(LayerDecodingTest, WithoutASurfaceDeviceTheConversionFailureIsReported) {
  const fs::path file = Make("intra.mkv", 1, {"-c:v", "ffv1"});
  ProgramVideoLayerPlan layer = Layer(file);
  LayerDecoderState state;
  state.converter.Configure(device_);
  EXPECT_FALSE(DecodeAt(state, layer, 0, Request()));
  EXPECT_EQ(state.converter.LastError(), "The shared Metal device is unavailable.");
  EXPECT_FALSE(state.held);
}

TEST(LayerDecodingTimes, NominalFrameDurationAndTolerance) {
  project::MediaItem media;
  EXPECT_EQ(NominalFrameDuration(media), 8'467'200'000LL);
  media.frameRate = {25, 1};
  EXPECT_EQ(NominalFrameDuration(media), kFrame25);
  media.interpretation.frameRate = {30000, 1001};
  EXPECT_EQ(NominalFrameDuration(media), zo::detail::MulDivRound(1, 1001 * kSecond, 30000));
  EXPECT_EQ(LayerReuseTolerance(media), kSecond / 2);
  media.interpretation.frameRate = {1, 1};
  EXPECT_EQ(LayerReuseTolerance(media), 8 * kSecond);
}

}  // namespace
}  // namespace rmt::engine
