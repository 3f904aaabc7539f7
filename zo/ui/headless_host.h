#pragma once
// The window-less host of an element tree. It stands where a Window would:
// the elements of its tree reach it through Element::HostHeadlessHost() for
// redraws, announcements and menu states, and whatever a window would show is
// recorded here for inspection instead.
//
// This is the part of the host that the element tree relies on; layout,
// rendering, input, focus and menus of the host are added on top of it.
//
// One thread (the UI thread) only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zo::ui {

class Element;
class Renderer;

class HeadlessHost {
 public:
  HeadlessHost();
  // Expires `lifetime` first, so callbacks that run during destruction see the
  // host as gone, then detaches the root.
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  void RecordAnnouncement(std::wstring text);
  void RecordMenuChecked(int command, bool checked);
  void RecordMenuEnabled(int command, bool enabled);
  // The recorded value; empty when nothing was recorded for the identifier.
  std::optional<bool> MenuChecked(int command) const;
  std::optional<bool> MenuEnabled(int command) const;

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
  Element* focused = nullptr;  // not owning; followed only after ContainsElement
};

}  // namespace zo::ui
