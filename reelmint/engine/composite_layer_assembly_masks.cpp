#include "reelmint/engine/composite_layer_assembly_masks.h"

#include <algorithm>

#include "reelmint/engine/composite_layer_assembly.h"
#include "reelmint/project/clip.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

bool NeverSet(const std::weak_ptr<zo::ui::GraphicsDevice>& device) {
  const std::weak_ptr<zo::ui::GraphicsDevice> empty;
  return !device.owner_before(empty) && !empty.owner_before(device);
}

// Entries of other or vanished devices cannot be shown on this one; entries
// without a device survive only while there is no current device either.
void DropOtherDevices(AlphaMaskCache& cache, const std::shared_ptr<zo::ui::GraphicsDevice>& device) {
  std::erase_if(cache, [&](const AlphaMaskCacheEntry& entry) {
    if (NeverSet(entry.device)) return device != nullptr;
    const std::shared_ptr<zo::ui::GraphicsDevice> owner = entry.device.lock();
    return owner == nullptr || owner != device;
  });
}

void Attach(gfx::CompositeLayer& layer, const std::shared_ptr<zo::ui::GraphicsTexture>& texture) {
  layer.alphaMask = texture->NativeTexture();
  layer.alphaMaskOwner = texture;
}

uint64_t CacheBytes(const AlphaMaskCache& cache) {
  uint64_t bytes = 0;
  for (const AlphaMaskCacheEntry& entry : cache) bytes += entry.bytes;
  return bytes;
}

}  // namespace

void AttachAlphaMask(gfx::CompositeLayer& layer, const project::Clip& clip, long long maskTime, long long sourceTime,
                     int32_t frameWidth, int32_t frameHeight, const std::shared_ptr<zo::ui::GraphicsDevice>& device,
                     AlphaMaskCache& cache, const MaskRasterizeFunction& rasterize) {
  const bool effectMask = std::any_of(clip.effects.begin(), clip.effects.end(),
                                      [](const project::Effect& e) { return e.enabled && e.maskId != 0; });
  if (effectMask) {
    layer.error = "Per-effect mask rendering is not available in this build.";
    return;
  }
  if (clip.alphaMaskId == 0) return;
  const project::Mask* mask = clip.FindMask(clip.alphaMaskId);
  if (mask == nullptr) {
    layer.error = "The clip references a missing mask.";
    return;
  }
  if (project::MaskOptionValue(*mask, L"Enabled", maskTime) < 0.5) return;

  project::Mask frozen = *mask;
  project::VisitMaskCurves(frozen, [maskTime](zo::Curve& curve) { curve = zo::Curve{curve.Evaluate(maskTime), {}}; });
  if (!project::ResolveMaskTracking(frozen, sourceTime, &layer.error)) return;

  DropOtherDevices(cache, device);
  int32_t rasterWidth = 0;
  int32_t rasterHeight = 0;
  ChooseMaskRasterSize(frozen, layer.sourceWidth, layer.sourceHeight, rasterWidth, rasterHeight);

  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->device.lock() == device && it->frameWidth == frameWidth && it->frameHeight == frameHeight &&
        it->rasterWidth == rasterWidth && it->rasterHeight == rasterHeight && it->mask == frozen) {
      Attach(layer, it->texture);
      std::rotate(it, it + 1, cache.end());  // now the most recently used
      return;
    }
  }

  if (!rasterize) {
    layer.error = "The clip mask rasteriser is not available in this build.";
    return;
  }
  if (rasterWidth < 1 || rasterHeight < 1) {
    layer.error = "The clip mask has no area to draw.";
    return;
  }
  project::MaskRaster raster;
  if (!rasterize(frozen, 0, frameWidth, frameHeight, rasterWidth, rasterHeight, raster, layer.error)) return;
  const std::size_t pixels = static_cast<std::size_t>(rasterWidth) * static_cast<std::size_t>(rasterHeight);
  if (raster.width != rasterWidth || raster.height != rasterHeight || raster.alpha.size() != pixels) {
    layer.error = "The clip mask rasteriser returned a raster of the wrong size.";
    return;
  }
  std::vector<uint8_t> bgra(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    const uint8_t v = raster.alpha[i];
    bgra[i * 4 + 0] = v;
    bgra[i * 4 + 1] = v;
    bgra[i * 4 + 2] = v;
    bgra[i * 4 + 3] = 255;
  }
  std::shared_ptr<zo::ui::GraphicsTexture> texture =
      device != nullptr ? device->CreateBgra8Texture(bgra.data(), rasterWidth, rasterHeight) : nullptr;
  if (texture == nullptr || texture->NativeTexture() == nullptr) {
    layer.error = "The graphics device could not upload the clip mask.";
    return;
  }
  Attach(layer, texture);

  const uint64_t bytes = static_cast<uint64_t>(pixels) * 4;
  if (bytes > kAlphaMaskCacheBytes) return;  // shown, but too large to keep
  uint64_t held = CacheBytes(cache);
  while (!cache.empty() && (held + bytes > kAlphaMaskCacheBytes || cache.size() >= kAlphaMaskCacheEntries)) {
    held -= cache.front().bytes;
    cache.erase(cache.begin());
  }
  AlphaMaskCacheEntry entry;
  entry.mask = std::move(frozen);
  entry.frameWidth = frameWidth;
  entry.frameHeight = frameHeight;
  entry.rasterWidth = rasterWidth;
  entry.rasterHeight = rasterHeight;
  entry.device = device;
  entry.texture = std::move(texture);
  entry.bytes = bytes;
  cache.push_back(std::move(entry));
}

}  // namespace rmt::engine
