#pragma once
// The window-less host of an element tree. It stands where a Window would:
// the elements of its tree reach it through Element::HostHeadlessHost() for
// redraws, announcements and menu states, and whatever a window would show is
// recorded here for inspection instead.
//
// This is the part of the host that the element tree relies on (with the
// recorded context menu and the drag session); layout, rendering, input and
// focus of the host are added on top of it.
//
// One thread (the UI thread) only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/drag_session.h"
#include "zo/ui/menu_item.h"

namespace zo::ui {

class Element;
class Renderer;

namespace detail {
class MenuDismissal;
}  // namespace detail

class HeadlessHost {
 public:
  // The context menu the tree asked to show, recorded instead.
  struct ShownMenu {
    bool shown = false;
    Point position;
    std::vector<MenuItem> items;
    bool keyboard = false;
    Rect anchor;  // the rectangle the menu must not cover

    // The first item with that identifier, depth first (an item before its
    // submenu, submenus before later siblings); null when none.
    const MenuItem* Find(int id) const;
  };

  HeadlessHost();
  // Expires `lifetime` first, so callbacks that run during destruction see the
  // host as gone, then ends the drag, clears the recorded menu (its dismissal
  // runs) and detaches the root.
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  void RecordAnnouncement(std::wstring text);
  void RecordMenuChecked(int command, bool checked);
  void RecordMenuEnabled(int command, bool enabled);
  // The recorded value; empty when nothing was recorded for the identifier.
  std::optional<bool> MenuChecked(int command) const;
  std::optional<bool> MenuEnabled(int command) const;

  // Records a menu in place of the previous one, whose dismissal runs first.
  // Nothing is recorded when the host is going away, when that dismissal
  // recorded a menu of its own, or without items; `onDismiss` of a menu that
  // is not recorded runs before this returns.
  void RecordMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChoose,
                  bool keyboard, Rect anchor, std::function<void()> onDismiss);
  // Forgets the recorded menu and then runs its dismissal.
  void ClearMenu();
  // Chooses `id` in the recorded menu as a user would. False without a menu
  // or choice callback, for a disabled item, and, when the menu has a
  // dismissal, for 0 or an identifier that names no command item. With a
  // dismissal the menu closes (dismissal first) before the choice runs.
  bool InvokeMenuCommand(int id);

  // Starts a drag of the payload at the last pointer position, cancelling a
  // running one first. False when that cancellation destroyed the host,
  // replaced the root or started another drag.
  bool TryBeginDrag(DragPayload payload, DragGhostPainter ghost);
  // TryBeginDrag, result discarded. What Element::BeginHostDrag calls.
  void BeginDrag(DragPayload payload, DragGhostPainter ghost);

  // --- Focus ---------------------------------------------------------------
  // Moves keyboard focus to `element`, which must be in the tree, enabled up
  // the chain and visible; anything else (null included) clears the focus.
  // Focusability is the caller's choice. Handlers may move focus on, change
  // the tree, replace the root or destroy the host: a newer focus request
  // wins, and an element that became unable to hold focus while gaining it
  // loses it again before this returns.
  void SetFocus(Element* element);
  // `focused` while it is in the tree, else null.
  Element* FocusElement() const;
  // The root or one of its descendants. Searched from the root down, so a
  // stale pointer is never followed.
  bool ContainsElement(const Element* element) const;
  // Drops the focus of an element that left the tree, or (telling it) of one
  // that is disabled up its chain or hidden. False when a handler destroyed
  // the host, replaced the root or moved focus meanwhile: the caller stops.
  bool DiscardDetachedInputTargets();

  // Every operation that calls into element code takes a weak reference to
  // this first and treats an expired token as a destroyed host.
  std::shared_ptr<void> lifetime;
  // Advanced by SetFocus unless the focus stays on the same valid element.
  std::uint64_t focusGeneration = 0;
  std::unique_ptr<Renderer> renderer;  // the off-screen renderer; may be null
  std::shared_ptr<Element> root;       // its headlessHost points back here
  std::vector<std::wstring> announcements;
  std::uint64_t redrawRequests = 0;
  std::map<int, bool> menuChecked;
  std::map<int, bool> menuEnabled;
  std::uint64_t menuGeneration = 0;  // advanced by every ClearMenu
  ShownMenu shownMenu;
  std::function<void(int)> menuChoice;
  std::shared_ptr<detail::MenuDismissal> menuDismissal;
  DragSession dragSession;  // its generation is the drag generation
  Point pointer;            // the last pointer position, window coordinates

  Element* focused = nullptr;  // not owning; followed only after ContainsElement
};

}  // namespace zo::ui
