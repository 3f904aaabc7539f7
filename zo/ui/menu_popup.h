#pragma once
// PopupMenu: the element that draws and runs one level of a framework-drawn
// menu (a context menu, a drop-down of the menu strip or a submenu of
// either): rows of MenuItems with separators, check marks, shortcuts,
// submenu chevrons and colour swatches, keyboard navigation, type-ahead and
// mnemonics, and scroll arrows when the rows do not fit. Whoever shows it
// (the window's tracked menu session) sizes its window from Measure, routes
// pointer and key events to it and installs the callbacks.
//
// Rows and points are in the coordinates of the element's bounds (window
// coordinates of the level window).
//
// UI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/element.h"
#include "zo/ui/menu_item.h"

namespace zo::ui {

class PopupMenu : public Element {
 public:
  // Open, nothing selected or pressed, callbacks empty, focusable.
  explicit PopupMenu(std::vector<MenuItem> items);

  // Replaces the rows and resets selection, press, scrolling and type-ahead;
  // the popup is open again.
  void SetItems(std::vector<MenuItem> items);

  // A command was chosen (the row's id, plus its selected swatch).
  std::function<void(int)> onChoose;
  // The popup closed itself.
  std::function<void()> onDismiss;
  // Open the submenu of a row (row, from the keyboard).
  std::function<void(int, bool)> onOpenSubmenu;
  // Left (-1) or Right (+1) had nothing to do here; true when handled.
  std::function<bool(int)> onNavigate;
  // A character typed with Alt held; true when handled.
  std::function<bool(wchar_t)> onAltCharacter;
  // Steady clock in milliseconds for type-ahead; tests drive it.
  std::function<std::uint64_t()> clockMs;

  const std::vector<MenuItem>& Items() const { return items_; }
  const std::vector<Rect>& Rows() const { return rows_; }
  int Selected() const { return selected_; }
  int PressedRow() const { return pressedRow_; }
  bool InPress() const { return pointerPressed_; }
  bool IsOpen() const { return open_; }
  float Offset() const { return offset_; }
  const Rect& Viewport() const { return viewport_; }
  const Rect& UpArrow() const { return upArrow_; }
  const Rect& DownArrow() const { return downArrow_; }

  bool IsSeparator(int index) const;
  bool IsSelectable(int index) const;
  int NextSelectable(int from, int step) const;
  // The (translated) label without mnemonics and shortcut.
  static std::wstring ItemLabel(const MenuItem& item);
  // The (translated) shortcut text in the platform's wording; empty if none.
  static std::wstring ItemShortcut(const MenuItem& item);
  float ResolvedRowHeight() const;
  float ItemHeight(int index) const;
  // The drawn surface: the bounds inset by the border, never negative.
  Rect SurfaceRect() const;
  int RowAt(Point point) const;
  int ScrollDirectionAt(Point point) const;

  void Select(int index, bool allowDisabled);
  void ClearSelection();
  bool ScrollBy(float pixels);
  bool ScrollRows(int rows, float factor);
  void EnsureVisible(int index);
  void SetScrollHover(int direction, bool scrollNow);
  void Activate(int index, bool fromKeyboard);
  void Dismiss();
  void BeginMenuBarPress();
  void EndMenuBarPress();

  std::size_t AccessibleVirtualCount() const override;
  std::wstring AccessibleVirtualName(std::size_t index) const override;
  Rect AccessibleVirtualRect(std::size_t index) const override;
  bool AccessibleVirtualSelected(std::size_t index) const override;
  bool AccessibleVirtualEnabled(std::size_t index) const override;
  void AccessibleActivateVirtual(std::size_t index) override;
  Element* HitTest(Point window) override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnPointerCancel(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool OnChar(const KeyEvent& event) override;
  std::wstring_view OnQueryTooltip(Point point) const override;
  Size OnMeasure(const Constraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void OnPaint(Renderer& renderer) override;

 private:
  void Close();
  void LayoutRows();
  float MaxOffset() const;
  bool SetOffset(float offset);
  int RowIndexOfAccessible(std::size_t n) const;
  std::uint64_t NowMs() const;

  std::vector<MenuItem> items_;
  std::vector<Rect> rows_;
  int selected_ = -1;
  int pressedRow_ = -1;
  bool pointerPressed_ = false;
  bool open_ = true;
  std::wstring typeAhead_;
  std::uint64_t lastTypeAheadMs_ = 0;
  bool typedBefore_ = false;
  Rect viewport_;
  Rect upArrow_;
  Rect downArrow_;
  float total_ = 0;
  float offset_ = 0;
  int scrollHover_ = 0;
  bool arrowPress_ = false;
  mutable std::wstring tooltipText_;
};

}  // namespace zo::ui
