#include "zo/core/look_presets.h"

#include "zo/core/look_presets_rows.h"

namespace zo::look {

const std::vector<LookPreset>& LookPresetCatalog() {
  static const std::vector<LookPreset> catalog = [] {
    const std::span<const detail::LookPresetRow> rows = detail::LookPresetRows();
    std::vector<LookPreset> presets;
    presets.reserve(rows.size());
    for (const detail::LookPresetRow& row : rows) {
      presets.push_back({row.name, row.category, row.description, {row.values.begin(), row.values.end()}});
    }
    return presets;
  }();
  return catalog;
}

int FindLookPreset(std::wstring_view name) {
  const std::vector<LookPreset>& catalog = LookPresetCatalog();
  for (size_t i = 0; i < catalog.size(); ++i) {
    if (std::wstring_view(catalog[i].name) == name) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::wstring_view> LookCategories() {
  std::vector<std::wstring_view> categories;
  for (const LookPreset& preset : LookPresetCatalog()) {
    const std::wstring_view category(preset.category);
    bool seen = false;
    for (std::wstring_view known : categories) {
      if (known == category) {
        seen = true;
        break;
      }
    }
    if (!seen) categories.push_back(category);
  }
  return categories;
}

}  // namespace zo::look
