#pragma once
// The catalogue's constant rows, from which LookPresetCatalog builds its
// vector once. Internal to the look library.

#include <span>

#include "zo/core/look_presets.h"

namespace zo::look::detail {

struct LookPresetRow {
  const wchar_t* name;
  const wchar_t* category;
  const wchar_t* description;
  std::span<const LookPresetValue> values;
};

std::span<const LookPresetRow> LookPresetRows();

}  // namespace zo::look::detail
