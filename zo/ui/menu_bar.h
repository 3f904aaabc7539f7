#pragma once
// The in-window menu strip: a row of menu titles drawn by the framework, with
// hover and open highlighting, mnemonics and keyboard navigation. On Linux it
// is the window's menu bar. The strip only holds the menus and draws the
// titles; a title's menu is opened through `showPopup`, which the window's
// menu host points at its tracked menu sessions, and those report back
// through SetTrackingIndex, SetHotIndex and CloseMenu.
//
// UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/element.h"
#include "zo/ui/menu_item.h"

namespace zo::ui {

class MenuBar : public Element {
 public:
  struct Title {
    std::wstring text;  // the display title: translated label
    Rect rect;          // from the last arrange, window coordinates
  };

  MenuBar();

  // Replaces the command callback; stores the menus unless they equal the
  // current ones (tooltips are not compared), closes an open menu that no
  // longer exists and rebuilds the titles when a title changed.
  void SetMenus(std::vector<MenuSpec> newMenus, std::function<void(int)> onCommand);
  // Nothing when no menu is open, no press runs and no focus was taken;
  // otherwise closes, giving the focus back when the bar had taken it.
  void CloseMenu();
  // Opens the menu of a title; false for an index outside the menus.
  bool OpenMenu(int index, bool fromPointer = false);
  // A valid index other than the open one becomes the open one.
  void SetTrackingIndex(int index);
  // Hover highlight; out-of-range values become -1.
  void SetHotIndex(int index);
  // Saves the window's focus and focuses the bar.
  void EnterKeyboardMode();
  // Opens the first menu whose mnemonic (else first letter or digit) is `c`.
  bool OpenMnemonic(wchar_t c);
  // The title containing the point (window coordinates), else -1.
  int TitleAt(Point point) const;
  void SetInlineContent(std::shared_ptr<Element> content);
  void RebuildTitles();

  const std::vector<MenuSpec>& Menus() const { return menus_; }
  const std::vector<Title>& Titles() const { return titles_; }
  int OpenIndex() const { return open_; }
  int HotIndex() const { return hot_; }
  const std::function<void(int)>& CommandCallback() const { return onCommand_; }

  // Opens or switches the drop-down of a title (index, pressed by pointer).
  // Set by the window's menu host; without it titles open nothing.
  std::function<void(MenuBar&, int, bool)> showPopup;

  std::size_t AccessibleVirtualCount() const override;
  std::wstring AccessibleVirtualName(std::size_t index) const override;
  Rect AccessibleVirtualRect(std::size_t index) const override;
  bool AccessibleVirtualSelected(std::size_t index) const override;
  void AccessibleActivateVirtual(std::size_t index) override;
  bool OnPointerLeave(const PointerEvent& event) override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  void OnFocusLost() override;
  Size OnMeasure(const Constraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void OnPaint(Renderer& renderer) override;

 private:
  void SaveFocus();
  void Close();
  void ShowTarget(int target, bool fromPointer);
  void RebuildTitlesIfStale();
  float InlineGap() const;

  std::vector<MenuSpec> menus_;
  std::vector<Title> titles_;
  std::vector<float> titleWidths_;
  std::shared_ptr<Element> inlineContent_;
  std::function<void(int)> onCommand_;
  int open_ = -1;
  int hot_ = -1;
  bool pressed_ = false;
  int pressIndex_ = -1;
  Element* savedFocus_ = nullptr;  // not owning; checked against the tree before use
  bool focusSaved_ = false;
  std::uint64_t titlesGeneration_ = 0;
};

}  // namespace zo::ui
