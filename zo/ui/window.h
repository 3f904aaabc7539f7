#pragma once
// What the element tree needs of the native window that hosts it. The window
// owns the root element, lays it out and paints it; elements reach it through
// Element::hostWindow for redraws, announcements and menu states, and the
// tree tells it to forget elements that leave it.
//
// Contract for implementations: none of these operations calls back into
// element code (they record, mark or forward to the platform), so elements
// may call them in the middle of their own work. The one exception is
// SetFocusElement, which tells the elements that lose and gain focus.
//
// UI thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/geometry.h"

namespace zo::ui {

class Element;
class Renderer;
struct DragPayload;
struct MenuItem;

class Window {
 public:
  virtual ~Window() = default;

  // Marks the window for display; requests merge. `origin` is the element
  // whose change caused the request, or null.
  virtual void RequestRedraw(const Element* origin) = 0;
  virtual void RequestBackdropRedraw() = 0;
  // Speaks the text through accessibility.
  virtual void Announce(const std::wstring& text) = 0;
  // Native menu item states by command identifier.
  virtual void SetMenuChecked(int command, bool checked) = 0;
  virtual void SetMenuEnabled(int command, bool enabled) = 0;

  // The window's renderer; null before it exists.
  virtual Renderer* GetRenderer() = 0;
  // The root element the window hosts now.
  virtual std::shared_ptr<Element> HostedRoot() const = 0;
  // Expires when the window is destroyed.
  virtual std::weak_ptr<void> LifeToken() const = 0;
  // Clears each of the window's element references (focus, hover, pointer
  // capture with its button, and any further element reference) that points at
  // `element`, without telling the element.
  virtual void ForgetElement(const Element* element) = 0;

  // Context menus, tooltips and drag sessions.
  //
  // Unlike the operations above, these two may run element code: opening a
  // menu closes the one already open (its dismissal runs), and starting a drag
  // cancels a running one (its target is told the drag left).

  // Opens a menu at `point` (window coordinates). `onChoose` receives the
  // identifier of the chosen item, `onDismiss` runs once when the menu closes;
  // either may be empty. `keyboard` tells that the keyboard opened the menu;
  // `anchor`, when it has a positive width or height, is the rectangle the
  // menu opens below and must not cover. With no items nothing opens and
  // `onDismiss` runs at once.
  virtual void ShowContextMenu(Point point, const std::vector<MenuItem>& items,
                               std::function<void(int)> onChoose, bool keyboard, Rect anchor,
                               std::function<void()> onDismiss) = 0;
  // Marks the payload as started inside the program and begins the window's
  // drag session at the current pointer position.
  virtual void BeginDrag(DragPayload payload, std::function<void(Renderer&, Point)> ghost) = 0;

  // Focus, text input and cursors.

  // Moves keyboard focus to `element`; null clears it. Calls SetFocused(false)
  // on the previous focus element and SetFocused(true) on the new one, whose
  // handlers may move focus on, change the tree or close the window.
  virtual void SetFocusElement(Element* element) = 0;
  // The element with keyboard focus, or null.
  virtual Element* FocusElement() const = 0;
  // Set while the user navigates by keyboard: focus is shown.
  virtual bool KeyboardFocusVisible() const = 0;

  // Automation metrics: named numbers of the window that automation clients
  // read. Recorded only while the process-wide automation test mode is on
  // (AutomationTestMode in automation_metrics.h). A native window keeps them
  // with its frame statistics; other windows keep them here.

  // Records the value under the name; nothing outside automation test mode or
  // for an empty name.
  virtual void SetAutomationMetric(std::string_view name, double value);
  // The recorded value, or null.
  virtual const double* AutomationMetric(std::string_view name) const;

 private:
  std::map<std::string, double, std::less<>> automationMetrics_;
};

}  // namespace zo::ui
