#pragma once
// What the process-wide chrome painter lets dialogs look like: plain cards,
// or small windows with a caption band when the painter draws window chrome.
//
// UI thread only.

#include <string_view>

#include "zo/core/geometry.h"

namespace zo::ui {

class Renderer;

// The chrome painter draws window chrome for dialogs.
bool DialogUsesWindowChrome();
// The theme's caption height with window chrome, else 0.
float DialogCaptionBandHeight();
// The largest side of the painter's window frame insets with window chrome,
// else 0.
float DialogContentFrameInset();
// A window-style frame over `card` with a caption band showing `title`. The
// caption buttons are drawn only; nothing makes them clickable.
void DrawDialogChrome(Renderer& renderer, const Rect& card, std::wstring_view title);

}  // namespace zo::ui
