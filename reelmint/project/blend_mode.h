#pragma once
// How a clip's picture combines with what lies below it. The display names are
// also the names stored in project files, matched exactly.

#include <cstdint>
#include <string_view>

namespace rmt::project {

enum class BlendMode : int32_t {
  Normal = 0,
  Multiply = 1,
  Screen = 2,
  Overlay = 3,
  Darken = 4,
  Lighten = 5,
  ColorDodge = 6,
  ColorBurn = 7,
  HardLight = 8,
  SoftLight = 9,
  Difference = 10,
  Exclusion = 11,
  Add = 12,
  Subtract = 13,
};

// "Normal" for values outside the table.
const wchar_t* BlendModeName(BlendMode mode);
// The mode whose name matches exactly (case and spaces included), else Normal.
BlendMode BlendModeFromName(std::wstring_view name);

}  // namespace rmt::project
