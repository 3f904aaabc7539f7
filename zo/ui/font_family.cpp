#include "zo/ui/font_family.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "zo/core/active_theme.h"

namespace zo::ui {
namespace {

constexpr int kMaxDocumentFontFamilies = 512;

struct DocumentFontFamilies {
  DocumentFontFamilies() { ids.max_load_factor(1.0f); }

  std::mutex mutex;
  std::vector<std::wstring> names;
  std::unordered_map<std::wstring, FontFamily> ids;
};

DocumentFontFamilies& Families() {
  static DocumentFontFamilies families;
  return families;
}

}  // namespace

FontFamily RegisterFontFamily(std::wstring_view name) {
  if (name.empty()) return kUiFontFamily;
  DocumentFontFamilies& families = Families();
  std::lock_guard<std::mutex> lock(families.mutex);
  std::wstring key(name);
  if (const auto found = families.ids.find(key); found != families.ids.end()) return found->second;
  if (families.names.size() >= static_cast<std::size_t>(kMaxDocumentFontFamilies)) return kUiFontFamily;
  const auto value = static_cast<FontFamily>(families.names.size() + 2);
  families.names.push_back(key);
  families.ids.emplace(std::move(key), value);
  return value;
}

std::wstring FontFamilyNameOf(FontFamily family) {
  if (family == kMonoFontFamily) return std::wstring(GetTheme().monoFontFamily);
  if (IsDocumentFontFamily(family)) {
    DocumentFontFamilies& families = Families();
    std::lock_guard<std::mutex> lock(families.mutex);
    const std::size_t index = family - 2u;
    if (index < families.names.size()) return families.names[index];
  }
  return std::wstring(GetTheme().uiFontFamily);
}

std::size_t DocumentFontFamilyCount() {
  DocumentFontFamilies& families = Families();
  std::lock_guard<std::mutex> lock(families.mutex);
  return families.names.size();
}

int MaxDocumentFontFamilies() { return kMaxDocumentFontFamilies; }

}  // namespace zo::ui
