#pragma once
// The state of one Composite call shared by the frame's top-level steps and
// the per-layer passes. Internal to reelmint/gfx.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/gfx/effect_segments.h"
#include "reelmint/gfx/video_compositor_impl.h"
#include "shaders/compositor/compositor_constants.h"

namespace rmt::gfx {

struct CompositeFrame {
  CompositeFrame(VideoCompositor::Impl& impl, const CompositeRequest& request) : impl(impl), request(request) {}

  VideoCompositor::Impl& impl;
  const CompositeRequest& request;
  std::shared_ptr<CompositorSlot> slot;
  std::shared_ptr<zo::platform::SoftGpuCommandBuffer> commandBuffer;
  EffectRecordWriter records;
  std::vector<std::vector<EffectSegment>> segments;  // one list per layer
  OutputRecords output;
  int working = 0;
  bool nothingDrawn = true;
  bool outputApplied = false;
  bool presentedByLast = false;
  /// Ready flags of the held plates this frame draws.
  std::vector<std::shared_ptr<std::atomic<bool>>> heldDrawn;

  const GpuTexture& Current() const { return slot->working[static_cast<std::size_t>(working)]; }
  const GpuTexture& Other() const { return slot->working[static_cast<std::size_t>(1 - working)]; }
  void Swap() { working = 1 - working; }
  bool OutputEffectsExist() const { return output.Any() || request.outputLut != nullptr; }
  std::uint32_t Width() const { return static_cast<std::uint32_t>(request.width); }
  std::uint32_t Height() const { return static_cast<std::uint32_t>(request.height); }

  /// Clears the current working surface when nothing has been drawn yet.
  bool PendingClear();
  /// Sets the last error unless a message is already set; returns false.
  bool Fail(const char* sentence);
};

/// Encodes layer `index` (Part of the layer loop); false with the last error set.
bool EncodeCompositeLayer(CompositeFrame& frame, std::size_t index);

/// The present step's constants for the request's output.
shaders::compositor::PresentConstants PresentConstantsFor(const CompositeRequest& request);

/// A texture handle of the request as a retained device texture (null when absent).
GpuTexture RetainTexture(void* handle);

}  // namespace rmt::gfx
