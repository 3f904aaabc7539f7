#pragma once
// One row of a menu: a command, a submenu header or a separator. A plain
// value; copies are deep.
//
// An item with `id` 0, empty `text` and no `children` is a separator. An item
// with children is a submenu header and chooses nothing itself.

#include <string>
#include <vector>

#include "zo/core/color.h"

namespace zo::ui {

struct MenuItem {
  int id = 0;         // the command handed to the choice callback; 0 chooses nothing
  std::wstring text;  // the label, optionally a tab and the shortcut text
  std::vector<MenuItem> children;
  bool checked = false;
  std::vector<Color> swatches;  // a colour row: swatch i chooses id + i
  int selectedSwatch = -1;      // -1: none
  bool enabled = true;
  bool translateText = true;  // text and tooltip are English and translated when shown
  std::wstring tooltip;
};

}  // namespace zo::ui
