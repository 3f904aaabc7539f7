#pragma once
// The layer effect stack: a clip's project effects at one time turned into the
// compositor's effect entries, one builder per effect family. Every builder
// starts from the default entry (kind 2, all slots 0, mix slot 100, default
// gradient, zero particle block), reads parameters by name (a missing one
// reads 0) and narrows each value to float. Nothing here fails or reports.
//
// Three times enter: `effectTicks` evaluates the parameter curves,
// `programTicks` drives the running clocks of animated families and
// `sourceTicks` samples a stabilization path.
//
// Pure functions of their arguments (the stabilize effect also asks the
// process-wide correction source); any thread.

#include <cstdint>
#include <utility>
#include <vector>

#include "reelmint/gfx/composite_request.h"

namespace rmt::project {
struct Clip;
struct Effect;
struct MediaItem;
}  // namespace rmt::project

namespace rmt::engine {

struct EffectPreviewFlags;  // program_frame_plan.h

/// Where the stabilize effect gets its correction: the offset (dx, dy, as
/// fractions of the frame's width and height) of `item`'s stabilization
/// analysis, whose correction path is smoothed by `smoothness` (0..1),
/// sampled at `sourceTicks` and scaled by `strength` (0..1). Called from any
/// render thread, only for an analysis that has samples and is not stale.
using StabilizationCorrectionSource = std::pair<float, float> (*)(const project::MediaItem& item,
                                                                  double smoothness, long long sourceTicks,
                                                                  double strength);

/// Replaces the correction source (by default the process-wide stabilization
/// path store sampled with rmt::media::SampleStabilizationCorrection); null
/// removes it, and stabilize then places the layer by its zoom alone, as for
/// a missing analysis.
void SetStabilizationCorrectionSource(StabilizationCorrectionSource source);

/// The entry every builder starts from.
gfx::CompositeEffect DefaultCompositeEffect();

/// The stack of `clip` at one time, in list order. `mediaItem` (may be null)
/// feeds the stabilize effect; `overrideEffect` (may be null) is a preview
/// effect: a look takes the place of the clip's look, any other type is added
/// after the clip's last effect. Disabled effects, audio effects, the hidden
/// effect (a non-zero id equal to `previewFlags.hiddenEffectId`), placement
/// effects other than the aperture and types handled by other stages give no
/// entry. The list is not capped.
std::vector<gfx::CompositeEffect> BuildLayerEffects(
    const project::Clip& clip, const project::MediaItem* mediaItem, long long sourceTicks, int32_t layerWidth,
    int32_t layerHeight, long long effectTicks, long long programTicks, const project::Effect* overrideEffect,
    EffectPreviewFlags previewFlags);

/// Writes the keyer slots of a luma or chroma key: [4] "Choke", [5] "View"
/// when the preview asks for the matte view, else 0. Null does nothing.
void WriteKeyerPreviewSlots(const project::Effect& effect, long long effectTicks,
                            EffectPreviewFlags previewFlags, gfx::CompositeEffect* compositeEffect);

/// Creative family (types 19..30), kind 9.
gfx::CompositeEffect BuildCreativeEffect(const project::Effect& effect, long long effectTicks,
                                         long long programTicks);
/// Tape family (types 13..17), kind 11.
gfx::CompositeEffect BuildTapeEffect(const project::Effect& effect, long long effectTicks,
                                     long long programTicks);
/// Post effects (types 93..122), kind type - 76, knobs from the post-effect table.
gfx::CompositeEffect BuildPostFxEffect(const project::Effect& effect, long long effectTicks,
                                       long long programTicks);
/// Analog TV (124), kind 48.
gfx::CompositeEffect BuildAnalogTvEffect(const project::Effect& effect, long long effectTicks,
                                         long long programTicks);
/// Receiver (173), kind 50.
gfx::CompositeEffect BuildReceiverEffect(const project::Effect& effect, long long effectTicks,
                                         long long programTicks);
/// Chromatic zoom (174), kind 51.
gfx::CompositeEffect BuildChromaticZoomEffect(const project::Effect& effect, long long effectTicks,
                                              long long programTicks);
/// Picture tube (175), kind 52.
gfx::CompositeEffect BuildPictureTubeEffect(const project::Effect& effect, long long effectTicks,
                                            long long programTicks);
/// Lens family (types 79..83), kind 16.
gfx::CompositeEffect BuildLensEffect(const project::Effect& effect, long long effectTicks);
/// Aperture (123), kind 47; writes no mix of its own.
gfx::CompositeEffect BuildApertureEffect(const project::Effect& effect, long long effectTicks);
/// Swirl bokeh (176), kind 53.
gfx::CompositeEffect BuildSwirlBokehEffect(const project::Effect& effect, long long effectTicks);
/// Analog finish (172), kind 49: the film parameters defaulted when not
/// finite, clamped and, for the discrete ones, rounded; [23] a 24 fps frame
/// counter of `clockTicks` wrapping at 65536.
gfx::CompositeEffect BuildFilmEmulationEffect(const project::Effect& effect, long long effectTicks,
                                              long long clockTicks);
/// Look (18), kind 8: the look payload in slots 0..127 unclamped, [88] the
/// grain seed of `clipId` and `programTicks`, [89] the wrapped milliseconds,
/// [90] 1 when the look needs the blur pyramid.
gfx::CompositeEffect BuildLookEffect(const project::Effect& effect, long long effectTicks, uint64_t clipId,
                                     long long programTicks);

}  // namespace rmt::engine
