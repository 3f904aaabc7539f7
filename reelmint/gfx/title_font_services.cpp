#include "reelmint/gfx/title_font_services.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "zo/core/text.h"
#include "zo/ui/shipped_face.h"

namespace rmt::gfx::font_services {
namespace {

struct MappedCollection {
  std::mutex mutex;
  std::vector<std::filesystem::path> files;
  std::vector<zo::ui::FontDescriptor> faces;
  // The bytes of every file ever mapped, kept for the process: faces made
  // from memory require their bytes to outlive every font of them.
  std::map<std::filesystem::path, std::deque<std::vector<unsigned char>>> bytes;
  std::atomic<std::uint64_t> generation{0};
};

MappedCollection& Mapped() {
  static MappedCollection* collection = new MappedCollection();  // faces may be used until exit
  return *collection;
}

bool SameFamily(std::string_view utf8Family, std::wstring_view family) {
  const std::wstring wide = zo::ToWide(utf8Family);
  return wide.size() == family.size() && zo::EqualsNoCase(wide, family);
}

// Called under the collection's mutex.
zo::ui::FontDescriptor LoadFace(MappedCollection& collection, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) return nullptr;
  auto& versions = collection.bytes[path];
  for (const std::vector<unsigned char>& known : versions) {
    if (known == data) return zo::ui::FaceFromMemory({known.data(), known.size()});
  }
  versions.push_back(std::move(data));
  const std::vector<unsigned char>& kept = versions.back();
  return zo::ui::FaceFromMemory({kept.data(), kept.size()});
}

}  // namespace

std::uint64_t FontCatalogGeneration() { return 0; }

std::uint64_t MappedFontCollectionGeneration() { return Mapped().generation.load(std::memory_order_acquire); }

bool IsEmbeddedFontFamily(std::wstring_view family) {
  if (family.empty()) return false;
  auto named = [family](std::wstring_view name) {
    return family.size() == name.size() && zo::EqualsNoCase(family, name);
  };
  std::string_view face;
  if (named(L"Urbanist") || named(L"Satoshi")) {
    face = "Urbanist-Regular";
  } else if (named(L"Silkscreen")) {
    face = "Silkscreen-Regular";
  } else if (zo::IsSuiteDosFontFamily(family)) {
    face = "unscii-16";
  } else {
    return false;
  }
  return zo::ui::CopyShippedFaceDescriptor(face) != nullptr;
}

bool FontFamilyAvailable(std::wstring_view family) {
  if (family.empty()) return false;
  if (IsEmbeddedFontFamily(family)) return true;
  for (const zo::ui::FontDescriptor& face : zo::ui::CatalogueFaces()) {
    if (SameFamily(face->family, family)) return true;
  }
  return false;
}

bool MappedFontFamilyAvailable(std::wstring_view family) {
  if (family.empty()) return false;
  MappedCollection& collection = Mapped();
  std::lock_guard<std::mutex> lock(collection.mutex);
  for (const zo::ui::FontDescriptor& face : collection.faces) {
    if (SameFamily(face->family, family)) return true;
  }
  return false;
}

void SetMappedFontFiles(std::vector<std::filesystem::path> paths) {
  std::erase_if(paths, [](const std::filesystem::path& path) { return path.empty(); });
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  MappedCollection& collection = Mapped();
  std::lock_guard<std::mutex> lock(collection.mutex);
  if (paths == collection.files) return;
  std::vector<zo::ui::FontDescriptor> faces;
  for (const std::filesystem::path& path : paths) {
    if (zo::ui::FontDescriptor face = LoadFace(collection, path)) faces.push_back(std::move(face));
  }
  collection.files = std::move(paths);
  collection.faces = std::move(faces);
  collection.generation.fetch_add(1, std::memory_order_acq_rel);
}

zo::ui::FontDescriptor MappedFontFace(std::wstring_view family, bool bold, bool italic) {
  if (family.empty()) return nullptr;
  MappedCollection& collection = Mapped();
  std::lock_guard<std::mutex> lock(collection.mutex);
  zo::ui::FontDescriptor best;
  auto rank = [bold, italic](const zo::ui::FontFaceInfo& face) {
    return std::make_pair(face.italic != italic ? 1 : 0, std::abs(face.weight - (bold ? 700 : 400)));
  };
  for (const zo::ui::FontDescriptor& face : collection.faces) {
    if (!SameFamily(face->family, family)) continue;
    if (best == nullptr || rank(*face) < rank(*best)) best = face;
  }
  return best;
}

}  // namespace rmt::gfx::font_services
