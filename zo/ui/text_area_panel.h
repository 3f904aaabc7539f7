#pragma once
// A vertical stack that looks like a card: the control face, a hairline
// border, rounded corners, a small padding and its children clipped to it.
// No behaviour of its own. Text areas and their dialogs group controls in it.
//
// UI thread only.

#include "zo/ui/stack_panel.h"

namespace zo::ui {

class Panel : public StackPanel {
 public:
  Panel();
};

}  // namespace zo::ui
