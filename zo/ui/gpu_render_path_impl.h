#pragma once
// The members of a GPU render path. Internal to zo/ui: the set-up code owns
// these; the frame loop and the image code add theirs beside them.

#include <cstdint>
#include <memory>

#include "zo/ui/frame_scheduler.h"
#include "zo/ui/glyph_atlas.h"
#include "zo/ui/gpu_frame_loop.h"
#include "zo/ui/gpu_image_slots.h"
#include "zo/ui/gpu_render_path.h"
#include "zo/ui/primitive_batcher.h"

namespace zo::platform {
class SoftGpuLayer;
}  // namespace zo::platform

namespace zo::ui::render {

class GpuRenderPath::Impl {
 public:
  Impl() : scheduler(3) {}

  std::shared_ptr<SharedSoftGpu> shared;
  std::weak_ptr<platform::SoftGpuLayer> layer;
  std::shared_ptr<platform::SoftGpuTexture> offscreenTarget;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  FrameScheduler scheduler;
  PrimitiveBatcher batcher;
  GlyphAtlas atlas;
  std::shared_ptr<platform::SoftGpuTexture> atlasTexture;  // R8 unorm, kAtlasSize square, shader read
  std::int64_t uploadedAtlasGeneration = -1;               // -1: nothing uploaded yet
  std::uint64_t minimumPresentInterval = 0;  // nanoseconds
  // The frame loop and its view of the batcher and atlas (declared last: they
  // go first). The loop keeps its own frame tokens, which outlive the path
  // for the completion handlers of frames still on the device.
  std::unique_ptr<GpuFrameContent> frameContent;
  std::unique_ptr<GpuImageSlots> imageSlots;  // the images the loop's frames sample
  std::unique_ptr<GpuFrameLoop> frameLoop;
  std::shared_ptr<SharedSoftGpu> frameLoopShared;  // the state the loop was made with
};

}  // namespace zo::ui::render
