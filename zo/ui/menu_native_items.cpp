#include "zo/ui/menu_native_items.h"

#include <string>

#include "zo/core/ui_text.h"
#include "zo/ui/menu_key_equivalent.h"

namespace zo::ui {

void AppendNativeItems(std::vector<std::shared_ptr<NativeMenuItem>>& menu, const std::vector<MenuItem>& items,
                       NativeMenuTable& table) {
  for (const MenuItem& item : items) {
    auto native = std::make_shared<NativeMenuItem>();
    if (IsMenuSeparator(item)) {
      native->separator = true;
      menu.push_back(std::move(native));
      continue;
    }
    const std::wstring text = item.translateText ? TranslateUiText(item.text) : item.text;
    native->title = MenuLabel(text);
    native->sendsCommand = item.children.empty() && item.swatches.empty();
    native->tag = item.id;
    native->enabled = item.enabled;
    native->on = item.checked;
    if (!item.tooltip.empty()) native->toolTip = item.translateText ? TranslateUiText(item.tooltip) : item.tooltip;
    native->keyEquivalent = KeyEquivalent(MenuShortcutText(text), native->keyMask);
    if (!item.children.empty()) {
      native->hasSubmenu = true;
      native->submenuTitle = native->title;
      AppendNativeItems(native->submenu, item.children, table);
    } else if (!item.swatches.empty()) {
      native->hasSubmenu = true;
      native->submenuTitle = native->title;
      std::vector<std::shared_ptr<NativeMenuItem>> entries;
      for (std::size_t i = 0; i < item.swatches.size(); ++i) {
        auto entry = std::make_shared<NativeMenuItem>();
        entry->title = i == 0 ? std::wstring(L"None") : L"Color " + std::to_wstring(i);
        entry->tag = item.id + static_cast<int>(i);
        entry->sendsCommand = true;
        entry->on = static_cast<int>(i) == item.selectedSwatch;
        native->submenu.push_back(entry);
        entries.push_back(std::move(entry));
      }
      table.swatchEntries[item.id] = std::move(entries);
    }
    if (item.id != 0) table.items[item.id] = native;
    menu.push_back(std::move(native));
  }
}

void UpdateNativeMenuStates(const std::vector<MenuItem>& items, NativeMenuTable& table) {
  for (const MenuItem& item : items) {
    if (item.id != 0) {
      if (const auto found = table.items.find(item.id); found != table.items.end()) {
        found->second->enabled = item.enabled;
        found->second->on = item.checked;
      }
    }
    if (!item.swatches.empty()) {
      if (const auto found = table.swatchEntries.find(item.id); found != table.swatchEntries.end()) {
        for (std::size_t i = 0; i < found->second.size() && i < item.swatches.size(); ++i) {
          found->second[i]->on = static_cast<int>(i) == item.selectedSwatch;
        }
      }
    }
    UpdateNativeMenuStates(item.children, table);
  }
}

}  // namespace zo::ui
