#include "zo/ui/gpu_frame_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <utility>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_layer.h"
#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/platform/soft_gpu_texels.h"
#include "zo/ui/display_list.h"

namespace zo::ui::render {
namespace {

using namespace zo::platform;

// The frame loop is tested with stand-in programs: an instance is a rectangle
// in device pixels and a BGRA colour that the "UI program" stores as is, and
// the "layer program" puts artwork over the target. Both record what they were
// bound to. The UI program can be held at a gate, which keeps frames in flight.
struct FakeInstance {
  int32_t x, y, w, h;
  uint32_t bgra;
};

struct DrawLog {
  std::mutex mutex;
  struct Draw {
    bool layer = false;
    SoftGpuPixelFormat format{};
    uint32_t baseInstance = 0;
    uint32_t instances = 0;
    uint64_t image = 0;  // unique id of fragment texture 1
    uint32_t premultiplied = 0;
    uint32_t mode = 0;
    float opacity = 0;
  };
  std::vector<Draw> draws;
  std::shared_ptr<SoftGpuSharedEvent> gate;  // when set, UI draws wait for value 1

  std::vector<Draw> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(draws, {});
  }
};

class FakeUiProgram final : public SoftGpuRenderProgram {
 public:
  explicit FakeUiProgram(DrawLog& log) : log_(log) {}
  bool Draw(const SoftGpuDrawCall& call, std::string*) const override {
    std::shared_ptr<SoftGpuSharedEvent> gate;
    {
      std::lock_guard lock(log_.mutex);
      gate = log_.gate;
    }
    if (gate) gate->WaitUntilSignaledValue(1);
    const SoftGpuBindings& b = *call.bindings;
    uint32_t base = 0;
    std::memcpy(&base, b.vertexBuffers[0].Data() + 16, 4);
    uint32_t premultiplied = 0;
    std::memcpy(&premultiplied, b.fragmentBuffers[1].Data(), 4);
    const auto* instances = reinterpret_cast<const FakeInstance*>(b.vertexBuffers[1].Data());
    for (uint32_t i = 0; i < call.instanceCount; ++i) {
      const FakeInstance& r = instances[base + i];
      uint8_t bytes[4];
      std::memcpy(bytes, &r.bgra, 4);
      const SoftGpuColor color = {bytes[2] / 255.0f, bytes[1] / 255.0f, bytes[0] / 255.0f, bytes[3] / 255.0f};
      for (int32_t y = std::max(r.y, 0); y < std::min<int32_t>(r.y + r.h, call.target->Height()); ++y) {
        for (int32_t x = std::max(r.x, 0); x < std::min<int32_t>(r.x + r.w, call.target->Width()); ++x) {
          SoftGpuStoreTexel(*call.target, x, y, color);
        }
      }
    }
    std::lock_guard lock(log_.mutex);
    log_.draws.push_back({false, call.target->PixelFormat(), base, call.instanceCount,
                          b.fragmentTextures[1] ? b.fragmentTextures[1]->UniqueId() : 0, premultiplied, 0, 0});
    return true;
  }

 private:
  DrawLog& log_;
};

class FakeLayerProgram final : public SoftGpuRenderProgram {
 public:
  explicit FakeLayerProgram(DrawLog& log) : log_(log) {}
  bool Draw(const SoftGpuDrawCall& call, std::string*) const override {
    const SoftGpuBindings& b = *call.bindings;
    float opacity = 0;
    uint32_t mode = 0;
    std::memcpy(&opacity, b.fragmentBuffers[0].Data(), 4);
    std::memcpy(&mode, b.fragmentBuffers[0].Data() + 4, 4);
    const SoftGpuTexture& artwork = *b.fragmentTextures[0];
    for (uint32_t y = call.scissor.y; y < call.scissor.y + call.scissor.height; ++y) {
      for (uint32_t x = call.scissor.x; x < call.scissor.x + call.scissor.width; ++x) {
        SoftGpuColor s = SoftGpuLoadTexel(artwork, x, y);
        SoftGpuColor d = SoftGpuLoadTexel(*call.target, x, y);
        SoftGpuColor out;
        for (int c = 0; c < 4; ++c) out[c] = s[c] * opacity + d[c] * (1 - s[3] * opacity);
        SoftGpuStoreTexel(*call.target, x, y, out);
      }
    }
    std::lock_guard lock(log_.mutex);
    log_.draws.push_back({true, call.target->PixelFormat(), 0, 0, b.fragmentTextures[1]->UniqueId(), 0, mode,
                          opacity});
    return true;
  }

 private:
  DrawLog& log_;
};

class FakeSource final : public SoftGpuShaderSource {
 public:
  explicit FakeSource(DrawLog& log) : log_(log) {}
  bool Compile(bool, std::string*) const override { return true; }
  bool HasFunction(std::string_view name) const override {
    return name == "uiVertex" || name == "uiFragment" || name == "layerVertex" || name == "layerFragment";
  }
  std::shared_ptr<const SoftGpuRenderProgram> LinkRenderProgram(const SoftGpuRenderPipelineDescriptor& d, bool,
                                                                 std::string*) const override {
    if (d.vertexFunction == "layerVertex") return std::make_shared<FakeLayerProgram>(log_);
    return std::make_shared<FakeUiProgram>(log_);
  }

 private:
  DrawLog& log_;
};

class FakeContent final : public GpuFrameContent {
 public:
  std::vector<FakeInstance> instances;
  std::vector<GpuFrameBatch> batches;
  uint64_t stillBatch = 0;
  std::vector<bool> builds;  // afterStillOnly of every build
  uint64_t generation = 1;
  uint32_t dirtyBegin = 0, dirtyEnd = 0;
  std::vector<uint8_t> atlas = std::vector<uint8_t>(2048 * 2048, 0);
  int marked = 0;

  // One batch per rectangle, in layer `layer`.
  void Add(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t bgra, uint32_t layer = 0, int32_t image = -1) {
    batches.push_back({static_cast<uint32_t>(instances.size()), 1, image, layer});
    instances.push_back({x, y, w, h, bgra});
  }

  void BeginAtlasFrame() override {}
  void Build(const DisplayList&, float, bool afterStillOnly) override { builds.push_back(afterStillOnly); }
  std::span<const GpuFrameBatch> Batches() const override { return batches; }
  std::span<const uint8_t> InstanceBytes() const override {
    return {reinterpret_cast<const uint8_t*>(instances.data()), instances.size() * sizeof(FakeInstance)};
  }
  std::span<const uint8_t> TransformBytes() const override { return {}; }
  std::span<const uint8_t> ColorMatrixBytes() const override { return {}; }
  uint32_t SkippedCount() const override { return 0; }
  uint64_t StillBatchIndex() const override { return stillBatch; }
  uint64_t AtlasGeneration() const override { return generation; }
  uint32_t AtlasDirtyRowBegin() const override { return dirtyBegin; }
  uint32_t AtlasDirtyRowEnd() const override { return dirtyEnd; }
  const uint8_t* AtlasPixels() const override { return atlas.data(); }
  void MarkAtlasUploaded() override { ++marked; }
  void ClearAtlas() override { ++generation; }
};

class FakeImages final : public GpuFrameImages {
 public:
  std::shared_ptr<SoftGpuTexture> texture;
  std::vector<std::shared_ptr<SoftGpuTexture>> reads;
  uint64_t retiredAt = 0;
  void RetireDue(uint64_t frames) override { retiredAt = frames; }
  std::shared_ptr<SoftGpuTexture> SlotTexture(int32_t slot, bool* premultiplied) const override {
    *premultiplied = true;
    return slot == 0 ? texture : nullptr;
  }
  std::vector<std::shared_ptr<SoftGpuTexture>> TakeReadList() override { return std::exchange(reads, {}); }
};

constexpr uint32_t kRed = 0xffff0000u;  // B G R A bytes 0, 0, 255, 255

struct GpuFrameLoopTest : ::testing::Test {
  DrawLog log;
  std::shared_ptr<SoftGpuDevice> device = SoftGpuDevice::Create();
  FakeContent content;
  FakeImages images;
  uint64_t now = 1'000'000'000;
  std::unique_ptr<GpuFrameLoop> loop;

  GpuFrameLoopTest() {
    std::string error;
    auto library = device->NewLibrary(std::make_shared<FakeSource>(log), false, &error);
    GpuFrameResources r;
    r.device = device;
    r.queue = device->NewCommandQueue();
    r.uiPipeline = Pipeline(library, "uiVertex", SoftGpuPixelFormat::kBgra8Unorm);
    r.uiHalfPipeline = Pipeline(library, "uiVertex", SoftGpuPixelFormat::kRgba16Float);
    r.layerPipeline = Pipeline(library, "layerVertex", SoftGpuPixelFormat::kBgra8Unorm);
    r.sampler = device->NewSamplerState({});
    SoftGpuTextureDescriptor one;
    r.transparent = device->NewTexture(one);
    r.identityColorMatrix = device->NewBuffer(80);
    transparentId = r.transparent->UniqueId();
    loop = std::make_unique<GpuFrameLoop>(r, content, &images, [this] { return now; });
  }
  ~GpuFrameLoopTest() override {
    OpenGate();
    if (loop && loop->LastCommandBuffer()) loop->LastCommandBuffer()->WaitUntilCompleted();
  }
  std::shared_ptr<SoftGpuRenderPipelineState> Pipeline(const std::shared_ptr<SoftGpuLibrary>& library,
                                                       const char* vertex, SoftGpuPixelFormat format) {
    SoftGpuRenderPipelineDescriptor d;
    d.library = library;
    d.vertexFunction = vertex;
    d.fragmentFunction = vertex == std::string("uiVertex") ? "uiFragment" : "layerFragment";
    d.colorPixelFormat = format;
    std::string error;
    return device->NewRenderPipelineState(d, &error);
  }
  std::shared_ptr<SoftGpuTexture> Offscreen(uint32_t w, uint32_t h) {
    SoftGpuTextureDescriptor d;
    d.width = w;
    d.height = h;
    d.usage = kSoftGpuUsageShaderRead | kSoftGpuUsageRenderTarget;
    auto target = device->NewTexture(d);
    loop->SetTarget({}, target, 0);
    return target;
  }
  void CloseGate() {
    std::lock_guard lock(log.mutex);
    log.gate = device->NewSharedEvent();
  }
  void OpenGate() {
    std::shared_ptr<SoftGpuSharedEvent> gate;
    {
      std::lock_guard lock(log.mutex);
      gate = std::move(log.gate);
    }
    if (gate) gate->SetSignaledValue(1);
  }
  bool Frame(const Color& clear = {0, 0, 0, 1}, float scale = 1) {
    DisplayList* list = loop->BeginFrame();
    if (list == nullptr) return false;
    return loop->EndFrame(list, clear, scale);
  }
  static std::vector<uint8_t> Pixel(const SoftGpuTexture& t, uint32_t x, uint32_t y) {
    uint8_t p[4];
    t.GetBytes(p, 4, {x, y, 1, 1});
    return {p, p + 4};
  }
  uint64_t transparentId = 0;
};

TEST(GpuFrameCostTest, SummaryAndRing) {
  const CostSummary s = Summarize({4, 1, 3, 2});
  EXPECT_EQ(s.median, 3);
  EXPECT_EQ(s.p99, 4);
  EXPECT_EQ(s.maximum, 4);
  EXPECT_EQ(s.samples, 4u);
  EXPECT_EQ(Summarize({}).samples, 0u);
  CostRing ring;
  for (int i = 0; i < 4097; ++i) ring.Add(i == 4096 ? 0.5 : 1.0);
  EXPECT_EQ(ring.Summary().samples, 4096u);
  EXPECT_EQ(Summarize({}).median, 0);
  ring.Reset();
  ring.Add(2);
  EXPECT_EQ(ring.Summary().maximum, 2);
}

TEST_F(GpuFrameLoopTest, AFrameWithoutLayersIsOneClearingPassInTheClearColour) {
  auto target = Offscreen(8, 4);
  content.Add(0, 0, 2, 2, kRed);
  ASSERT_TRUE(Frame({0.0f, 1.0f, 0.0f, 0.25f}));
  loop->LastCommandBuffer()->WaitUntilCompleted();
  EXPECT_EQ(loop->LastFramePasses(), 1u);
  EXPECT_EQ(Pixel(*target, 5, 3), (std::vector<uint8_t>{0, 255, 0, 255}));  // alpha 1, not 0.25
  EXPECT_EQ(Pixel(*target, 1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
  const auto draws = log.Take();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].image, transparentId);
  EXPECT_EQ(loop->FramesCommitted(), 1u);
  EXPECT_EQ(loop->ReadCompleteValue(), 1u);
  EXPECT_EQ(loop->PresentedFrames(), 0u);  // offscreen frames are not presented
  EXPECT_EQ(loop->SubmitCost().samples, 1u);
}

TEST_F(GpuFrameLoopTest, ThreeFramesInFlightHoldBackTheFourthUntilOneCompletes) {
  Offscreen(4, 4);
  content.Add(0, 0, 1, 1, kRed);
  CloseGate();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame());
  EXPECT_EQ(loop->BeginFrame(), nullptr);
  EXPECT_EQ(loop->DisplayNotReadyFrames(), 1u);
  EXPECT_EQ(loop->ReadCompleteValue(), 0u);
  OpenGate();
  loop->LastCommandBuffer()->WaitUntilCompleted();
  EXPECT_EQ(loop->ReadCompleteValue(), 3u);
  EXPECT_TRUE(Frame());
}

TEST_F(GpuFrameLoopTest, PresentsArePacedAndAMissingDrawableKeepsTheToken) {
  auto layer = SoftGpuLayer::Create();
  layer->SetDevice(device);
  layer->SetDrawableSize({4, 4});
  loop->SetTarget(layer, nullptr, 12'500'000);  // 60 Hz
  content.Add(0, 0, 1, 1, kRed);
  ASSERT_TRUE(Frame());
  loop->LastCommandBuffer()->WaitUntilCompleted();
  EXPECT_EQ(layer->PresentedCount(), 1u);
  EXPECT_EQ(loop->PresentedFrames(), 1u);
  now += 10'000'000;
  EXPECT_EQ(loop->BeginFrame(), nullptr);
  EXPECT_EQ(loop->DisplayNotReadyFrames(), 1u);
  now += 2'500'000;
  // Every drawable is out: the frame is refused and keeps its token.
  auto a = layer->NextDrawable(), b = layer->NextDrawable(), c = layer->NextDrawable();
  DisplayList* list = loop->BeginFrame();
  ASSERT_NE(list, nullptr);
  loop->RequestCapture();
  EXPECT_FALSE(loop->EndFrame(list, {0, 0, 0, 1}, 1));
  EXPECT_EQ(loop->SubmitRefusedFrames(), 1u);
  EXPECT_TRUE(loop->HoldsFrameToken());
  a.reset();
  // The next frame uses the held token, presents, and serves the capture that
  // the refused frame could not.
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(loop->HoldsFrameToken());
  std::vector<uint8_t> pixels;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(loop->TakeCapture(pixels, w, h));
  EXPECT_EQ(w, 4u);
  EXPECT_EQ(pixels.size(), 64u);
  EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_FALSE(loop->TakeCapture(pixels, w, h));
}

TEST_F(GpuFrameLoopTest, LayersCompositeWithABackdropCopyOnlyWhenTheyBlend) {
  auto target = Offscreen(8, 8);
  content.Add(0, 0, 8, 8, kRed);
  content.Add(2, 2, 2, 2, 0xff00ff00u, /*layer=*/1);
  content.Add(4, 4, 2, 2, 0xff00ff00u, /*layer=*/2);
  DisplayList* list = loop->BeginFrame();
  ASSERT_NE(list, nullptr);
  list->layers.push_back({2, 2, 2, 2, /*blendMode=*/0, 0.5f, 0, 0});
  list->layers.push_back({4, 4, 2, 2, /*blendMode=*/1, 1.0f, 0, 0});
  ASSERT_TRUE(loop->EndFrame(list, {0, 0, 0, 1}, 1));
  loop->LastCommandBuffer()->WaitUntilCompleted();
  const auto draws = log.Take();
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[1].format, SoftGpuPixelFormat::kRgba16Float);  // artwork of layer 1
  EXPECT_TRUE(draws[2].layer);
  EXPECT_EQ(draws[2].mode, 0u);
  EXPECT_EQ(draws[2].image, transparentId);  // no backdrop copy
  EXPECT_EQ(draws[2].opacity, 0.5f);
  EXPECT_TRUE(draws[4].layer);
  EXPECT_EQ(draws[4].mode, 1u);
  EXPECT_NE(draws[4].image, transparentId);
  EXPECT_EQ(Pixel(*target, 3, 3), (std::vector<uint8_t>{0, 128, 128, 255}));  // half green over red
  EXPECT_EQ(Pixel(*target, 5, 5), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(loop->LastFramePasses(), 5u);  // base, artwork, composite, artwork, composite
}

TEST_F(GpuFrameLoopTest, StillsAreCapturedRestoredAndFallBackWhenReleased) {
  auto target = Offscreen(4, 4);
  content.Add(0, 0, 4, 4, kRed);
  content.Add(0, 0, 1, 1, 0xff00ff00u);
  content.stillBatch = 1;
  loop->CaptureStill();
  DisplayList* list = loop->BeginFrame();
  list->stillMark = 1;
  ASSERT_TRUE(loop->EndFrame(list, {0, 0, 0, 1}, 1));
  EXPECT_EQ(loop->StillCaptures(), 1u);
  log.Take();

  loop->RestoreStill();
  content.batches.erase(content.batches.begin());  // the build from the mark on
  list = loop->BeginFrame();
  list->stillMark = 1;
  ASSERT_TRUE(loop->EndFrame(list, {0, 0, 0, 1}, 1));
  loop->LastCommandBuffer()->WaitUntilCompleted();
  EXPECT_EQ(loop->StillRestores(), 1u);
  EXPECT_TRUE(content.builds.back());
  EXPECT_EQ(Pixel(*target, 3, 3), (std::vector<uint8_t>{0, 0, 255, 255}));  // from the still

  loop->ReleaseStill();
  loop->RestoreStill();
  list = loop->BeginFrame();
  list->stillMark = 1;
  ASSERT_TRUE(loop->EndFrame(list, {0, 0, 0, 1}, 1));
  EXPECT_EQ(loop->StillRestores(), 1u);
  EXPECT_FALSE(content.builds.back());  // the whole list
}

TEST_F(GpuFrameLoopTest, AtlasUploadsWholeThenIncrementallyAndImagesBindTheirSlots) {
  Offscreen(4, 4);
  SoftGpuTextureDescriptor atlas;
  atlas.pixelFormat = SoftGpuPixelFormat::kR8Unorm;
  atlas.width = atlas.height = 2048;
  loop->SetAtlasTexture(device->NewTexture(atlas));
  SoftGpuTextureDescriptor d;
  images.texture = device->NewTexture(d);
  content.Add(0, 0, 1, 1, kRed, 0, /*image=*/0);
  content.Add(1, 0, 1, 1, kRed, 0, /*image=*/7);  // unknown slot: the transparent texture
  content.atlas[5 * 2048] = 200;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(loop->AtlasUploads(), 1u);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(loop->AtlasUploads(), 1u);  // same generation
  ++content.generation;
  content.dirtyBegin = 5;
  content.dirtyEnd = 6;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(loop->AtlasUploads(), 2u);
  loop->InvalidateGlyphCache();
  content.dirtyBegin = content.dirtyEnd = 0;
  loop->LastCommandBuffer()->WaitUntilCompleted();  // a fourth frame needs a token back
  ASSERT_TRUE(Frame());  // everything again, although no row is dirty
  EXPECT_EQ(loop->AtlasUploads(), 3u);
  loop->LastCommandBuffer()->WaitUntilCompleted();
  const auto draws = log.Take();
  ASSERT_GE(draws.size(), 2u);
  EXPECT_EQ(draws[0].image, images.texture->UniqueId());
  EXPECT_EQ(draws[0].premultiplied, 1u);
  EXPECT_EQ(draws[1].image, transparentId);
  EXPECT_EQ(draws[1].premultiplied, 0u);
  EXPECT_EQ(images.retiredAt, 3u);
}

}  // namespace
}  // namespace zo::ui::render
