#include "reelmint/media/frame_cache.h"

#include <gtest/gtest.h>

#include <thread>

#include "reelmint/media/gpu_video_converter.h"
#include "reelmint/media/video_surface_device.h"

namespace rmt::media {
namespace {

class RecordingSurfaces final : public VideoSurfaceDevice {
 public:
  int uploads = 0;
  int copies = 0;
  bool failUploads = false;
  std::vector<bool> mipmaps;

  std::optional<VideoSurfaceTexture> UploadBgra8(const VideoFrame& frame, bool mipmapped,
                                                 std::string* error) override {
    ++uploads;
    mipmaps.push_back(mipmapped);
    if (failUploads) {
      *error = "Metal could not begin the software-frame upload.";
      return std::nullopt;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(frame.pixels->begin(), frame.pixels->begin() + 4);
    return VideoSurfaceTexture{bytes.get(), bytes};
  }
  std::optional<VideoSurfaceTexture> CopyBgra8(const VideoFrame& frame) override {
    ++copies;
    auto bytes = std::make_shared<std::vector<uint8_t>>(*static_cast<std::vector<uint8_t>*>(frame.nativeSurface));
    return VideoSurfaceTexture{bytes.get(), bytes};
  }
};

VideoFrame CpuFrame(int64_t timestamp, int64_t duration, int width = 4, int height = 2) {
  VideoFrame frame;
  frame.timestamp = timestamp;
  frame.duration = duration;
  frame.width = width;
  frame.height = height;
  frame.rowBytes = width * 4;
  frame.pixels = std::make_shared<std::vector<uint8_t>>(static_cast<std::size_t>(width * height * 4), 7);
  return frame;
}

const zo::ui::GraphicsDevice* Device() {
  static int tag = 0;
  return reinterpret_cast<const zo::ui::GraphicsDevice*>(&tag);
}

TEST(FrameCacheKey, DependsOnEveryPartAndNeedsASize) {
  DecoderSourceIdentity id;
  id.identity = 5;
  const auto key = [&](const char* path, DecoderSourceIdentity i, int w, int h, VideoSurfaceFormat f, uint64_t g) {
    return FrameCache::MakeSourceKey(path, i, w, h, f, g);
  };
  const uint64_t base = key("/a.mov", id, 64, 32, VideoSurfaceFormat::Bgra8, 0);
  EXPECT_GE(base, 2u);
  EXPECT_EQ(base, key("/a.mov", id, 64, 32, VideoSurfaceFormat::Bgra8, 0));
  EXPECT_EQ(key("/a.mov", id, 0, 32, VideoSurfaceFormat::Bgra8, 0), 0u);
  EXPECT_EQ(key("/a.mov", id, 64, -1, VideoSurfaceFormat::Bgra8, 0), 0u);
  DecoderSourceIdentity software = id;
  software.softwareDecodeOnly = 1;
  for (uint64_t other : {key("/b.mov", id, 64, 32, VideoSurfaceFormat::Bgra8, 0),
                         key("/a.mov", software, 64, 32, VideoSurfaceFormat::Bgra8, 0),
                         key("/a.mov", id, 32, 64, VideoSurfaceFormat::Bgra8, 0),
                         key("/a.mov", id, 64, 32, VideoSurfaceFormat::Rgba16, 0),
                         key("/a.mov", id, 64, 32, VideoSurfaceFormat::Bgra8, 9)}) {
    EXPECT_NE(other, base);
  }
}

TEST(FrameCache, FindsPicturesOverTheirRangeAndCountsOffers) {
  FrameCache cache;
  EXPECT_FALSE(cache.Put(42, CpuFrame(0, 10), nullptr)) << "budget 0";
  cache.SetBudgetBytes(1 << 20);
  EXPECT_FALSE(cache.Put(0, CpuFrame(0, 10), nullptr)) << "key 0";
  ASSERT_TRUE(cache.Put(42, CpuFrame(100, 10), nullptr));
  ASSERT_TRUE(cache.Put(42, CpuFrame(200, 0), nullptr));
  EXPECT_TRUE(cache.Put(42, CpuFrame(100, 10), nullptr));
  struct Case {
    int64_t time;
    bool hit;
  };
  for (const Case c : {Case{99, false}, Case{100, true}, Case{109, true}, Case{110, false}, Case{200, true},
                       Case{201, false}}) {
    EXPECT_EQ(cache.Get(42, c.time).has_value(), c.hit) << c.time;
  }
  EXPECT_FALSE(cache.Get(0, 100));
  EXPECT_FALSE(cache.Get(43, 100));
  const FrameCache::Stats stats = cache.GetStats();
  EXPECT_EQ(stats.inserts, 2u);
  EXPECT_EQ(stats.duplicateOffers, 1u);
  EXPECT_EQ(stats.cpuInserts, 2u);
  EXPECT_EQ(stats.entries, 2u);
  EXPECT_EQ(stats.hits, 3u);
  EXPECT_EQ(stats.misses, 4u) << "key 0 is not counted";
}

TEST(FrameCache, EvictsLeastRecentlyUsedAndRefusesWhatNeverFits) {
  FrameCache cache;
  cache.SetBudgetBytes(3 * 32);  // three 4 × 2 pictures
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.Put(7, CpuFrame(i * 10, 10), nullptr));
  ASSERT_TRUE(cache.Get(7, 0));  // the first becomes the most recent
  ASSERT_TRUE(cache.Put(7, CpuFrame(30, 10), nullptr));
  EXPECT_TRUE(cache.Get(7, 0));
  EXPECT_FALSE(cache.Get(7, 10)) << "least recently used";
  EXPECT_TRUE(cache.Get(7, 20));
  EXPECT_TRUE(cache.Get(7, 30));
  EXPECT_FALSE(cache.Put(7, CpuFrame(40, 10, 64, 64), nullptr));
  EXPECT_EQ(cache.GetStats().budgetRefusals, 1u);
  cache.SetBudgetBytes(32);
  EXPECT_EQ(cache.GetStats().entries, 1u);
  EXPECT_EQ(cache.GetStats().residentBytes, 32u);
}

TEST(FrameCache, StoresGpuPicturesAsItsOwnCopies) {
  auto surfaces = std::make_shared<RecordingSurfaces>();
  GpuVideoConverter converter;
  int deviceTag = 0;
  converter.Configure(std::shared_ptr<zo::ui::GraphicsDevice>(std::shared_ptr<int>(), reinterpret_cast<zo::ui::GraphicsDevice*>(&deviceTag)), surfaces);
  std::optional<VideoFrame> gpu = converter.Convert(CpuFrame(0, 10), true);
  ASSERT_TRUE(gpu);

  FrameCache cache;
  cache.SetBudgetBytes(1 << 20);
  EXPECT_FALSE(cache.Put(5, *gpu, Device())) << "no surface device to copy with";
  cache.SetSurfaceDevice(surfaces);
  EXPECT_FALSE(cache.Put(5, *gpu, nullptr)) << "no graphics device given";
  ASSERT_TRUE(cache.Put(5, *gpu, Device()));
  std::optional<VideoFrame> hit = cache.Get(5, 3);
  ASSERT_TRUE(hit);
  EXPECT_NE(hit->nativeSurface, gpu->nativeSurface) << "the cache keeps its own texture";
  EXPECT_EQ(surfaces->copies, 1);

  VideoFrame yuv = *gpu;
  yuv.timestamp = 50;
  yuv.surfaceFormat = VideoSurfaceFormat::NativeYuv;
  EXPECT_FALSE(cache.Put(5, yuv, Device()));
  const FrameCache::Stats stats = cache.GetStats();
  EXPECT_EQ(stats.uncopyable, 3u);
  EXPECT_EQ(stats.gpuInserts, 1u);
}

TEST(GpuVideoConverter, UploadsCpuPicturesAndPassesTexturesThrough) {
  auto surfaces = std::make_shared<RecordingSurfaces>();
  GpuVideoConverter converter;
  EXPECT_FALSE(converter.Convert(CpuFrame(0, 10), true));
  EXPECT_EQ(converter.LastError(), "The shared Metal device is unavailable.");

  int deviceTag = 0;
  converter.Configure(std::shared_ptr<zo::ui::GraphicsDevice>(std::shared_ptr<int>(), reinterpret_cast<zo::ui::GraphicsDevice*>(&deviceTag)), surfaces);
  std::optional<VideoFrame> out = converter.Convert(CpuFrame(5, 10, 3840, 2160), false, {960, 540});
  ASSERT_TRUE(out) << converter.LastError();
  EXPECT_TRUE(converter.LastError().empty());
  EXPECT_EQ(out->storage, 1);
  EXPECT_EQ(out->timestamp, 5);
  EXPECT_FALSE(out->pixels);
  EXPECT_EQ(out->rowBytes, 0);
  ASSERT_TRUE(converter.Convert(CpuFrame(5, 10, 3840, 2160), false, {1920, 1080}));
  EXPECT_EQ(surfaces->mipmaps, (std::vector<bool>{true, false}));

  std::optional<VideoFrame> again = converter.Convert(*out, true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->nativeSurface, out->nativeSurface);
  EXPECT_EQ(surfaces->uploads, 2) << "a texture passes through without an upload";

  VideoFrame narrow = CpuFrame(0, 10);
  narrow.rowBytes = 8;
  EXPECT_FALSE(converter.Convert(narrow, true));
  EXPECT_EQ(converter.LastError(), "The decoded frame is not a CPU BGRA surface.");
  surfaces->failUploads = true;
  EXPECT_FALSE(converter.Convert(CpuFrame(0, 10), true));
  EXPECT_EQ(converter.LastError(), "Metal could not begin the software-frame upload.");
}

TEST(FrameCache, StaysConsistentUnderConcurrentUse) {
  FrameCache cache;
  cache.SetBudgetBytes(40 * 32);  // forty 4 × 2 pictures
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache, t] {
      for (int i = 0; i < 300; ++i) {
        const FrameCache::SourceKey key = 2 + static_cast<uint64_t>((t + i) % 3);
        cache.Put(key, CpuFrame(i * 10, 10), nullptr);
        cache.Get(key, i * 10 + 5);
        if (i % 97 == 0) cache.SetBudgetBytes(i % 2 == 0 ? 40 * 32 : 20 * 32);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const FrameCache::Stats stats = cache.GetStats();
  EXPECT_LE(stats.residentBytes, stats.budgetBytes);
  EXPECT_EQ(stats.residentBytes, stats.entries * 32);
  EXPECT_EQ(stats.inserts, stats.entries + stats.evictions);
}

}  // namespace
}  // namespace rmt::media
