#pragma once
// Encoders of the compositor's whole-surface passes: Gaussian Blur (one small
// pass, or a dual-Kawase reduction and expansion over the ordered blur
// levels), the Look blur pyramid, the output colour passes, the Slow Shutter
// mix and the particle plates. The compositor owns the pipelines, surfaces
// and command buffer and hands them in; each encoder opens one compute
// encoder per pass, binds, dispatches over the pass's output texture and ends
// the encoder. On failure it returns false with the pass's sentence in
// `*error`; passes already encoded stay in the command buffer.
//
// Called on the compositing thread only.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "shaders/compositor/kernel_library.h"

namespace zo::platform {
class SoftGpuCommandBuffer;
class SoftGpuComputePipelineState;
class SoftGpuDevice;
class SoftGpuTexture;
}  // namespace zo::platform

namespace shaders::compositor {
struct LayerConstants;
struct MetalEffect;
struct MetalLutConstants;
struct ParticleConstants;
struct ShutterMixConstants;
}  // namespace shaders::compositor

namespace rmt::gfx {

using PassCommandBuffer = std::shared_ptr<zo::platform::SoftGpuCommandBuffer>;
using PassPipeline = std::shared_ptr<zo::platform::SoftGpuComputePipelineState>;
using PassTexture = std::shared_ptr<zo::platform::SoftGpuTexture>;

inline constexpr int kBlurLevelCount = 7;
/// Levels 1 to 7 of an ordered blur set, each half the size of the one above.
using BlurLevels = std::array<PassTexture, kBlurLevelCount>;

/// Makes the compute pipeline of the library function `function` into
/// `*pipeline` unless it already holds one. Failures: "Metal could not find
/// the video compositor function: " + name, or "Metal could not create the
/// video compositor pipeline " + name + ": " + description.
bool EnsurePassPipeline(zo::platform::SoftGpuDevice* device, const shaders::compositor::KernelOptions& options,
                        std::string_view function, PassPipeline* pipeline, std::string* error);

/// How a Gaussian Blur of `radius` runs: one small pass, or `levels`
/// reductions and as many expansions with footprint `offset`.
struct GaussianBlurPlan {
  bool small = true;
  int levels = 0;
  float offset = 0.0f;
  float mix = 1.0f;  // clamped to 0..1
};
GaussianBlurPlan PlanGaussianBlur(float radius, float mix);

/// Slot 1 of a Gaussian Blur record asks for extended edges at 0.5 or more.
bool GaussianBlurExtendsEdges(float slot1);

/// Encodes a Gaussian Blur from `input` into `output`. `smallPipeline` runs
/// "smallGaussianBlur", `kawasePipeline` "kawaseBlurPass"; only the one the
/// radius needs must exist.
bool EncodeGaussianBlur(const PassCommandBuffer& commandBuffer, const BlurLevels* levels, const PassTexture& input,
                        const PassTexture& output, float radius, bool extendEdges, float mix,
                        const PassPipeline& smallPipeline, const PassPipeline& kawasePipeline, std::string* error);

/// Encodes the seven pyramid levels of `source` into `levels`. The layer
/// constants are copied with inverseScale (1, 1) and the plain filter. A
/// negative threshold means no optical extraction.
bool EncodeLookPyramid(const PassCommandBuffer& commandBuffer, const BlurLevels* levels, const PassTexture& source,
                       const PassTexture& adjacent, const shaders::compositor::LayerConstants& layer, bool decode,
                       float opticalThreshold, const PassPipeline& pyramidPipeline, std::string* error);

/// One "outputEffectPass" from `working` into `output` with the record
/// bound; `levels` (may be null) are the Look pyramid of the working surface.
bool EncodeOutputEffect(const PassCommandBuffer& commandBuffer, const PassTexture& working, const PassTexture& output,
                        const BlurLevels* levels, const shaders::compositor::MetalEffect& record,
                        const PassPipeline& pipeline, std::string* error);

/// One "outputLutPass" from `working` into `output` through `table` (an
/// n x n*n RGBA float texture).
bool EncodeOutputLut(const PassCommandBuffer& commandBuffer, const PassTexture& working, const PassTexture& output,
                     const PassTexture& table, const shaders::compositor::MetalLutConstants& constants,
                     const PassPipeline& pipeline, std::string* error);

/// The table constants of a lookup table: domain minimum and size, and the
/// reciprocal of the domain's span per channel.
shaders::compositor::MetalLutConstants LutConstants(const float* domainMin, const float* domainMax,
                                                    std::uint32_t size);

/// One "shutterMix" pass over the constants' size.
bool EncodeShutterMix(const PassCommandBuffer& commandBuffer, const PassTexture& accumulation,
                      const PassTexture& extra, const PassTexture& output,
                      const shaders::compositor::ShutterMixConstants& constants, const PassPipeline& pipeline,
                      std::string* error);

/// Draws one particle plate: cleared to transparent black, then every
/// visible particle over (or, when `additive`, added to) it.
bool EncodeParticlePlate(const PassCommandBuffer& commandBuffer, const PassTexture& plate,
                         const shaders::compositor::ParticleConstants& constants, bool additive,
                         const PassPipeline& pipeline, std::string* error);

/// Blend modes drawn with the additive particle pipeline: Screen, Color
/// Dodge and Add.
bool ParticleBlendIsAdditive(std::uint32_t blendMode);

}  // namespace rmt::gfx
