#pragma once
// Safe areas: the region of a window not covered by rounded corners, a notch
// or a keyboard, and the part of a window's safe-area insets that covers one
// element.

#include "zo/core/geometry.h"

namespace zo::ui {

// For an element at `bounds` (window coordinates) in a root of `rootSize` with
// window insets `windowInsets`: how far each inset reaches into the element.
// When two opposite insets together exceed the element's extent they are
// scaled down proportionally to fit.
Thickness SafeAreaInsetFor(const Rect& bounds, Size rootSize, const Thickness& windowInsets);

// The safe rectangle of an area of `size` with `insets`; its width and height
// are never negative.
Rect SafeAreaRect(const Size& size, const Thickness& insets);

// `insets` with the bottom raised to the keyboard's overlap when a keyboard
// whose top edge is at `keyboardTop` covers more of an area `height` tall than
// the bottom inset does.
Thickness InsetsWithKeyboard(const Thickness& insets, float height, float keyboardTop);

}  // namespace zo::ui
