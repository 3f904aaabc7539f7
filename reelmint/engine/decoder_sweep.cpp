#include "reelmint/engine/decoder_sweep.h"

#include <algorithm>
#include <utility>

namespace rmt::engine {

namespace {

bool Unused(const std::unique_ptr<LayerDecoderState>& state, uint64_t serial) {
  return state == nullptr || state->lastUsed != serial;
}

bool OtherReadsSameFile(const LayerDecoderMap& map, uint64_t key, const LayerDecoderState& state) {
  return std::any_of(map.begin(), map.end(), [&](const auto& entry) {
    return entry.first != key && entry.second != nullptr && entry.second->decoder.IsOpen() &&
           entry.second->path == state.path;
  });
}

}  // namespace

uint32_t SweepUnusedPrimaryDecoders(LayerDecoderMap& primary, uint64_t serial, media::DecoderPool* pool,
                                    const zo::ui::GraphicsDevice* device, RetiringDecoders& retiring) {
  uint32_t parked = 0;
  for (auto it = primary.begin(); it != primary.end();) {
    std::unique_ptr<LayerDecoderState>& state = it->second;
    if (!Unused(state, serial)) {
      ++it;
      continue;
    }
    if (state != nullptr && state->decoder.IsOpen()) {
      if (OtherReadsSameFile(primary, it->first, *state)) {
        retiring.push_back(std::move(state));
      } else if (pool != nullptr) {
        ParkLayerDecoder(*state, *pool, device);
        ++parked;
      }
    }
    it = primary.erase(it);
  }
  return parked;
}

void RetireUnusedDecoders(LayerDecoderMap& map, uint64_t serial, RetiringDecoders& retiring) {
  for (auto it = map.begin(); it != map.end();) {
    if (!Unused(it->second, serial)) {
      ++it;
      continue;
    }
    if (it->second != nullptr) retiring.push_back(std::move(it->second));
    it = map.erase(it);
  }
}

void DestroyUnusedDecoders(LayerDecoderMap& map, uint64_t serial) {
  std::erase_if(map, [serial](const auto& entry) { return Unused(entry.second, serial); });
}

void ClearOriginalFallback(std::initializer_list<LayerDecoderMap*> maps) {
  for (LayerDecoderMap* map : maps) {
    if (map == nullptr) continue;
    for (auto& entry : *map) {
      if (entry.second != nullptr) entry.second->originalFallback = false;
    }
  }
}

}  // namespace rmt::engine
