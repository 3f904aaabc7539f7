// Pipeline choice and threadgroup sizing of the compositor.

#include "reelmint/gfx/compositor_pipelines.h"

#include <algorithm>

namespace rmt::gfx {

std::string_view PipelineFunctionName(CompositorPipeline pipeline) {
  switch (pipeline) {
    case CompositorPipeline::kNone: return {};
    case CompositorPipeline::kClear: return "clearWorking";
    case CompositorPipeline::kGeneralLayer: return "compositeLayerWithEffects";
    case CompositorPipeline::kBackdropOnlyLayer: return "compositeLayerBackdropOnly";
    case CompositorPipeline::kHeldOverlayPlate: return "renderHeldOverlay";
    case CompositorPipeline::kPresentingLayer: return "compositeLayerBackdropOnlyPresenting";
    case CompositorPipeline::kSimplePlate: return "compositeSimplePlate";
    case CompositorPipeline::kSegment: return "effectSegmentPass";
    case CompositorPipeline::kSmallBlur: return "smallGaussianBlur";
    case CompositorPipeline::kKawaseBlur: return "kawaseBlurPass";
    case CompositorPipeline::kLookPyramid: return "lookPyramidPass";
    case CompositorPipeline::kOutputEffect: return "outputEffectPass";
    case CompositorPipeline::kOutputLut: return "outputLutPass";
    case CompositorPipeline::kPresent: return "presentComposite";
    case CompositorPipeline::kShutterMix: return "shutterMix";
    case CompositorPipeline::kHeldBackdropPlate: return "renderHeldBackdrop";
  }
  return {};
}

CompositorPipeline LayerPipeline(const shaders::compositor::KernelOptions& options, bool backdropOnly,
                                 bool presenting) {
  const bool specialised = backdropOnly && options.specializedKernels;
  if (presenting) return specialised ? CompositorPipeline::kPresentingLayer : CompositorPipeline::kNone;
  return specialised ? CompositorPipeline::kBackdropOnlyLayer : CompositorPipeline::kGeneralLayer;
}

CompositorPipeline PlatePipeline(const shaders::compositor::KernelOptions& options, bool overlay) {
  return overlay && options.specializedKernels ? CompositorPipeline::kHeldOverlayPlate
                                               : CompositorPipeline::kHeldBackdropPlate;
}

ThreadgroupSize DispatchThreadgroup(std::uint32_t executionWidth, std::uint32_t maxThreadsPerThreadgroup) {
  ThreadgroupSize size;
  size.width = std::max<std::uint32_t>(executionWidth, 1);
  size.height = std::clamp<std::uint32_t>(maxThreadsPerThreadgroup / size.width, 1, 16);
  return size;
}

}  // namespace rmt::gfx
