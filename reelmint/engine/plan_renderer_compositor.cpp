#include "reelmint/engine/plan_renderer_compositor.h"

#include "reelmint/gfx/video_compositor.h"

namespace rmt::engine {

std::optional<gfx::CompositeSurface> VideoCompositorSeam::Composite(const gfx::CompositeRequest& request, bool wait) {
  return compositor_.Composite(request, wait);
}

std::string VideoCompositorSeam::LastError() const { return compositor_.LastError(); }

}  // namespace rmt::engine
