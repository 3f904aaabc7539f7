#include "reelmint/project/shipped_graphic_assets.h"

#include <mutex>

#include "reelmint/project/shipped_asset_extraction.h"
#include "zo/platform/app_paths.h"

namespace rmt::project {

void EnsureShippedGraphicAssets() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Folders that cannot be resolved now are not retried in this process.
    const std::optional<zo::platform::AppPaths> paths = zo::platform::ResolveAppPaths();
    if (paths) detail::RunShippedAssetExtraction(*paths, detail::CompiledShippedAssets());
  });
}

std::filesystem::path ShippedGraphicAssetPath(std::string_view relativePath) {
  EnsureShippedGraphicAssets();
  const std::optional<zo::platform::AppPaths> paths = zo::platform::ResolveAppPaths();
  if (!paths) return {};
  return detail::LocateShippedAsset(*paths, relativePath);
}

std::filesystem::path ShippedFillerVocabularyPath() { return ShippedGraphicAssetPath(detail::kFillerAssetPath); }

std::vector<std::uint8_t> LoadCompiledShippedAsset(std::string_view relativePath) {
  const auto bytes = detail::UsableEntryBytes(detail::CompiledShippedAssets(), relativePath);
  if (!bytes) return {};
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

bool WriteShippedAssetBytesForTest(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  return detail::WriteFileAtomically(file.parent_path(), file, bytes);
}

std::string ShippedAssetStampForTest() { return detail::StampText(detail::CompiledShippedAssets()); }

}  // namespace rmt::project
