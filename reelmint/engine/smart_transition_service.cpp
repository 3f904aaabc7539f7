#include "reelmint/engine/smart_transition_service.h"

#include <utility>

#include "reelmint/engine/composite_layer_assembly.h"
#include "reelmint/project/smart_transition_render.h"

namespace rmt::engine {

gfx::TransitionRenderRequest MakeTransitionRenderRequest(const ProgramSmartTransitionPlan& transition, int32_t width,
                                                         int32_t height, const std::vector<SmartTransitionInput>& inputs) {
  gfx::TransitionRenderRequest request;
  request.package = project::FindRenderTransitionPackage(transition.packageId);
  request.values = transition.parameters;
  request.time = transition.time;
  request.progress = transition.progress;
  request.seed = transition.packageSeed;
  request.width = width;
  request.height = height;
  request.frames.reserve(inputs.size());
  for (const SmartTransitionInput& input : inputs) {
    const media::VideoFrame* frame = input.frame;
    if (frame == nullptr || frame->storage != 1 || frame->nativeSurface == nullptr) continue;
    gfx::TransitionInputFrame in;
    in.request = input.request;
    in.texture = frame->nativeSurface;
    in.keeper = frame->keepAlive;
    in.width = frame->width;
    in.height = frame->height;
    in.transfer = CompositeTransferFor(frame->color.transfer);
    in.primaries = CompositePrimariesFor(frame->color.primaries);
    // The sides are compositor outputs, which are premultiplied.
    in.premultiplied = true;
    request.frames.push_back(std::move(in));
  }
  return request;
}

void SmartTransitionService::Configure(std::shared_ptr<zo::ui::GraphicsDevice> device) {
  renderer_.Configure(std::move(device));
}

void SmartTransitionService::StepResidency() { renderer_.StepResidency(); }

std::optional<media::VideoFrame> SmartTransitionService::Render(const ProgramSmartTransitionPlan& transition,
                                                                int32_t width, int32_t height,
                                                                const std::vector<SmartTransitionInput>& inputs) {
  std::optional<gfx::TransitionSurface> surface =
      renderer_.Render(MakeTransitionRenderRequest(transition, width, height, inputs));
  if (!surface) return std::nullopt;
  media::VideoFrame frame;
  frame.timestamp = transition.time;
  frame.width = surface->width;
  frame.height = surface->height;
  frame.storage = 1;
  frame.surfaceFormat = media::VideoSurfaceFormat::Rgba16;
  frame.nativeSurface = surface->texture;
  frame.keepAlive = std::move(surface->keeper);
  frame.color = surface->color;
  frame.color.bitDepth = surface->bitDepth;
  return frame;
}

std::string SmartTransitionService::LastError() const { return renderer_.LastError(); }

}  // namespace rmt::engine
