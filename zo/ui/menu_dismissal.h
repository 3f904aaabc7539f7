#pragma once
// The dismissal callback of an open menu, shared by whoever may close the
// menu. It runs at most once: on the first Dismiss, or when the last shared
// reference goes away, so a menu that is dropped unclosed still counts as
// dismissed.
//
// UI thread only.

#include <functional>

namespace zo::ui::detail {

class MenuDismissal {
 public:
  explicit MenuDismissal(std::function<void()> callback);
  ~MenuDismissal();
  MenuDismissal(const MenuDismissal&) = delete;
  MenuDismissal& operator=(const MenuDismissal&) = delete;

  // Runs the callback unless it already ran; the callback is moved out first,
  // so a nested Dismiss from inside it does nothing.
  void Dismiss();

 private:
  std::function<void()> callback_;
};

}  // namespace zo::ui::detail
