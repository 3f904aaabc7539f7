#include "zo/ui/language_menu.h"

#include <utility>

#include "zo/core/ui_text.h"

namespace zo::ui {

std::vector<MenuItem> BuildLanguageMenuItems(int baseCommand, std::wstring_view currentCode) {
  const auto languages = SupportedUiLanguages();
  std::vector<MenuItem> items;
  items.reserve(languages.size() + 1);
  if (languages.empty()) return items;

  MenuItem followSystem;
  followSystem.id = baseCommand;
  followSystem.text = languages[0].englishName;
  followSystem.checked = currentCode == languages[0].code;
  items.push_back(std::move(followSystem));
  if (languages.size() >= 2) items.push_back(MenuItem{});  // separator

  for (std::size_t k = 1; k < languages.size(); ++k) {
    MenuItem item;
    item.id = baseCommand + static_cast<int>(k);
    item.text = languages[k].nativeName;
    item.checked = currentCode == languages[k].code;
    item.translateText = false;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace zo::ui
