#pragma once
// The window's own menu items built from MenuItem trees: the model a native
// menu bar is made of. On Linux there is no global menu bar, so these items
// are never shown by the desktop; they carry the key equivalents, enabled and
// checked states the window matches key presses against (MenuBarHost), and
// the structure the test dump reports. The in-window MenuBar strip draws the
// menus themselves.
//
// UI thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zo/ui/key_event.h"
#include "zo/ui/menu_item.h"

namespace zo::ui {

struct NativeMenuItem {
  std::wstring title;
  int tag = 0;
  bool separator = false;
  bool sendsCommand = false;  // choosing it hands `tag` to the window's command handler
  bool enabled = true;
  bool on = false;  // check state
  std::wstring toolTip;
  std::wstring keyEquivalent;  // see menu_key_equivalent.h; empty for none
  KeyMod keyMask = kKeyModNone;
  bool hasSubmenu = false;
  std::wstring submenuTitle;
  std::vector<std::shared_ptr<NativeMenuItem>> submenu;
};

// The window's items by command identifier, and the swatch choices of each
// swatch item (entry 0 "None", entry i "Color i").
struct NativeMenuTable {
  std::map<int, std::shared_ptr<NativeMenuItem>> items;
  std::map<int, std::vector<std::shared_ptr<NativeMenuItem>>> swatchEntries;

  void Clear() {
    items.clear();
    swatchEntries.clear();
  }
};

// Appends one native item per menu item to `menu`, recording every item with
// a non-zero identifier (and its swatch entries) in `table`.
void AppendNativeItems(std::vector<std::shared_ptr<NativeMenuItem>>& menu, const std::vector<MenuItem>& items,
                       NativeMenuTable& table);

// Pushes the enabled, checked and swatch states of a tree onto the items
// already in `table`. Titles, tooltips and key equivalents are left alone.
void UpdateNativeMenuStates(const std::vector<MenuItem>& items, NativeMenuTable& table);

}  // namespace zo::ui
