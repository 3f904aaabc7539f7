#pragma once
// Live overlays and the remainder plan. A frame splits into the live
// overlays (titles, graphics, backdrops, particles, captions: every layer of
// the overlay role) and the remainder (media, nested sequences, solids,
// adjustment layers). A pre-rendered timeline preview holds the remainder;
// during playback the worker shows its frame as one layer with the live
// overlays drawn on top. These functions decide whether that split is
// possible for a plan and perform it. Pure; any thread.

#include "reelmint/engine/program_frame_plan.h"

namespace rmt::engine {

/// True for a layer drawn live over a timeline preview.
bool IsLiveOverlayLayer(const ProgramVideoLayerPlan& layer);

/// Removes the overlays, also from (copies of) nested plans, and
/// reclassifies. Smart Transition sub-plans are left as they are.
void StripProgramOverlayLayers(ProgramFramePlan& plan);

/// True when a timeline preview frame should not stand in for this plan's
/// remainder: a remainder cheap enough to render live (class Direct or
/// SingleLayer), or no remainder besides particles.
bool RemainderIgnoresTimelinePreview(const ProgramFramePlan& plan);

/// True when no remainder layer lies above an overlay.
bool OverlaysSitAboveRemainder(const ProgramFramePlan& plan);

/// `remainder` holds the preview frame as its first layer; afterwards it is
/// `live` with its remainder layers replaced by that layer (stretched over
/// the output). An empty `remainder` becomes a copy of `live`.
void MergeLiveOverlaysOntoRemainder(ProgramFramePlan& remainder, const ProgramFramePlan& live);

}  // namespace rmt::engine
