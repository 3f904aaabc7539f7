#pragma once
// The stylised effect passes: effects too wide for the per-pixel layer walk,
// each run as a kernel of its own between the two working surfaces of a
// segment (Analog Finish, Receiver, Chromatic Zoom, Picture Tube, Swirl
// Bokeh, Analog TV), and Aperture's placement stage. Each pass's pipeline is
// made on first need and kept; Analog Finish also keeps one response table
// per stock.
//
// Every function sets `*error` to a full sentence and returns false on
// failure. Called on the compositing thread only; the state belongs to one
// compositor.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "reelmint/gfx/surface_pass_encoders.h"
#include "shaders/compositor/stylised_constants.h"

namespace rmt::gfx {

/// The constant block of Analog TV, Receiver, Chromatic Zoom, Picture Tube,
/// Swirl Bokeh and Analog Finish (528 bytes).
using MetalAnalogTvConstants = shaders::compositor::AnalogTvConstants;
/// The constant block of the Aperture placement pass (48 bytes).
using MetalApertureConstants = shaders::compositor::ApertureConstants;

enum class StylisedPass : int {
  kFilmEmulation = 0,  // Analog Finish, "filmEmulationPass"
  kReceiver,           // "receiverPass"
  kChromaticZoom,      // "chromaticZoomPass"
  kPictureTube,        // "pictureTubePass"
  kSwirlBokeh,         // "swirlBokehPass"
  kAnalogTv,           // "analogTvPass"
  kAperture,           // "apertureLayerPass"
};
inline constexpr int kStylisedPassCount = 7;

/// What the stylised passes keep for the compositor's life.
struct StylisedPassState {
  std::array<PassPipeline, kStylisedPassCount> pipelines;
  std::array<PassTexture, 4> filmResponse;  // one per Response stock
  PassTexture zeroDestination;              // 1 x 1, one transparent pixel
  PassTexture placementSurface;             // output-sized, follows the size
  std::uint32_t placementWidth = 0;
  std::uint32_t placementHeight = 0;
};

/// Makes the pass's pipeline unless it exists. Failures: "No shared Metal
/// device is configured." or the pass's compile prefix and the reason.
bool EnsureStylisedPipeline(zo::platform::SoftGpuDevice* device, StylisedPass pass, StylisedPassState* state,
                            std::string* error);

bool EnsureFilmEmulationPipeline(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                                 std::string* error);
bool EnsureReceiverPipeline(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                            std::string* error);
bool EnsureChromaticZoomPipeline(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                                 std::string* error);
bool EnsurePictureTubePipeline(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                               std::string* error);
bool EnsureSwirlBokehPipeline(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                              std::string* error);
bool EnsureAnalogTvPipeline(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                            std::string* error);
bool EnsureAperturePipeline(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                            std::string* error);

/// The pass's constants: the frame, Mix = slot 94 / 100 clamped to 0..1 and
/// the whole parameter table (128 slots).
MetalAnalogTvConstants StylisedConstants(std::uint32_t width, std::uint32_t height, const float* parameters);
/// Aperture's constants from its parameter table.
MetalApertureConstants ApertureConstantsFor(std::uint32_t width, std::uint32_t height,
                                            const float* parameters);

/// Encodes one picture pass from `input` into `output` over width x height.
/// Analog Finish first uploads and caches its stock's response table.
bool EncodeStylisedPass(zo::platform::SoftGpuDevice* device, StylisedPass pass, StylisedPassState* state,
                        const PassCommandBuffer& commandBuffer, const PassTexture& input,
                        const PassTexture& output, const MetalAnalogTvConstants& constants,
                        std::uint32_t width, std::uint32_t height, std::string* error);

bool EncodeFilmEmulation(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                         const PassCommandBuffer& commandBuffer, const PassTexture& input,
                         const PassTexture& output, const MetalAnalogTvConstants& constants,
                         std::uint32_t width, std::uint32_t height, std::string* error);
bool EncodeReceiver(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                    const PassCommandBuffer& commandBuffer, const PassTexture& input,
                    const PassTexture& output, const MetalAnalogTvConstants& constants, std::uint32_t width,
                    std::uint32_t height, std::string* error);
bool EncodeChromaticZoom(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                         const PassCommandBuffer& commandBuffer, const PassTexture& input,
                         const PassTexture& output, const MetalAnalogTvConstants& constants,
                         std::uint32_t width, std::uint32_t height, std::string* error);
bool EncodePictureTube(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                       const PassCommandBuffer& commandBuffer, const PassTexture& input,
                       const PassTexture& output, const MetalAnalogTvConstants& constants,
                       std::uint32_t width, std::uint32_t height, std::string* error);
bool EncodeSwirlBokeh(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                      const PassCommandBuffer& commandBuffer, const PassTexture& input,
                      const PassTexture& output, const MetalAnalogTvConstants& constants, std::uint32_t width,
                      std::uint32_t height, std::string* error);
bool EncodeAnalogTv(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                    const PassCommandBuffer& commandBuffer, const PassTexture& input,
                    const PassTexture& output, const MetalAnalogTvConstants& constants, std::uint32_t width,
                    std::uint32_t height, std::string* error);

/// Encodes "apertureLayerPass" from the layer drawn alone (`input`) into the
/// placement surface; false without a message of its own (the composite pass
/// reports "Metal could not encode the Aperture placement pass.").
bool EncodeAperturePlacement(const StylisedPassState& state, const PassCommandBuffer& commandBuffer,
                             const PassTexture& input, const MetalApertureConstants& constants);

/// The 1 x 1 transparent destination, made once.
bool EnsureZeroDestination(zo::platform::SoftGpuDevice* device, StylisedPassState* state, std::string* error);
/// The placement surface at width x height, made again when the size changes.
bool EnsurePlacementSurface(zo::platform::SoftGpuDevice* device, StylisedPassState* state,
                            std::uint32_t width, std::uint32_t height, std::string* error);

}  // namespace rmt::gfx
