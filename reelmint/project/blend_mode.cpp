#include "reelmint/project/blend_mode.h"

#include <array>

namespace rmt::project {
namespace {

constexpr std::array<const wchar_t*, 14> kNames = {
    L"Normal",     L"Multiply",   L"Screen",     L"Overlay",    L"Darken",    L"Lighten", L"Color Dodge",
    L"Color Burn", L"Hard Light", L"Soft Light", L"Difference", L"Exclusion", L"Add",     L"Subtract",
};

}  // namespace

const wchar_t* BlendModeName(BlendMode mode) {
  const auto index = static_cast<int32_t>(mode);
  if (index < 0 || index >= static_cast<int32_t>(kNames.size())) return kNames[0];
  return kNames[static_cast<size_t>(index)];
}

BlendMode BlendModeFromName(std::wstring_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<BlendMode>(i);
  }
  return BlendMode::Normal;
}

}  // namespace rmt::project
