#pragma once
// The presentation every self-drawn dialog shares: showing its full-window
// overlay remembers the element that had keyboard focus, hiding it gives the
// focus back, and the card surface is drawn the same way for all of them.
// Each dialog keeps its own shown flag and passes it in.
//
// The remembered elements are held weakly in one process-wide map keyed by
// the overlay; UI thread only.

#include <string_view>

#include "zo/core/geometry.h"

namespace zo::ui {

class Element;
class Renderer;

// Remembers the focus element (when it lies outside the overlay) unless the
// overlay is already shown, then shows the overlay.
void ShowOverlay(Element& overlay, bool& shown);
// False (nothing done) when not shown. Otherwise hides the overlay and gives
// focus back to the remembered element when it still lives in the overlay's
// tree.
bool HideOverlay(Element& overlay, bool& shown);
// The card surface of a self-drawn dialog (window chrome when the painter
// draws it; otherwise the overlay surface grown by the shadow insets).
void DrawOverlayCard(Renderer& renderer, const Rect& card, std::wstring_view title);

}  // namespace zo::ui
