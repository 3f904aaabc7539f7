#pragma once
// The render worker's sweep of its decoder maps after a request: decoders the
// request did not use are parked, handed on for retirement or destroyed, so
// that idle clips give their memory back while their open decoders stay
// reusable through the shared pool. Runs on the worker thread.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "reelmint/engine/layer_decoding.h"

namespace rmt::engine {

/// Decoders leaving a map whose closing should not delay the next frame.
using RetiringDecoders = std::vector<std::unique_ptr<LayerDecoderState>>;

/// Primary decoders not stamped with `serial` leave `primary`: an open one
/// whose file another open decoder of the map also reads goes to `retiring`;
/// any other open one is parked in `pool` (when given) for `device`; the rest
/// are destroyed. Returns how many were parked.
uint32_t SweepUnusedPrimaryDecoders(LayerDecoderMap& primary, uint64_t serial, media::DecoderPool* pool,
                                    const zo::ui::GraphicsDevice* device, RetiringDecoders& retiring);

/// Decoders of `map` not stamped with `serial` move to `retiring`.
void RetireUnusedDecoders(LayerDecoderMap& map, uint64_t serial, RetiringDecoders& retiring);

/// Decoders of `map` not stamped with `serial` are destroyed.
void DestroyUnusedDecoders(LayerDecoderMap& map, uint64_t serial);

/// Lets every decoder of `maps` try optimized media again (after the
/// document changed, regenerated optimized files may decode).
void ClearOriginalFallback(std::initializer_list<LayerDecoderMap*> maps);

}  // namespace rmt::engine
