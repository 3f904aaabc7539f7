#pragma once
// One row of a menu: a command, a submenu header or a separator; and one menu
// of a menu bar. Plain values; copies are deep, moves leave the source empty.
//
// An item with `id` 0, empty `text` and no `children` is a separator. An item
// with children is a submenu header and chooses nothing itself.
//
// A text is a label, optionally followed by a tab and the shortcut text
// ("&Open...\tCtrl+O"). In the label "&&" stands for one "&" and any other
// "&" marks the next character as the mnemonic.

#include <string>
#include <string_view>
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

  // Same id, as many children and swatches, and children of the same
  // topology position by position.
  bool HasSameTopology(const MenuItem& other) const;
};

// One menu of a menu bar: its title (with "&" mnemonics) and its items.
struct MenuSpec {
  std::wstring title;
  std::vector<MenuItem> items;
};

// Identifier 0, empty text and no children (swatches do not count).
bool IsMenuSeparator(const MenuItem& item);

// The text before the first tab, with "&&" read as "&" and every other "&"
// dropped (a lone "&" at the very end too).
std::wstring MenuLabel(std::wstring_view text);

// The text after the first tab; empty without a tab.
std::wstring_view MenuShortcutText(std::wstring_view text);

}  // namespace zo::ui
