#pragma once
// The items of an interface-language menu: "System Default" (translated when
// shown), a separator, then each offered language by its native name (never
// translated). Item k of the list has the identifier base + k; the separator
// has 0. The item whose code equals `current` exactly is checked.
//
// Any thread (it only reads the language list).

#include <string_view>
#include <vector>

#include "zo/ui/menu_item.h"

namespace zo::ui {

std::vector<MenuItem> BuildLanguageMenuItems(int baseCommand, std::wstring_view currentCode);

}  // namespace zo::ui
