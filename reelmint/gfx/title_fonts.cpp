#include "reelmint/gfx/title_fonts.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "reelmint/gfx/title_font_services.h"
#include "zo/core/text.h"
#include "zo/ui/shipped_face.h"

namespace rmt::gfx {
namespace {

constexpr std::size_t kMaxCachedResolutions = 64;

struct ResolutionKey {
  std::wstring family;
  std::uint64_t fontMediaId = 0;
  bool operator==(const ResolutionKey&) const = default;
};

struct ResolutionKeyHash {
  std::size_t operator()(const ResolutionKey& key) const {
    const std::size_t h = std::hash<std::wstring>()(key.family);
    return h ^ (std::hash<std::uint64_t>()(key.fontMediaId) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
  }
};

struct ResolutionCache {
  std::mutex mutex;
  std::unordered_map<ResolutionKey, TitleFontResolution, ResolutionKeyHash> entries;
  std::uint64_t catalogGeneration = 0;
  std::uint64_t mappedGeneration = 0;
};

ResolutionCache& Cache() {
  static ResolutionCache* cache = new ResolutionCache();
  return *cache;
}

bool IsNamed(std::wstring_view family, std::wstring_view name) {
  return family.size() == name.size() && zo::EqualsNoCase(family, name);
}

std::wstring FallbackFamily() {
  return font_services::IsEmbeddedFontFamily(L"Urbanist") ? L"Urbanist" : L"Inter";
}

TitleFontResolution Resolve(std::wstring_view family, std::uint64_t fontMediaId) {
  TitleFontResolution resolution;
  if (IsNamed(family, L"Urbanist") || IsNamed(family, L"Satoshi") || family.empty()) {
    resolution.family = FallbackFamily();
  } else if (zo::IsSuiteDosFontFamily(family)) {
    resolution.family = font_services::IsEmbeddedFontFamily(L"unscii") ? L"unscii" : FallbackFamily();
  } else if (fontMediaId != 0 && font_services::MappedFontFamilyAvailable(family)) {
    resolution.family = std::wstring(family);
  } else if (!font_services::FontFamilyAvailable(family)) {
    resolution.missingFamily = std::wstring(family);
    resolution.family = FallbackFamily();
    resolution.substituted = true;
  } else {
    resolution.family = std::wstring(family);
  }
  return resolution;
}

}  // namespace

TitleFontResolution ResolveTitleFont(std::wstring_view family, std::uint64_t fontMediaId) {
  const std::uint64_t catalog = font_services::FontCatalogGeneration();
  const std::uint64_t mapped = font_services::MappedFontCollectionGeneration();
  ResolutionCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (catalog != cache.catalogGeneration || mapped != cache.mappedGeneration) {
    cache.entries.clear();
    cache.catalogGeneration = catalog;
    cache.mappedGeneration = mapped;
  }
  ResolutionKey key{std::wstring(family), fontMediaId};
  if (auto found = cache.entries.find(key); found != cache.entries.end()) return found->second;
  TitleFontResolution resolution = Resolve(family, fontMediaId);
  if (cache.entries.size() >= kMaxCachedResolutions) cache.entries.clear();
  cache.entries.emplace(std::move(key), resolution);
  return resolution;
}

zo::ui::FontDescriptor BundledTitleFontDescriptor(std::wstring_view family, bool bold) {
  if (IsNamed(family, L"Urbanist") || IsNamed(family, L"Satoshi")) {
    return zo::ui::CopyShippedFaceDescriptor(bold ? "Urbanist-Bold" : "Urbanist-Regular");
  }
  if (IsNamed(family, L"Silkscreen")) {
    return zo::ui::CopyShippedFaceDescriptor(bold ? "Silkscreen-Bold" : "Silkscreen-Regular");
  }
  if (zo::IsSuiteDosFontFamily(family)) return zo::ui::CopyShippedFaceDescriptor("unscii-16");
  return nullptr;
}

zo::ui::FontDescriptor TitleFontCollection(std::wstring_view family, std::uint64_t fontMediaId) {
  if (fontMediaId != 0 && font_services::MappedFontFamilyAvailable(family)) {
    return font_services::MappedFontFace(family, false, false);
  }
  static const zo::ui::FontDescriptor urbanist = BundledTitleFontDescriptor(L"Urbanist", false);
  static const zo::ui::FontDescriptor silkscreen = BundledTitleFontDescriptor(L"Silkscreen", false);
  static const zo::ui::FontDescriptor unscii = BundledTitleFontDescriptor(L"unscii", false);
  if (IsNamed(family, L"Urbanist") || IsNamed(family, L"Satoshi")) return urbanist;
  if (IsNamed(family, L"Silkscreen")) return silkscreen;
  if (zo::IsSuiteDosFontFamily(family)) return unscii;
  return nullptr;
}

void SyncTitleFontFiles(const std::vector<std::filesystem::path>& paths) { font_services::SetMappedFontFiles(paths); }

}  // namespace rmt::gfx
