#pragma once
// Context menus gathered from an element and its ancestors.
//
// A context-menu request reaches an element through
// Element::DispatchContextMenu. When an ancestor has a contributor, the
// element's own handler runs inside a capture: every ShowHostContextMenu made
// meanwhile on this thread adds its items to one ContextMenuBuilder instead
// of opening a menu. The contributor then adds its items, each element on the
// way up may add a guard, and the merged menu is shown through the element's
// host. A command chosen later runs only when the elements involved are still
// where they were.
//
// UI thread only; the capture pointer is per thread.

#include <functional>
#include <vector>

#include "zo/ui/menu_item.h"

namespace zo::ui {

class Element;

// The menu of one dispatch being assembled.
//
// Invariant: every leaf item of `items` with a non-zero identifier id has its
// command at commands[id - 1]; identifiers run 1, 2, 3, ... over all
// contributors in the order they appended.
class ContextMenuBuilder {
 public:
  // Appends copies of `items`. Each leaf with a non-zero identifier gets the
  // next command number; its command calls `onChoose` with the identifier the
  // item had in `items`, or is empty when the item is disabled or `onChoose`
  // is empty. Submenus are copied recursively, depth first; headers,
  // separators and other items with identifier 0 keep their identifiers.
  void Append(const std::vector<MenuItem>& items, const std::function<void(int)>& onChoose);

  std::vector<MenuItem> items;
  std::vector<std::function<void()>> commands;
  std::vector<std::function<void()>> dismissHandlers;
  std::vector<std::function<bool()>> guards;
};

// Points the thread's capture at a builder for the life of the scope and
// restores the previous one after; captures nest.
class ScopedContextMenuCapture {
 public:
  explicit ScopedContextMenuCapture(ContextMenuBuilder* builder);
  ~ScopedContextMenuCapture();
  ScopedContextMenuCapture(const ScopedContextMenuCapture&) = delete;
  ScopedContextMenuCapture& operator=(const ScopedContextMenuCapture&) = delete;

  // The builder being filled on this thread; null when none.
  static thread_local ContextMenuBuilder* current_;

 private:
  ContextMenuBuilder* previous_;
};

// Offers a keyboard context-menu request at the element's
// KeyboardContextMenuPoint to the element and then to each ancestor until one
// handles it. False for null.
bool DispatchKeyboardContextMenu(Element* element);

}  // namespace zo::ui
