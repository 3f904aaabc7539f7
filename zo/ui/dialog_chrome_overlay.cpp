#include "zo/ui/dialog_chrome_overlay.h"

#include <map>
#include <memory>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/dialog_chrome.h"
#include "zo/ui/element.h"

namespace zo::ui {
namespace {

// Overlay (by identity) to the element that had focus when it was shown.
std::map<const Element*, std::weak_ptr<Element>>& RememberedFocus() {
  static auto* map = new std::map<const Element*, std::weak_ptr<Element>>();
  return *map;
}

bool InsideSubtree(const Element* element, const Element& root) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (e == &root) return true;
  }
  return false;
}

}  // namespace

void ShowOverlay(Element& overlay, bool& shown) {
  if (!shown) {
    Element* focus = overlay.HostFocusElement();
    if (focus != nullptr && !InsideSubtree(focus, overlay)) RememberedFocus()[&overlay] = focus->weak_from_this();
  }
  shown = true;
  overlay.SetVisible(true);
  overlay.Invalidate(kDirtyMeasure | kDirtyArrange | kDirtyPaint);
}

bool HideOverlay(Element& overlay, bool& shown) {
  if (!shown) return false;
  shown = false;
  overlay.SetVisible(false);
  overlay.Invalidate(kDirtyMeasure | kDirtyArrange | kDirtyPaint);
  auto& map = RememberedFocus();
  const auto it = map.find(&overlay);
  if (it != map.end()) {
    const std::shared_ptr<Element> remembered = it->second.lock();
    map.erase(it);
    if (remembered && remembered->RootElement() == overlay.RootElement()) remembered->RequestFocus();
  }
  return true;
}

void DrawOverlayCard(Renderer& renderer, const Rect& card, std::wstring_view title) {
  if (DialogUsesWindowChrome()) {
    DrawDialogChrome(renderer, card, title);
    return;
  }
  const ChromePainter* painter = gChromePainter;
  if (painter == nullptr) return;
  const Theme& theme = GetTheme();
  const Thickness s = painter->OverlayShadowInsets();
  ChromeOptions options;
  options.rect = Rect{card.x - s.left, card.y - s.top, card.width + s.left + s.right, card.height + s.top + s.bottom};
  options.fill = theme.panelBackground;
  options.stroke = theme.border;
  options.strokeWidth = theme.borderWidth;
  options.cornerRadius = theme.cardCornerRadius;
  painter->DrawPrimitive(renderer, ChromePrimitive::Popup, options);
}

}  // namespace zo::ui
