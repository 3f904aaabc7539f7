#include "zo/ui/element.h"

#include <utility>

#include "zo/ui/constraints.h"
#include "zo/ui/cursor_style.h"
#include "zo/ui/drag_event.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/presentation_motion.h"
#include "zo/ui/window.h"

namespace zo::ui {

Element::Element() = default;

Element::~Element() {
  if (hostWindow != nullptr) ForgetSubtreeFromHost(hostWindow);
  // Taken out first so that handlers running below see no half-destroyed
  // children vector.
  std::vector<std::shared_ptr<Element>> released = std::move(children);
  children.clear();
  for (const std::shared_ptr<Element>& child : released) {
    if (!child || child->parent != this) continue;
    child->parent = nullptr;
    if (child->hostWindow != nullptr) child->SetHostWindow(nullptr);
  }
  while (!released.empty()) released.pop_back();
}

// Defaults of the virtual operations.

std::size_t Element::AccessibleVirtualCount() const { return 0; }
std::wstring Element::AccessibleVirtualName(std::size_t) const { return {}; }
bool Element::AccessibleVirtualNameAlreadyTranslated(std::size_t) const { return false; }
Rect Element::AccessibleVirtualRect(std::size_t) const { return {}; }
bool Element::AccessibleVirtualRectClipped(std::size_t) const { return false; }
bool Element::AccessibleVirtualSelected(std::size_t) const { return false; }
bool Element::AccessibleVirtualEnabled(std::size_t) const { return true; }
int Element::AccessibleVirtualRole(std::size_t) const { return 0; }
void Element::AccessibleActivateVirtual(std::size_t) {}

Point Element::KeyboardContextMenuPoint() const {
  // The count is read again each round: a subclass may change its virtual
  // children while answering.
  for (std::size_t i = 0; i < AccessibleVirtualCount(); ++i) {
    if (!AccessibleVirtualSelected(i)) continue;
    const Rect r = AccessibleVirtualRect(i);
    if (!(r.width > 0 && r.height > 0)) continue;
    const Rect visiblePart = r.Intersect(bounds);
    if (visiblePart.width > 0 && visiblePart.height > 0) {
      return Point{visiblePart.x + visiblePart.width / 2, visiblePart.y + visiblePart.height / 2};
    }
  }
  return Point{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

bool Element::WindowDragHandle() const { return false; }
bool Element::BlocksWindowDrag() const { return false; }

bool Element::OnPointerEnter(const PointerEvent&) { return false; }
bool Element::OnPointerLeave(const PointerEvent&) { return false; }
bool Element::OnPointerMove(const PointerEvent&) { return false; }
bool Element::OnPointerDown(const PointerEvent&) { return false; }
bool Element::OnPointerUp(const PointerEvent&) { return false; }
bool Element::OnPointerWheel(const PointerEvent&) { return false; }
bool Element::OnPointerCancel(const PointerEvent&) { return false; }
bool Element::WantsTouchDrag(Point) const { return false; }
bool Element::ScrollsHorizontally() const { return false; }
bool Element::ScrollsVertically() const { return false; }
bool Element::HasContextMenu() const { return false; }
bool Element::ZoomsOnPinch() const { return false; }
bool Element::OnPointerModifiersChanged(Point, KeyMod) { return false; }
bool Element::OnDoubleClick(const PointerEvent&) { return false; }

bool Element::OnKeyDown(const KeyEvent&) { return false; }
bool Element::OnKeyUp(const KeyEvent&) { return false; }
bool Element::OnChar(const KeyEvent&) { return false; }
bool Element::WantsTextInput() const { return false; }
bool Element::WantsTypeAheadKeys() const { return false; }
void Element::OnFocusGained() {}
void Element::OnFocusLost() {}
void Element::OnEnabledChanged() {}
void Element::OnHoverChanged(bool) {}

bool Element::OnDragEnter(const DragEvent&) { return false; }
void Element::OnDragLeave() {}
int Element::OnDragOver(const DragEvent&) { return 0; }
bool Element::OnDrop(const DragEvent&) { return false; }

bool Element::OnContextMenu(Point) { return false; }
bool Element::OnKeyboardContextMenu(Point point) { return OnContextMenu(point); }
CursorStyle Element::OnQueryCursor(Point) { return kCursorNoPreference; }
CursorStyle Element::OnQueryCursor(Point point, KeyMod) { return OnQueryCursor(point); }
std::wstring_view Element::OnQueryTooltip(Point) const { return tooltip; }
std::uint32_t Element::OnQueryTooltipImage(Point) const { return tooltipImage; }

Size Element::OnMinimumSize() const { return minimumSize; }
Size Element::OnAnchoredMinimumSize() const { return Size{}; }
void Element::OnHostWindowChanged(Window*) {}
void Element::OnArrange(const Rect& content) { ArrangeChildren(content); }

void Element::OnPaint(Renderer&) {}
void Element::OnPaintForeground(Renderer&) {}

}  // namespace zo::ui
