#include "reelmint/assets/compiled_assets.h"

namespace rmt::assets {

const CompiledAssetEntry* FindCompiledAsset(std::string_view relativePath) {
  for (const CompiledAssetEntry& entry : CompiledAssetTable()) {
    if (entry.relativePath == relativePath) return &entry;
  }
  return nullptr;
}

}  // namespace rmt::assets
