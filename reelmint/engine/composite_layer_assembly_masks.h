#pragma once
// A clip's alpha mask on its composite layer: the mask frozen at the frame's
// time, rasterised, uploaded and kept in a small per-worker cache so an
// unanimated mask is drawn once. Render worker thread only; the cache
// belongs to the worker and is not locked.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/gfx/composite_request.h"
#include "reelmint/project/mask.h"

namespace zo::ui {
class GraphicsDevice;
class GraphicsTexture;
}  // namespace zo::ui

namespace rmt::project {
struct Clip;
}

namespace rmt::engine {

/// One uploaded mask raster.
struct AlphaMaskCacheEntry {
  project::Mask mask;  // frozen at its time, tracking resolved
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t rasterWidth = 0;
  int32_t rasterHeight = 0;
  std::weak_ptr<zo::ui::GraphicsDevice> device;
  std::shared_ptr<zo::ui::GraphicsTexture> texture;
  uint64_t bytes = 0;
};

/// Least recently used first; at most 8 entries and 64 MiB.
using AlphaMaskCache = std::vector<AlphaMaskCacheEntry>;

inline constexpr std::size_t kAlphaMaskCacheEntries = 8;
inline constexpr uint64_t kAlphaMaskCacheBytes = 67108864;

/// Rasterises a mask at a time into `out` (one coverage byte per pixel, top
/// row first) for a frame of the given size; false with `error` set.
using MaskRasterizeFunction =
    std::function<bool(const project::Mask& mask, long long time, int32_t frameWidth, int32_t frameHeight,
                       int32_t rasterWidth, int32_t rasterHeight, project::MaskRaster& out, std::string& error)>;

/// Attaches the clip's alpha mask ("alphaMaskId") to `layer`, sized from the
/// layer's picture; problems go to the layer's error text. An empty
/// `rasterize` is a rasteriser this build lacks, reported as such.
void AttachAlphaMask(gfx::CompositeLayer& layer, const project::Clip& clip, long long maskTime, long long sourceTime,
                     int32_t frameWidth, int32_t frameHeight, const std::shared_ptr<zo::ui::GraphicsDevice>& device,
                     AlphaMaskCache& cache, const MaskRasterizeFunction& rasterize);

}  // namespace rmt::engine
