// The composite's calls into the whole-surface pass encoders, and the
// stylised and Aperture passes it dispatches by kernel name.

#include "reelmint/gfx/compositor_pass_seams.h"

#include <cstring>

#include "reelmint/gfx/composite_field_rules.h"
#include "reelmint/gfx/film_response.h"
#include "reelmint/gfx/surface_pass_encoders.h"
#include "shaders/compositor/film_emulation_pass.h"
#include "shaders/compositor/particle_pass.h"
#include "shaders/compositor/shutter_mix.h"
#include "shaders/compositor/stylised_constants.h"
#include "zo/platform/soft_gpu_resources.h"

namespace rmt::gfx {
namespace {

bool Report(VideoCompositor::Impl& impl, bool ok, const std::string& error) {
  if (!ok) impl.lastError = error;
  return ok;
}

const char* StylisedFunction(StylisedPass pass) {
  switch (pass) {
    case StylisedPass::kAnalogTv: return "analogTvPass";
    case StylisedPass::kAnalogFinish: return "filmEmulationPass";
    case StylisedPass::kReceiver: return "receiverPass";
    case StylisedPass::kChromaticZoom: return "chromaticZoomPass";
    case StylisedPass::kPictureTube: return "pictureTubePass";
    case StylisedPass::kSwirlBokeh: return "swirlBokehPass";
    case StylisedPass::kNone: break;
  }
  return "";
}

// The sentence of a stylised pass whose compute encoder cannot be made.
const char* StylisedEncodeFailure(StylisedPass pass) {
  switch (pass) {
    case StylisedPass::kAnalogTv: return "Metal could not encode the Analog TV pass.";
    case StylisedPass::kAnalogFinish: return "Metal could not encode the Analog Finish pass.";
    case StylisedPass::kReceiver: return "Metal could not encode the Receiver pass.";
    case StylisedPass::kChromaticZoom: return "Metal could not encode the Chromatic Zoom pass.";
    case StylisedPass::kPictureTube: return "Metal could not encode the Picture Tube pass.";
    case StylisedPass::kSwirlBokeh: return "Metal could not encode the Swirl Bokeh pass.";
    case StylisedPass::kNone: break;
  }
  return "Metal could not encode a stylised effect pass.";
}

}  // namespace

bool EncodeGaussianBlurPass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                            CompositorSlot::EffectSurfaces& set, const GpuTexture& input, const GpuTexture& output,
                            float radius, bool extendEdges, float mix) {
  std::string error;
  const bool ok = EncodeGaussianBlur(commandBuffer, &set.levels, input, output, radius, extendEdges, mix,
                                     impl.Pipeline(CompositorPipeline::kSmallBlur),
                                     impl.Pipeline(CompositorPipeline::kKawaseBlur), &error);
  return Report(impl, ok, error);
}

bool EncodeLookPyramidPass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                           CompositorSlot::EffectSurfaces& set, const GpuTexture& source, const GpuTexture& adjacent,
                           const shaders::compositor::LayerConstants& constants, bool decode, float threshold) {
  std::string error;
  const bool ok = EncodeLookPyramid(commandBuffer, &set.levels, source, adjacent, constants, decode, threshold,
                                    impl.Pipeline(CompositorPipeline::kLookPyramid), &error);
  return Report(impl, ok, error);
}

bool EncodeShutterMixPass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                          const GpuTexture& accumulation, const GpuTexture& extra, const GpuTexture& output,
                          const ShutterMixSettings& s) {
  shaders::compositor::ShutterMixConstants constants{};
  constants.size[0] = s.width;
  constants.size[1] = s.height;
  constants.extraLinear = s.extraLinear ? 1 : 0;
  constants.extraPremultiplied = s.extraPremultiplied ? 1 : 0;
  constants.extraTransfer = s.extraTransfer;
  constants.extraPrimaries = s.extraPrimaries;
  constants.extraIgnoreAlpha = s.extraIgnoreAlpha ? 1 : 0;
  constants.weight = s.weight;
  constants.glowGain = s.glowGain;
  std::string error;
  const bool ok = EncodeShutterMix(commandBuffer, accumulation, extra, output, constants,
                                   impl.Pipeline(CompositorPipeline::kShutterMix), &error);
  return Report(impl, ok, error);
}

bool EncodeParticleSource(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                          const EffectSegment& segment, const GpuTexture& target) {
  const ComputePipeline pipeline = impl.NamedPipeline("particlePass");
  if (pipeline == nullptr) return false;
  shaders::compositor::ParticleConstants constants;
  static_assert(sizeof constants == kParticleConstantBytes);
  std::memcpy(&constants, segment.particleConstants.data(), sizeof constants);
  std::string error;
  const bool ok = EncodeParticlePlate(commandBuffer, target, constants,
                                      ParticleBlendIsAdditive(static_cast<std::uint32_t>(segment.particleBlend)),
                                      pipeline, &error);
  return Report(impl, ok, error);
}

bool EncodeStylisedSegmentPass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                               const EffectSegment& segment, std::uint32_t width, std::uint32_t height,
                               const GpuTexture& input, const GpuTexture& output) {
  ComputePass pass;
  pass.pipeline = impl.NamedPipeline(StylisedFunction(segment.stylised));
  if (pass.pipeline == nullptr) return false;
  shaders::compositor::AnalogTvConstants constants;
  static_assert(sizeof constants == kStylisedPassConstantBytes);
  std::memcpy(&constants, segment.passConstants.data(), sizeof constants);
  constants.outputSize[0] = width;
  constants.outputSize[1] = height;
  pass.textures[0] = input;
  pass.textures[1] = output;
  if (segment.stylised == StylisedPass::kAnalogFinish) {
    const int stock = static_cast<int>(shaders::compositor::FilmResponseStock(constants.params[0][1]));
    pass.textures[2] = impl.FilmLutTexture(FilmResponseLut(stock));
    if (pass.textures[2] == nullptr) {
      impl.lastError = "Metal could not allocate the output LUT texture.";
      return false;
    }
  }
  pass.buffers[0] = {nullptr, 0, &constants, sizeof constants};
  pass.width = width;
  pass.height = height;
  if (!EncodeComputePass(*commandBuffer, pass)) {
    impl.lastError = StylisedEncodeFailure(segment.stylised);
    return false;
  }
  return true;
}

GpuTexture EnsureAperturePlacement(VideoCompositor::Impl& impl, std::uint32_t width, std::uint32_t height) {
  if (impl.NamedPipeline("apertureLayerPass") == nullptr) return nullptr;
  GpuTexture& surface = impl.placementSurface;
  if (surface == nullptr || surface->Width() != width || surface->Height() != height) {
    surface = nullptr;
    surface = impl.NewPlacementSurface(width, height);
    if (surface == nullptr) {
      impl.lastError = "The shared GPU could not allocate a placement surface.";
      return nullptr;
    }
  }
  return surface;
}

bool EncodeAperturePass(VideoCompositor::Impl& impl, const PassCommandBuffer& commandBuffer,
                        const CompositeEffect& aperture, std::uint32_t width, std::uint32_t height,
                        const GpuTexture& layerOnly, const GpuTexture& placement) {
  shaders::compositor::ApertureConstants constants{};
  constants.outputSize[0] = width;
  constants.outputSize[1] = height;
  constants.mix = Clamped(aperture.parameters[CompositeEffect::kMixSlot] / 100.0f, 0.0f, 1.0f);
  for (int i = 0; i < 4; ++i) {
    constants.params0[i] = aperture.parameters[static_cast<std::size_t>(i)];
    constants.params1[i] = aperture.parameters[static_cast<std::size_t>(4 + i)];
  }
  ComputePass pass;
  pass.pipeline = impl.NamedPipeline("apertureLayerPass");
  pass.textures[0] = layerOnly;
  pass.textures[1] = placement;
  pass.buffers[0] = {nullptr, 0, &constants, sizeof constants};
  pass.width = width;
  pass.height = height;
  return pass.pipeline != nullptr && EncodeComputePass(*commandBuffer, pass);
}

}  // namespace rmt::gfx
