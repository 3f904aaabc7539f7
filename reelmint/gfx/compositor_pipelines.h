#pragma once
// Which compositor kernel runs a layer or a held plate, and how a grid is cut
// into threadgroups. Pure rules; the compositor's pipeline cache applies them.

#include <cstdint>
#include <string_view>

#include "shaders/compositor/kernel_library.h"

namespace rmt::gfx {

/// The compositor's compute pipelines, by the function they run.
enum class CompositorPipeline {
  kNone,
  kClear,                      // "clearWorking"
  kGeneralLayer,               // "compositeLayerWithEffects"
  kBackdropOnlyLayer,          // "compositeLayerBackdropOnly"
  kHeldOverlayPlate,           // "renderHeldOverlay"
  kPresentingLayer,            // "compositeLayerBackdropOnlyPresenting"
  kSimplePlate,                // "compositeSimplePlate"
  kSegment,                    // "effectSegmentPass"
  kSmallBlur,                  // "smallGaussianBlur"
  kKawaseBlur,                 // "kawaseBlurPass"
  kLookPyramid,                // "lookPyramidPass"
  kOutputEffect,               // "outputEffectPass"
  kOutputLut,                  // "outputLutPass"
  kPresent,                    // "presentComposite"
  kShutterMix,                 // "shutterMix"
  kHeldBackdropPlate,          // "renderHeldBackdrop"
};

/// The library function a pipeline is made from; empty for kNone.
std::string_view PipelineFunctionName(CompositorPipeline pipeline);

/// The layer kernel: presenting asks for the fused present twin, which only
/// exists for backdrop-only layers with specialised kernels (kNone otherwise,
/// and the caller presents separately); not presenting, the backdrop-only
/// kernel where it suffices, else the general one.
CompositorPipeline LayerPipeline(const shaders::compositor::KernelOptions& options, bool backdropOnly,
                                 bool presenting);
/// The held plate kernel: the overlay one for line-art overlays with
/// specialised kernels, else the backdrop one.
CompositorPipeline PlatePipeline(const shaders::compositor::KernelOptions& options, bool overlay);

struct ThreadgroupSize {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};
/// Threadgroups are the execution width wide and max(1, max threads / width),
/// at most 16, high. A width of 0 counts as 1.
ThreadgroupSize DispatchThreadgroup(std::uint32_t executionWidth, std::uint32_t maxThreadsPerThreadgroup);

}  // namespace rmt::gfx
