// The render path's frame loop: the batcher and atlas as the loop's content,
// and the loop kept in step with the path's target.

#include <vector>

#include "zo/core/color.h"
#include "zo/ui/gpu_frame_loop.h"
#include "zo/ui/gpu_render_path.h"
#include "zo/ui/gpu_render_path_impl.h"

namespace zo::ui::render {
namespace {

class BatcherContent final : public GpuFrameContent {
 public:
  BatcherContent(PrimitiveBatcher& batcher, GlyphAtlas& atlas) : batcher_(batcher), atlas_(atlas) {}

  void BeginAtlasFrame() override { atlas_.BeginFrame(); }
  void Build(const DisplayList& list, float scale, bool afterStillOnly) override {
    batcher_.Build(list, &atlas_, scale, false, afterStillOnly);
    batches_.clear();
    for (const Batch& b : batcher_.Batches()) batches_.push_back({b.first, b.count, b.image, b.layer});
  }
  std::span<const GpuFrameBatch> Batches() const override { return batches_; }
  std::span<const uint8_t> InstanceBytes() const override { return Bytes(batcher_.Primitives()); }
  std::span<const uint8_t> TransformBytes() const override { return Bytes(batcher_.Transforms()); }
  std::span<const uint8_t> ColorMatrixBytes() const override { return Bytes(batcher_.ColorMatrices()); }
  uint32_t SkippedCount() const override { return batcher_.SkippedCount(); }
  uint64_t StillBatchIndex() const override { return batcher_.StillBatchIndex(); }
  uint64_t AtlasGeneration() const override { return atlas_.Generation(); }
  uint32_t AtlasDirtyRowBegin() const override { return atlas_.DirtyRowBegin(); }
  uint32_t AtlasDirtyRowEnd() const override { return atlas_.DirtyRowEnd(); }
  const uint8_t* AtlasPixels() const override { return atlas_.Pixels(); }
  void MarkAtlasUploaded() override { atlas_.MarkUploaded(); }
  void ClearAtlas() override { atlas_.Clear(); }

 private:
  template <class T>
  static std::span<const uint8_t> Bytes(const std::vector<T>& items) {
    return {reinterpret_cast<const uint8_t*>(items.data()), items.size() * sizeof(T)};
  }

  PrimitiveBatcher& batcher_;
  GlyphAtlas& atlas_;
  std::vector<GpuFrameBatch> batches_;
};

// The loop for the path's current shared state, made on first need and again
// when the path was set up anew; null without shared state.
GpuFrameLoop* LoopOf(GpuRenderPath::Impl& impl) {
  if (!impl.shared) return nullptr;
  if (!impl.frameLoop || impl.frameLoopShared != impl.shared) {
    const SharedSoftGpu& s = *impl.shared;
    GpuFrameResources resources;
    resources.device = s.device;
    resources.queue = s.queue;
    resources.uiPipeline = s.uiPipeline;
    resources.uiHalfPipeline = s.uiPipelineHalf;
    resources.layerPipeline = s.layerPipeline;
    resources.sampler = s.sampler;
    resources.transparent = s.emptyTexture;
    resources.identityColorMatrix = s.identityColorMatrix;
    impl.frameLoop.reset();
    if (!impl.frameContent) impl.frameContent = std::make_unique<BatcherContent>(impl.batcher, impl.atlas);
    impl.imageSlots = std::make_unique<GpuImageSlots>(
        s.device, [&impl] { return impl.frameLoop ? impl.frameLoop->FramesCommitted() : 0; });
    impl.frameLoop = std::make_unique<GpuFrameLoop>(std::move(resources), *impl.frameContent, impl.imageSlots.get());
    impl.frameLoopShared = impl.shared;
  }
  impl.frameLoop->SetTarget(impl.layer, impl.offscreenTarget, impl.minimumPresentInterval);
  impl.frameLoop->SetAtlasTexture(impl.atlasTexture);
  return impl.frameLoop.get();
}

}  // namespace

DisplayList* GpuRenderPath::BeginFrame() {
  GpuFrameLoop* loop = LoopOf(*impl_);
  return loop != nullptr ? loop->BeginFrame() : nullptr;
}

bool GpuRenderPath::EndFrame(DisplayList* list, const Color& clear, float scale) {
  GpuFrameLoop* loop = LoopOf(*impl_);
  return loop != nullptr && loop->EndFrame(list, clear, scale);
}

void GpuRenderPath::SetBackdropTexture(void* texture) {
  if (GpuFrameLoop* loop = LoopOf(*impl_)) loop->SetBackdropTexture(texture);
}

void GpuRenderPath::CaptureStill() {
  if (GpuFrameLoop* loop = LoopOf(*impl_)) loop->CaptureStill();
}

void GpuRenderPath::RestoreStill() {
  if (GpuFrameLoop* loop = LoopOf(*impl_)) loop->RestoreStill();
}

void GpuRenderPath::ReleaseStill() {
  if (GpuFrameLoop* loop = LoopOf(*impl_)) loop->ReleaseStill();
}

void GpuRenderPath::RequestCapture() {
  if (GpuFrameLoop* loop = LoopOf(*impl_)) loop->RequestCapture();
}

bool GpuRenderPath::TakeCapture(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height) {
  GpuFrameLoop* loop = LoopOf(*impl_);
  return loop != nullptr && loop->TakeCapture(pixels, width, height);
}

void GpuRenderPath::InvalidateGlyphCache() {
  if (GpuFrameLoop* loop = LoopOf(*impl_)) {
    loop->InvalidateGlyphCache();
  } else {
    impl_->atlas.Clear();
  }
  impl_->uploadedAtlasGeneration = -1;
}

const GpuFrameLoop* GpuRenderPath::FrameLoop() const { return impl_->frameLoop.get(); }

}  // namespace zo::ui::render
