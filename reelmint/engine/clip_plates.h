#pragma once
// Clip plates: a media layer with its pixel effects already composited into a
// surface of the picture's own size. While the layer's inputs stay the same
// the renderer shows the stored plate instead of running the effect stack
// again. This file decides which layers may be plated, forms a plate's
// identity, bakes a plate and installs it on a layer, and keeps the plate
// map within its budget. Runs on the render worker thread.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "reelmint/engine/plan_renderer.h"
#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/gfx/composite_request.h"

namespace rmt::engine {

/// Two hashes of the same inputs combined in different orders: together a
/// 128-bit identity of a plate.
struct ClipPlateKey {
  uint64_t first = 0;
  uint64_t second = 0;
  bool operator==(const ClipPlateKey&) const = default;
};

/// A layer may be plated: not final quality; while playing only a still
/// image or a frozen clip whose pixel effects do not change with time; no
/// preview look; a plain video layer with at least one pixel effect at the
/// clip time.
bool ClipPlateEligible(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan, bool finalQuality,
                       bool playing);

/// The plate's identity for a picture of `width` × `height`: the clip, its
/// media and source range, the plan's output colour, and every pixel effect
/// at the clip time. Caption titles are hashed with `titles` (0 without).
ClipPlateKey MakeClipPlateKey(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan, int32_t width,
                              int32_t height, TitlePictureSource* titles = nullptr);

/// The key of the renderer's plate map.
uint64_t ClipPlateCacheKey(const ClipPlateKey& key, long long sourceTime, int32_t width, int32_t height);

/// The layer shows `surface` (premultiplied, in `transfer` and `primaries`)
/// instead of its picture, without effects, exposures or a blend frame.
void ApplyPlatedSurface(gfx::CompositeLayer& layer, const gfx::CompositeSurface& surface,
                        gfx::CompositeTransfer transfer, gfx::CompositePrimaries primaries);

/// The composite request that bakes `layer`'s picture with its effects into
/// a 16-bit linear surface of the picture's size. Only what happens to the
/// picture itself is baked: placement, opacity, blending, masks, borders and
/// reveals stay with the layer that shows the plate.
gfx::CompositeRequest ClipPlateBakeRequest(const gfx::CompositeLayer& layer,
                                           const gfx::CompositeRequest& main);

/// A baked plate in the renderer's plate map.
struct ClipPlateState {
  gfx::CompositeSurface surface;
  uint64_t lastUsed = 0;
  uint64_t bytes = 0;
};
using ClipPlateMap = std::unordered_map<uint64_t, ClipPlateState>;

/// What the plate map holds after an eviction, and how many were evicted.
struct ClipPlateSweep {
  uint64_t entries = 0;
  uint64_t bytes = 0;
  uint64_t evictions = 0;
};
/// Evicts plates idle for more than 120 requests, then the least recently
/// used ones while the map holds more than 64 MiB (never one used by the
/// request `serial`).
ClipPlateSweep EvictClipPlates(ClipPlateMap& plates, uint64_t serial);

}  // namespace rmt::engine
