// Encoders of the blur, Look pyramid, Slow Shutter, particle and stylised
// passes. This build carries none of their kernels: each reports its effect
// as not available, so a frame that needs one fails with a sentence instead of
// being drawn without it.

#include "reelmint/gfx/compositor_pass_seams.h"

namespace rmt::gfx {
namespace {

bool NotAvailable(VideoCompositor::Impl& impl, const char* sentence) {
  impl.lastError = sentence;
  return false;
}

}  // namespace

bool EncodeGaussianBlurPass(VideoCompositor::Impl& impl, zo::platform::SoftGpuCommandBuffer&,
                            CompositorSlot::EffectSurfaces&, const GpuTexture&, const GpuTexture&, float, bool,
                            float) {
  return NotAvailable(impl, "The Gaussian Blur effect is not available.");
}

bool EncodeLookPyramidPass(VideoCompositor::Impl& impl, zo::platform::SoftGpuCommandBuffer&,
                           CompositorSlot::EffectSurfaces&, const GpuTexture&, const GpuTexture&,
                           const shaders::compositor::LayerConstants&, bool, float) {
  return NotAvailable(impl, "The Look blur pyramid is not available.");
}

bool EncodeShutterMixPass(VideoCompositor::Impl& impl, zo::platform::SoftGpuCommandBuffer&, const GpuTexture&,
                          const GpuTexture&, const GpuTexture&, const ShutterMixSettings&) {
  return NotAvailable(impl, "The Slow Shutter effect is not available.");
}

bool EncodeParticleSource(VideoCompositor::Impl& impl, zo::platform::SoftGpuCommandBuffer&, const EffectSegment&,
                          const GpuTexture&) {
  return NotAvailable(impl, "The Particles effect is not available.");
}

bool EncodeStylisedSegmentPass(VideoCompositor::Impl& impl, zo::platform::SoftGpuCommandBuffer&,
                               const EffectSegment&, std::uint32_t, std::uint32_t, const GpuTexture&,
                               const GpuTexture&) {
  return NotAvailable(impl, "This stylised effect is not available.");
}

GpuTexture EnsureAperturePlacement(VideoCompositor::Impl& impl, std::uint32_t, std::uint32_t) {
  NotAvailable(impl, "The Aperture effect is not available.");
  return nullptr;
}

bool EncodeAperturePass(VideoCompositor::Impl& impl, zo::platform::SoftGpuCommandBuffer&, const CompositeEffect&,
                        std::uint32_t, std::uint32_t, const GpuTexture&, const GpuTexture&) {
  return NotAvailable(impl, "The Aperture effect is not available.");
}

}  // namespace rmt::gfx
