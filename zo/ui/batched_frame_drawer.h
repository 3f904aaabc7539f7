#pragma once
// Draws the batcher's last build into a BGRA8 target by running the UI
// program on the CPU: the vertex stage once per batch, then the fragment
// stage in bands of rows on the worker pool, each band drawing every batch
// in order. Batches of a paint layer draw into a transparent RGBA16 float
// artwork target, which the layer program then composites over the target
// with the layer's blend mode and opacity.
//
// The target ends up holding premultiplied B G R A pixels, the frame's
// drawing cleared to transparent first.
//
// One drawer per render path; used on its thread (the pool's threads run the
// bands while Draw waits).

#include <cstdint>
#include <vector>

#include "shaders/ui/ui_program.h"

namespace zo::platform {
class WorkerPool;
}  // namespace zo::platform

namespace zo::ui::render {

class DisplayList;
class GlyphAtlas;
class ImageSlotTable;
class PrimitiveBatcher;

class BatchedFrameDrawer {
 public:
  // Rows per band of the fragment stage.
  static constexpr std::uint32_t kBandRows = 16;

  // `pool` null draws on the calling thread. `list` supplies the paint
  // layers the batches refer to; `atlas` and `images` may be null (their
  // batches then sample the 1 x 1 transparent texture).
  void Draw(const PrimitiveBatcher& batcher, const DisplayList& list, const GlyphAtlas* atlas,
            const ImageSlotTable* images, float scale, const shaders::ui::TextureView& target,
            platform::WorkerPool* pool);

 private:
  struct PreparedBatch {
    shaders::ui::UiDrawBindings bindings;
    std::size_t firstSetup = 0;
    std::size_t setupCount = 0;
    std::uint32_t layer = 0;
  };

  std::vector<PreparedBatch> prepared_;
  std::vector<shaders::ui::InstanceSetup> setups_;
  std::vector<shaders::ui::InstanceSetup> scratch_;
  std::vector<std::uint8_t> artwork_;
};

}  // namespace zo::ui::render
