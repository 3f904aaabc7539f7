// Encoders of the blur, Look pyramid, output, Slow Shutter and particle passes.

#include "reelmint/gfx/surface_pass_encoders.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "shaders/compositor/blur_passes.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/look_pyramid_pass.h"
#include "shaders/compositor/output_pass.h"
#include "shaders/compositor/particle_pass.h"
#include "shaders/compositor/shutter_mix.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace rmt::gfx {
namespace {

namespace sc = shaders::compositor;

struct Binding {
  const PassTexture* texture;
  std::uint32_t index;
};

struct Bytes {
  const void* data;
  std::size_t length;
  std::uint32_t index;
};

// One pass: a compute encoder with the pipeline, textures and constant
// bytes, dispatched over the grid. False when the encoder cannot be made.
bool EncodePass(const PassCommandBuffer& commandBuffer, const PassPipeline& pipeline,
                std::initializer_list<Binding> textures, std::initializer_list<Bytes> bytes, std::uint32_t width,
                std::uint32_t height) {
  if (commandBuffer == nullptr || pipeline == nullptr) return false;
  std::unique_ptr<zo::platform::SoftGpuComputeCommandEncoder> encoder = commandBuffer->MakeComputeCommandEncoder();
  if (encoder == nullptr) return false;
  encoder->SetComputePipelineState(pipeline);
  for (const Binding& b : textures) {
    if (b.texture != nullptr && *b.texture != nullptr) encoder->SetTexture(*b.texture, b.index);
  }
  for (const Bytes& b : bytes) encoder->SetBytes(b.data, b.length, b.index);
  encoder->DispatchThreads(width, height);
  encoder->EndEncoding();
  return true;
}

bool Fail(std::string* error, const char* message) {
  if (error != nullptr) *error = message;
  return false;
}

}  // namespace

bool EnsurePassPipeline(zo::platform::SoftGpuDevice* device, const sc::KernelOptions& options,
                        std::string_view function, PassPipeline* pipeline, std::string* error) {
  if (*pipeline != nullptr) return true;
  if (device == nullptr) return Fail(error, "No shared Metal device is configured.");
  const sc::KernelEntry* entry = sc::FindKernel(function, options);
  if (entry == nullptr) {
    if (error != nullptr) {
      *error = "Metal could not find the video compositor function: " +
               (function.empty() ? std::string("unknown function") : std::string(function));
    }
    return false;
  }
  *pipeline = device->NewComputePipelineState(*entry);
  if (*pipeline == nullptr) {
    if (error != nullptr) *error = "Metal could not create the video compositor pipeline " + std::string(function) + ": unknown error";
    return false;
  }
  return true;
}

GaussianBlurPlan PlanGaussianBlur(float radius, float mix) {
  GaussianBlurPlan plan;
  const float r = (radius > 0.0f ? radius : 0.0f) * 0.05f;
  plan.mix = sc::ClampUnit(mix);
  if (r <= 0.75f) {
    plan.small = true;
    plan.offset = r;
    return plan;
  }
  plan.small = false;
  plan.levels = r > 10.0f ? 3 : r > 4.0f ? 2 : 1;
  const float divisor = 3.0f * static_cast<float>(1 << plan.levels) - 3.0f;
  plan.offset = std::fmax(r / divisor, 0.5f);
  return plan;
}

bool GaussianBlurExtendsEdges(float slot1) { return slot1 >= 0.5f; }

bool EncodeGaussianBlur(const PassCommandBuffer& commandBuffer, const BlurLevels* levels, const PassTexture& input,
                        const PassTexture& output, float radius, bool extendEdges, float mix,
                        const PassPipeline& smallPipeline, const PassPipeline& kawasePipeline, std::string* error) {
  if (input == nullptr || output == nullptr || levels == nullptr || commandBuffer == nullptr) {
    return Fail(error, "Metal could not encode Gaussian Blur.");
  }
  const GaussianBlurPlan plan = PlanGaussianBlur(radius, mix);
  const auto pass = [&](const PassPipeline& pipeline, const PassTexture& from, const PassTexture& to, float passMix) {
    if (from == nullptr || to == nullptr) return false;
    sc::BlurConstants k{};
    k.inputSize[0] = from->Width();
    k.inputSize[1] = from->Height();
    k.offset = plan.offset;
    k.transparentOutside = extendEdges ? 0 : 1;
    k.mixAmount = passMix;
    return EncodePass(commandBuffer, pipeline, {{&from, 0}, {&to, 1}, {&input, 2}}, {{&k, sizeof k, 0}}, to->Width(),
                      to->Height());
  };
  if (plan.small) {
    if (!pass(smallPipeline, input, output, plan.mix)) return Fail(error, "Metal could not encode the small Gaussian Blur pass.");
    return true;
  }
  const BlurLevels& set = *levels;
  for (int level = 0; level < plan.levels; ++level) {
    const PassTexture& from = level == 0 ? input : set[level - 1];
    if (!pass(kawasePipeline, from, set[level], 1.0f)) return Fail(error, "Metal could not encode the Gaussian Blur reduction.");
  }
  for (int level = plan.levels - 1; level >= 0; --level) {
    const bool last = level == 0;
    if (!pass(kawasePipeline, set[level], last ? output : set[level - 1], last ? plan.mix : 1.0f)) {
      return Fail(error, "Metal could not encode the Gaussian Blur expansion.");
    }
  }
  return true;
}

bool EncodeLookPyramid(const PassCommandBuffer& commandBuffer, const BlurLevels* levels, const PassTexture& source,
                       const PassTexture& adjacent, const sc::LayerConstants& layer, bool decode,
                       float opticalThreshold, const PassPipeline& pyramidPipeline, std::string* error) {
  constexpr const char* kMessage = "Metal could not encode the Look blur pyramid.";
  if (commandBuffer == nullptr || source == nullptr || pyramidPipeline == nullptr || levels == nullptr ||
      (*levels)[0] == nullptr) {
    return Fail(error, kMessage);
  }
  sc::LayerConstants constants = layer;
  constants.inverseScale[0] = constants.inverseScale[1] = 1.0f;
  constants.sampleKernel = 0;
  for (int level = 0; level < kBlurLevelCount; ++level) {
    const PassTexture& from = level == 0 ? source : (*levels)[level - 1];
    const PassTexture& to = (*levels)[level];
    if (to == nullptr) return Fail(error, kMessage);
    sc::LookPyramidConstants k{};
    k.inputSize[0] = from->Width();
    k.inputSize[1] = from->Height();
    k.decode = level == 0 && decode ? 1 : 0;
    k.opticalThresholdPlusOne = level == 0 && opticalThreshold >= 0.0f ? opticalThreshold + 1.0f : 0.0f;
    const PassTexture none;
    if (!EncodePass(commandBuffer, pyramidPipeline, {{&from, 0}, {level == 0 ? &adjacent : &none, 1}, {&to, 2}},
                    {{&constants, sizeof constants, 0}, {&k, sizeof k, 1}}, to->Width(), to->Height())) {
      return Fail(error, kMessage);
    }
  }
  return true;
}

bool EncodeOutputEffect(const PassCommandBuffer& commandBuffer, const PassTexture& working, const PassTexture& output,
                        const BlurLevels* levels, const sc::MetalEffect& record, const PassPipeline& pipeline,
                        std::string* error) {
  constexpr const char* kMessage = "Metal could not encode the output color effect stack.";
  if (working == nullptr || output == nullptr) return Fail(error, kMessage);
  const PassTexture none;
  const auto level = [&](int i) -> const PassTexture* { return levels != nullptr ? &(*levels)[i] : &none; };
  if (!EncodePass(commandBuffer, pipeline,
                  {{&working, 0}, {&output, 1}, {level(0), 2}, {level(1), 3}, {level(2), 4}, {level(3), 5},
                   {level(4), 6}, {level(5), 7}, {level(6), 8}},
                  {{&record, sizeof record, 0}}, output->Width(), output->Height())) {
    return Fail(error, kMessage);
  }
  return true;
}

bool EncodeOutputLut(const PassCommandBuffer& commandBuffer, const PassTexture& working, const PassTexture& output,
                     const PassTexture& table, const sc::MetalLutConstants& constants, const PassPipeline& pipeline,
                     std::string* error) {
  constexpr const char* kMessage = "Metal could not encode the output color effect stack.";
  if (working == nullptr || output == nullptr || table == nullptr) return Fail(error, kMessage);
  if (!EncodePass(commandBuffer, pipeline, {{&working, 0}, {&output, 1}, {&table, 2}},
                  {{&constants, sizeof constants, 0}}, output->Width(), output->Height())) {
    return Fail(error, kMessage);
  }
  return true;
}

sc::MetalLutConstants LutConstants(const float* domainMin, const float* domainMax, std::uint32_t size) {
  sc::MetalLutConstants k{};
  for (int c = 0; c < 3; ++c) {
    k.domainMinAndSize[c] = domainMin[c];
    k.domainScale[c] = 1.0f / (domainMax[c] - domainMin[c]);
  }
  k.domainMinAndSize[3] = static_cast<float>(size);
  return k;
}

bool EncodeShutterMix(const PassCommandBuffer& commandBuffer, const PassTexture& accumulation,
                      const PassTexture& extra, const PassTexture& output, const sc::ShutterMixConstants& constants,
                      const PassPipeline& pipeline, std::string* error) {
  constexpr const char* kMessage = "Metal could not encode a Slow Shutter mix.";
  if (accumulation == nullptr || extra == nullptr || output == nullptr) return Fail(error, kMessage);
  if (!EncodePass(commandBuffer, pipeline, {{&accumulation, 0}, {&extra, 1}, {&output, 2}},
                  {{&constants, sizeof constants, 0}}, constants.size[0], constants.size[1])) {
    return Fail(error, kMessage);
  }
  return true;
}

bool EncodeParticlePlate(const PassCommandBuffer& commandBuffer, const PassTexture& plate,
                         const sc::ParticleConstants& constants, bool additive, const PassPipeline& pipeline,
                         std::string* error) {
  constexpr const char* kMessage = "Metal could not encode an ordered Particle segment.";
  if (plate == nullptr) return Fail(error, kMessage);
  // The vertex stage runs here, once per particle; the pass rasterises.
  const std::vector<sc::ParticleSprite> sprites = sc::BuildParticleSprites(constants);
  const std::uint32_t blend = additive ? 1 : 0;
  const sc::ParticleSprite none{};
  const void* spriteBytes = sprites.empty() ? static_cast<const void*>(&none) : sprites.data();
  if (!EncodePass(commandBuffer, pipeline, {{&plate, 0}},
                  {{&constants, sizeof constants, 0},
                   {&blend, sizeof blend, 1},
                   {spriteBytes, sprites.size() * sizeof(sc::ParticleSprite), 2}},
                  plate->Width(), plate->Height())) {
    return Fail(error, kMessage);
  }
  return true;
}

bool ParticleBlendIsAdditive(std::uint32_t blendMode) { return blendMode == 2 || blendMode == 6 || blendMode == 12; }

}  // namespace rmt::gfx
