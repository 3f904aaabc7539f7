#include "zo/platform/embedded_resources.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace zo::platform {
namespace {

struct ImageRegistry {
  std::mutex mutex;
  std::vector<std::span<const EmbeddedImage>> tables;
  // Keys view the names inside the registered static tables.
  std::unordered_map<std::string_view, const EmbeddedImage*> byName;
};

ImageRegistry& Registry() {
  static ImageRegistry* registry = new ImageRegistry();  // used during static init and exit alike
  return *registry;
}

}  // namespace

bool RegisterEmbeddedImages(std::span<const EmbeddedImage> images) {
  ImageRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.tables.push_back(images);
  for (const EmbeddedImage& image : images) {
    if (image.name.empty() || image.data == nullptr || image.size == 0) continue;
    registry.byName.try_emplace(image.name, &image);
  }
  return true;
}

const EmbeddedImage* FindEmbeddedImage(std::string_view name) {
  if (name.empty()) return nullptr;
  ImageRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto found = registry.byName.find(name);
  return found == registry.byName.end() ? nullptr : found->second;
}

std::size_t EmbeddedImageCount() {
  ImageRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.byName.size();
}

std::span<const EmbeddedFontResource> EmbeddedFontResources() {
  // The build links in no font files yet: the table is empty, so every
  // lookup reports the font as missing.
  return {};
}

const EmbeddedFontResource* FindEmbeddedFont(std::string_view fileName) {
  for (const EmbeddedFontResource& font : EmbeddedFontResources()) {
    if (font.fileName == fileName) return &font;
  }
  return nullptr;
}

}  // namespace zo::platform
