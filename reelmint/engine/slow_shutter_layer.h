#pragma once
// Slow Shutter on a decoded video layer: which source frames are blended into
// the layer's picture, and the extra exposures themselves, decoded with the
// clip's exposure decoder. The decoder remembers the exposures of the last
// frame, so consecutive frames decode only the frames they do not share.
// Runs on the render worker thread.

#include <vector>

#include "reelmint/engine/decoded_layer.h"
#include "reelmint/gfx/composite_request.h"

namespace rmt::project {
struct Effect;
}

namespace rmt::engine {

/// The first enabled Slow Shutter of a layer that can take exposures (a
/// decoded media layer, not a still image, not a frozen clip); else null.
const project::Effect* SlowShutterOf(const ProgramVideoLayerPlan& layer);

/// What a Slow Shutter asks of one frame: its mix and glow (0..1) at the
/// clip time and the source times to blend, ascending; no times when the
/// mix is off or the media has no frame rate.
struct SlowShutterExposure {
  float mix = 0.0f;
  float glow = 0.0f;
  std::vector<long long> sampleTimes;
};
SlowShutterExposure PlanSlowShutter(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                    const project::Effect& effect);

struct ExposureOutcome {
  bool superseded = false;  // abandon the request
  bool hardwareDecoded = true;
};

/// Adds to `composite` one temporal sample per sample time, at most 16:
/// `frame` (the layer's own picture) for the source time itself, a stored
/// exposure of the clip's decoder in `exposureMap` when one covers the time,
/// else a frame decoded there; a frame of another size than `frame` is
/// skipped. The decoder then remembers the exposures used.
ExposureOutcome CollectSlowShutterExposures(const ProgramVideoLayerPlan& layer,
                                            const std::vector<long long>& sampleTimes,
                                            const media::VideoFrame& frame, gfx::CompositeLayer& composite,
                                            LayerDecoderMap& exposureMap, const DecodedLayerRequest& request,
                                            const DecodedLayerServices& services,
                                            const LayerConversionContext& context,
                                            LayerDecodeTimings& timings);

/// Destroys the exposure decoders not stamped with `serial`.
void RetireExposureDecoders(LayerDecoderMap& exposureMap, uint64_t serial);

}  // namespace rmt::engine
