#pragma once
// The frame compositor seam of the plan renderer over the compositor itself.
// Holds the worker's compositor by reference; worker thread only.

#include "reelmint/engine/plan_renderer.h"

namespace rmt::gfx {
class VideoCompositor;
}

namespace rmt::engine {

class VideoCompositorSeam final : public PlanCompositor {
 public:
  explicit VideoCompositorSeam(gfx::VideoCompositor& compositor) : compositor_(compositor) {}

  std::optional<gfx::CompositeSurface> Composite(const gfx::CompositeRequest& request, bool wait) override;
  std::string LastError() const override;

 private:
  gfx::VideoCompositor& compositor_;
};

}  // namespace rmt::engine
