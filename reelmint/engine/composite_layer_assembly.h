#pragma once
// Composite layer assembly: one planned video layer and the picture made for
// it become the compositor's layer record (picture, colour tags, placement
// with the "Follow" framing, UV transform, crop, "Border" and its shadow,
// opacity and title animation, blend and reveal values, alpha handling and
// the effect stack); and the composite request of a whole plan is started
// from the plan's output description.
//
// The effect stack itself is made by the layer effect builders, reached
// through `LayerEffectBuilder`; without one a layer gets no effect entries
// (callers that cannot accept that ask `LayerNeedsEffectBuilder` first).
// Runs on the render worker thread; the only shared service touched is the
// follow-camera store, which locks on its own.

#include <cstdint>
#include <optional>
#include <vector>

#include "reelmint/gfx/composite_request.h"
#include "reelmint/project/color_description.h"

namespace rmt::project {
struct BackdropInstance;
struct Clip;
struct Effect;
struct Mask;
struct MediaItem;
struct ParticleInstance;
}  // namespace rmt::project

namespace rmt::media {
struct VideoFrame;
}

namespace rmt::engine {

struct EffectPreviewFlags;
struct ProgramFramePlan;
struct ProgramVideoLayerPlan;

/// What the layer effect builder is given for one layer.
struct LayerEffectInputs {
  const project::Clip* clip = nullptr;
  const project::MediaItem* media = nullptr;
  long long sourceTime = 0;
  int32_t pictureWidth = 0;
  int32_t pictureHeight = 0;
  long long clipTime = 0;
  long long programTime = 0;
  const project::Effect* overrideEffect = nullptr;
  const EffectPreviewFlags* previewFlags = nullptr;
};

/// The seam to the layer effect stack builder and the generator effect
/// builders. Called on the render worker thread only.
class LayerEffectBuilder {
 public:
  virtual ~LayerEffectBuilder() = default;
  /// The clip's effect stack for one frame, in order.
  virtual std::vector<gfx::CompositeEffect> BuildLayerEffects(const LayerEffectInputs& inputs) = 0;
  /// The generator entry of a backdrop clip.
  virtual gfx::CompositeEffect BuildBackdropEffect(const project::BackdropInstance& backdrop, long long clipTime,
                                                   long long generatorTime, uint64_t clipId) = 0;
  /// The generator entry of a particle clip.
  virtual gfx::CompositeEffect BuildParticleEffect(const project::ParticleInstance& particle, long long clipTime,
                                                   long long generatorTime) = 0;
  /// The entry of a Look effect (the plan's output look) at a time.
  virtual gfx::CompositeEffect BuildLookEffect(const project::Effect& look, long long time) = 0;
};

/// True when the layer's composite record needs entries only the effect
/// builder can make: an enabled effect on the clip, a generator clip, or an
/// auditioned effect.
bool LayerNeedsEffectBuilder(const ProgramVideoLayerPlan& layer, const project::Effect* overrideEffect);

gfx::CompositeTransfer CompositeTransferFor(project::ColorTransfer transfer);
gfx::CompositePrimaries CompositePrimariesFor(project::ColorPrimaries primaries);

/// The per-frame phase in [0, 1) of a plan time (a SplitMix64 mix of it).
float CompositeFramePhase(long long time);

/// The request a plan's layers are composited into, before any layer:
/// render size, transparency, per-frame phase, output colour description,
/// blend space, bit depth and scaling quality. Output treatments are copied
/// separately (`CopyOutputTreatments`), at their boundary.
gfx::CompositeRequest StartCompositeRequest(const ProgramFramePlan& plan);

/// True when the plan asks for tone mapping, an output look or LUT, or SDR
/// conform.
bool PlanWantsOutputTreatments(const ProgramFramePlan& plan);

/// Copies the plan's output treatments into the request with the boundary at
/// the request's current layer count. `outputLook` is the built look entry,
/// or none.
void CopyOutputTreatments(const ProgramFramePlan& plan, const std::optional<gfx::CompositeEffect>& outputLook,
                          gfx::CompositeRequest& request);

/// Builds the layer record of `layer` showing `frame`. Never fails: missing
/// data leaves the record's start values in place. `effects` may be null.
gfx::CompositeLayer BuildCompositeLayer(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame,
                                        int32_t canvasWidth, int32_t canvasHeight, int32_t outputWidth,
                                        int32_t outputHeight, long long programTime,
                                        const project::Effect* overrideEffect, LayerEffectBuilder* effects);

/// The raster size of a clip mask: masks made only of object contours
/// with score images are drawn at three times the score size (16 x 16 for
/// tiny ones), capped by (width, height); anything else at (width, height).
void ChooseMaskRasterSize(const project::Mask& mask, int32_t width, int32_t height, int32_t& outWidth,
                          int32_t& outHeight);

}  // namespace rmt::engine
