#include "zo/ui/menu_dismissal.h"

#include <utility>

namespace zo::ui::detail {

MenuDismissal::MenuDismissal(std::function<void()> callback) : callback_(std::move(callback)) {}

MenuDismissal::~MenuDismissal() { Dismiss(); }

void MenuDismissal::Dismiss() {
  std::function<void()> callback = std::move(callback_);
  callback_ = nullptr;
  if (callback) callback();
}

}  // namespace zo::ui::detail
