#include "zo/ui/menu_item.h"

namespace zo::ui {

bool MenuItem::HasSameTopology(const MenuItem& other) const {
  if (id != other.id || children.size() != other.children.size() ||
      swatches.size() != other.swatches.size()) {
    return false;
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (!children[i].HasSameTopology(other.children[i])) return false;
  }
  return true;
}

bool IsMenuSeparator(const MenuItem& item) {
  return item.id == 0 && item.text.empty() && item.children.empty();
}

std::wstring MenuLabel(std::wstring_view text) {
  const std::size_t tab = text.find(L'\t');
  if (tab != std::wstring_view::npos) text = text.substr(0, tab);
  std::wstring label;
  label.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'&') {
      label.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == L'&') {
      label.push_back(L'&');
      ++i;
    }
  }
  return label;
}

std::wstring_view MenuShortcutText(std::wstring_view text) {
  const std::size_t tab = text.find(L'\t');
  return tab == std::wstring_view::npos ? std::wstring_view{} : text.substr(tab + 1);
}

}  // namespace zo::ui
