// Pipelines, encoders and surfaces of the stylised passes.

#include "reelmint/gfx/stylised_pass_encoders.h"

#include <vector>

#include "reelmint/gfx/film_response.h"
#include "shaders/compositor/color_math.h"
#include "shaders/compositor/film_emulation_pass.h"
#include "zo/core/cube_lut.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace rmt::gfx {
namespace {

namespace sc = shaders::compositor;

struct PassText {
  const char* function;
  const char* compileFailure;
  const char* encodeFailure;
};

constexpr PassText kPasses[kStylisedPassCount] = {
    {"filmEmulationPass",
     "Metal could not compile the Analog Finish pass: ", "Metal could not encode the Analog Finish pass."},
    {"receiverPass",
     "Metal could not compile the Receiver pass: ", "Metal could not encode the Receiver pass."},
    {"chromaticZoomPass",
     "Metal could not compile the Chromatic Zoom pass: ", "Metal could not encode the Chromatic Zoom pass."},
    {"pictureTubePass",
     "Metal could not compile the Picture Tube pass: ", "Metal could not encode the Picture Tube pass."},
    {"swirlBokehPass",
     "Metal could not compile the Swirl Bokeh pass: ", "Metal could not encode the Swirl Bokeh pass."},
    {"analogTvPass",
     "Metal could not compile the Analog TV pass: ", "Metal could not encode the Analog TV pass."},
    {"apertureLayerPass", "Metal could not compile the Aperture pass: ", ""},
};

bool Fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

PassTexture NewSurface(zo::platform::SoftGpuDevice* device, zo::platform::SoftGpuPixelFormat format,
                       std::uint32_t w, std::uint32_t h, zo::platform::SoftGpuStorageMode storage) {
  zo::platform::SoftGpuTextureDescriptor d;
  d.pixelFormat = format;
  d.width = w;
  d.height = h;
  d.usage = zo::platform::kSoftGpuUsageShaderRead | zo::platform::kSoftGpuUsageShaderWrite;
  d.storageMode = storage;
  return device->NewTexture(d);
}

// The response table of one stock as a 65 x 65*65 RGBA float texture.
bool EnsureFilmResponse(zo::platform::SoftGpuDevice* device, StylisedPassState* state, std::uint32_t stock,
                        std::string* error) {
  if (state->filmResponse[stock] != nullptr) return true;
  const zo::color::CubeLut& lut = *FilmResponseLut(static_cast<int>(stock));
  const std::vector<float> texels = CubeLutTexels(lut);
  const std::uint32_t n = lut.size;
  PassTexture table = NewSurface(device, zo::platform::SoftGpuPixelFormat::kRgba32Float, n, n * n,
                                 zo::platform::SoftGpuStorageMode::kShared);
  if (table == nullptr || texels.empty() ||
      !table->ReplaceRegion({0, 0, n, n * n}, texels.data(), std::size_t{n} * 16)) {
    return Fail(error, "Metal could not allocate the output LUT texture.");
  }
  state->filmResponse[stock] = std::move(table);
  return true;
}

}  // namespace

bool EnsureStylisedPipeline(zo::platform::SoftGpuDevice* device, StylisedPass pass, StylisedPassState* state,
                            std::string* error) {
  const int index = static_cast<int>(pass);
  if (state->pipelines[index] != nullptr) return true;
  if (device == nullptr) return Fail(error, "No shared Metal device is configured.");
  const PassText& text = kPasses[index];
  // Each pass compiles on its own, with fast maths.
  const sc::KernelEntry* entry = sc::FindKernel(text.function, sc::KernelOptions{});
  if (entry == nullptr) {
    return Fail(error,
                std::string(text.compileFailure) + "the kernel " + text.function + " is not available.");
  }
  state->pipelines[index] = device->NewComputePipelineState(*entry);
  if (state->pipelines[index] == nullptr)
    return Fail(error, std::string(text.compileFailure) + "unknown error");
  return true;
}

bool EnsureFilmEmulationPipeline(zo::platform::SoftGpuDevice* d, StylisedPassState* s, std::string* e) {
  return EnsureStylisedPipeline(d, StylisedPass::kFilmEmulation, s, e);
}
bool EnsureReceiverPipeline(zo::platform::SoftGpuDevice* d, StylisedPassState* s, std::string* e) {
  return EnsureStylisedPipeline(d, StylisedPass::kReceiver, s, e);
}
bool EnsureChromaticZoomPipeline(zo::platform::SoftGpuDevice* d, StylisedPassState* s, std::string* e) {
  return EnsureStylisedPipeline(d, StylisedPass::kChromaticZoom, s, e);
}
bool EnsurePictureTubePipeline(zo::platform::SoftGpuDevice* d, StylisedPassState* s, std::string* e) {
  return EnsureStylisedPipeline(d, StylisedPass::kPictureTube, s, e);
}
bool EnsureSwirlBokehPipeline(zo::platform::SoftGpuDevice* d, StylisedPassState* s, std::string* e) {
  return EnsureStylisedPipeline(d, StylisedPass::kSwirlBokeh, s, e);
}
bool EnsureAnalogTvPipeline(zo::platform::SoftGpuDevice* d, StylisedPassState* s, std::string* e) {
  return EnsureStylisedPipeline(d, StylisedPass::kAnalogTv, s, e);
}
bool EnsureAperturePipeline(zo::platform::SoftGpuDevice* d, StylisedPassState* s, std::string* e) {
  return EnsureStylisedPipeline(d, StylisedPass::kAperture, s, e);
}

MetalAnalogTvConstants StylisedConstants(std::uint32_t width, std::uint32_t height, const float* parameters) {
  MetalAnalogTvConstants k{};
  k.outputSize[0] = width;
  k.outputSize[1] = height;
  k.mix = sc::ClampUnit(parameters[94] / 100.0f);
  for (int slot = 0; slot < 128; ++slot) k.params[slot / 4][slot % 4] = parameters[slot];
  return k;
}

MetalApertureConstants ApertureConstantsFor(std::uint32_t width, std::uint32_t height,
                                            const float* parameters) {
  MetalApertureConstants k{};
  k.outputSize[0] = width;
  k.outputSize[1] = height;
  k.mix = sc::ClampUnit(parameters[94] / 100.0f);
  for (int i = 0; i < 4; ++i) {
    k.params0[i] = parameters[i];
    k.params1[i] = parameters[4 + i];
  }
  return k;
}

bool EncodeStylisedPass(zo::platform::SoftGpuDevice* device, StylisedPass pass, StylisedPassState* state,
                        const PassCommandBuffer& commandBuffer, const PassTexture& input,
                        const PassTexture& output, const MetalAnalogTvConstants& constants,
                        std::uint32_t width, std::uint32_t height, std::string* error) {
  if (pass == StylisedPass::kAperture)
    return Fail(error, "Metal could not encode the Aperture placement pass.");
  if (!EnsureStylisedPipeline(device, pass, state, error)) return false;
  const PassText& text = kPasses[static_cast<int>(pass)];
  PassTexture response;
  if (pass == StylisedPass::kFilmEmulation) {
    const std::uint32_t stock = sc::FilmResponseStock(constants.params[0][1]);
    if (!EnsureFilmResponse(device, state, stock, error)) return false;
    response = state->filmResponse[stock];
  }
  if (commandBuffer == nullptr || input == nullptr || output == nullptr)
    return Fail(error, text.encodeFailure);
  std::unique_ptr<zo::platform::SoftGpuComputeCommandEncoder> encoder =
      commandBuffer->MakeComputeCommandEncoder();
  if (encoder == nullptr) return Fail(error, text.encodeFailure);
  encoder->SetComputePipelineState(state->pipelines[static_cast<int>(pass)]);
  encoder->SetTexture(input, 0);
  encoder->SetTexture(output, 1);
  if (response != nullptr) encoder->SetTexture(response, 2);
  encoder->SetBytes(&constants, sizeof constants, 0);
  encoder->DispatchThreads(width, height);
  encoder->EndEncoding();
  return true;
}

bool EncodeFilmEmulation(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                         const PassCommandBuffer& commandBuffer, const PassTexture& input,
                         const PassTexture& output, const MetalAnalogTvConstants& constants,
                         std::uint32_t width, std::uint32_t height, std::string* error) {
  return EncodeStylisedPass(device, StylisedPass::kFilmEmulation, state, commandBuffer, input, output,
                            constants, width, height, error);
}

bool EncodeReceiver(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                    const PassCommandBuffer& commandBuffer, const PassTexture& input,
                    const PassTexture& output, const MetalAnalogTvConstants& constants, std::uint32_t width,
                    std::uint32_t height, std::string* error) {
  return EncodeStylisedPass(device, StylisedPass::kReceiver, state, commandBuffer, input, output, constants,
                            width, height, error);
}

bool EncodeChromaticZoom(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                         const PassCommandBuffer& commandBuffer, const PassTexture& input,
                         const PassTexture& output, const MetalAnalogTvConstants& constants,
                         std::uint32_t width, std::uint32_t height, std::string* error) {
  return EncodeStylisedPass(device, StylisedPass::kChromaticZoom, state, commandBuffer, input, output,
                            constants, width, height, error);
}

bool EncodePictureTube(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                       const PassCommandBuffer& commandBuffer, const PassTexture& input,
                       const PassTexture& output, const MetalAnalogTvConstants& constants,
                       std::uint32_t width, std::uint32_t height, std::string* error) {
  return EncodeStylisedPass(device, StylisedPass::kPictureTube, state, commandBuffer, input, output,
                            constants, width, height, error);
}

bool EncodeSwirlBokeh(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                      const PassCommandBuffer& commandBuffer, const PassTexture& input,
                      const PassTexture& output, const MetalAnalogTvConstants& constants, std::uint32_t width,
                      std::uint32_t height, std::string* error) {
  return EncodeStylisedPass(device, StylisedPass::kSwirlBokeh, state, commandBuffer, input, output, constants,
                            width, height, error);
}

bool EncodeAnalogTv(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                    const PassCommandBuffer& commandBuffer, const PassTexture& input,
                    const PassTexture& output, const MetalAnalogTvConstants& constants, std::uint32_t width,
                    std::uint32_t height, std::string* error) {
  return EncodeStylisedPass(device, StylisedPass::kAnalogTv, state, commandBuffer, input, output, constants,
                            width, height, error);
}

bool EncodeAperturePlacement(const StylisedPassState& state, const PassCommandBuffer& commandBuffer,
                             const PassTexture& input, const MetalApertureConstants& constants) {
  const PassPipeline& pipeline = state.pipelines[static_cast<int>(StylisedPass::kAperture)];
  if (commandBuffer == nullptr || pipeline == nullptr || input == nullptr ||
      state.placementSurface == nullptr) {
    return false;
  }
  std::unique_ptr<zo::platform::SoftGpuComputeCommandEncoder> encoder =
      commandBuffer->MakeComputeCommandEncoder();
  if (encoder == nullptr) return false;
  encoder->SetComputePipelineState(pipeline);
  encoder->SetTexture(input, 0);
  encoder->SetTexture(state.placementSurface, 1);
  encoder->SetBytes(&constants, sizeof constants, 0);
  encoder->DispatchThreads(constants.outputSize[0], constants.outputSize[1]);
  encoder->EndEncoding();
  return true;
}

bool EnsureZeroDestination(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                           std::string* error) {
  if (state->zeroDestination != nullptr) return true;
  constexpr const char* kMessage =
      "The shared GPU could not allocate the placement stage's empty destination.";
  if (device == nullptr) return Fail(error, kMessage);
  PassTexture zero = NewSurface(device, zo::platform::SoftGpuPixelFormat::kRgba16Float, 1, 1,
                                zo::platform::SoftGpuStorageMode::kShared);
  const std::uint8_t pixel[8] = {};
  if (zero == nullptr || !zero->ReplaceRegion({0, 0, 1, 1}, pixel, sizeof pixel))
    return Fail(error, kMessage);
  state->zeroDestination = std::move(zero);
  return true;
}

bool EnsurePlacementSurface(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                            std::uint32_t width, std::uint32_t height, std::string* error) {
  if (state->placementSurface != nullptr && state->placementWidth == width &&
      state->placementHeight == height) {
    return true;
  }
  state->placementSurface.reset();
  state->placementWidth = state->placementHeight = 0;
  constexpr const char* kMessage = "The shared GPU could not allocate a placement surface.";
  if (device == nullptr || width == 0 || height == 0) return Fail(error, kMessage);
  state->placementSurface = NewSurface(device, zo::platform::SoftGpuPixelFormat::kRgba16Float, width, height,
                                       zo::platform::SoftGpuStorageMode::kPrivate);
  if (state->placementSurface == nullptr) return Fail(error, kMessage);
  state->placementWidth = width;
  state->placementHeight = height;
  return true;
}

}  // namespace rmt::gfx
