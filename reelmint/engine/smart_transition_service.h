#pragma once
// The frame queue's Smart Transition service: the plan renderer's seam for
// Smart Transition layers, drawn by one gfx::TransitionRenderer that the
// queue's render worker owns. The side pictures go in as the GPU surfaces the
// sub-plans composited (premultiplied, in the colour their frames state) and
// the transition's output comes back as a GPU frame in linear BT.709, so the
// picture never crosses to the CPU.
//
// Thread affinity: the render worker's thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/engine/plan_renderer.h"
#include "reelmint/gfx/transition_renderer.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::engine {

class SmartTransitionService final : public SmartTransitionRenderer {
 public:
  /// A new device starts the renderer over; the same device keeps everything.
  void Configure(std::shared_ptr<zo::ui::GraphicsDevice> device);
  /// Once per served request: lets the renderer free slots gone idle.
  void StepResidency();

  std::optional<media::VideoFrame> Render(const ProgramSmartTransitionPlan& transition, int32_t width,
                                          int32_t height, const std::vector<SmartTransitionInput>& inputs) override;
  std::string LastError() const override;

  gfx::TransitionRenderer& renderer() { return renderer_; }

 private:
  gfx::TransitionRenderer renderer_;
};

/// The render request for one transition frame; frames without a GPU
/// surface are left out. Exposed for tests.
gfx::TransitionRenderRequest MakeTransitionRenderRequest(const ProgramSmartTransitionPlan& transition, int32_t width,
                                                         int32_t height, const std::vector<SmartTransitionInput>& inputs);

}  // namespace rmt::engine
