#pragma once
// The calling thread's native windows in construction order, and its frame
// driver. Windows add and remove themselves; nothing else changes the list.

#include <vector>

#include "zo/ui/native_window.h"

namespace zo::ui::detail {

std::vector<NativeWindow*>& ThreadWindowList();
NativeWindow::FrameDriver*& ThreadFrameDriverSlot();

}  // namespace zo::ui::detail
