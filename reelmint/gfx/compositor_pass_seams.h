#pragma once
// The passes the composite encodes through the blur, Look pyramid, Slow
// Shutter, particle, stylised and Aperture passes. Each sets the compositor's
// last error and returns false when it cannot encode its pass. Internal to
// reelmint/gfx.

#include <array>
#include <cstdint>

#include "reelmint/gfx/effect_segments.h"
#include "reelmint/gfx/surface_pass_encoders.h"
#include "reelmint/gfx/video_compositor_impl.h"
#include "shaders/compositor/compositor_constants.h"

namespace rmt::gfx {

/// The fields of one Slow Shutter mix pass.
struct ShutterMixSettings {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool extraLinear = false;
  bool extraPremultiplied = false;
  std::uint32_t extraTransfer = 0;
  std::uint32_t extraPrimaries = 0;
  bool extraIgnoreAlpha = false;
  float weight = 1.0f;
  float glowGain = 1.0f;
};

bool EncodeGaussianBlurPass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                            CompositorSlot::EffectSurfaces& set, const GpuTexture& input, const GpuTexture& output,
                            float radius, bool extendEdges, float mix);
bool EncodeLookPyramidPass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                           CompositorSlot::EffectSurfaces& set, const GpuTexture& source, const GpuTexture& adjacent,
                           const shaders::compositor::LayerConstants& constants, bool decode, float threshold);
bool EncodeShutterMixPass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                          const GpuTexture& accumulation, const GpuTexture& extra, const GpuTexture& output,
                          const ShutterMixSettings& settings);
/// Renders the segment's particles into `target` (cleared first).
bool EncodeParticleSource(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                          const EffectSegment& segment, const GpuTexture& target);
/// The stylised pass that follows `segment`, from `input` into `output`.
bool EncodeStylisedSegmentPass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                               const EffectSegment& segment, std::uint32_t width, std::uint32_t height,
                               const GpuTexture& input, const GpuTexture& output);
/// The Aperture's pipeline and placement surface of the output size.
GpuTexture EnsureAperturePlacement(VideoCompositor::Impl& impl, std::uint32_t width, std::uint32_t height);
/// Warps the layer drawn alone (`layerOnly`) by the Aperture into `placement`.
bool EncodeAperturePass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                        const CompositeEffect& aperture, std::uint32_t width, std::uint32_t height,
                        const GpuTexture& layerOnly, const GpuTexture& placement);

}  // namespace rmt::gfx
