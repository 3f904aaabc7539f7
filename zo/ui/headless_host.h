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

  // Every operation that calls into element code takes a weak reference to
  // this first and treats an expired token as a destroyed host.
  std::shared_ptr<void> lifetime;
  std::unique_ptr<Renderer> renderer;  // the off-screen renderer; may be null
  std::shared_ptr<Element> root;       // its headlessHost points back here
  std::vector<std::wstring> announcements;
  std::uint64_t redrawRequests = 0;
  std::map<int, bool> menuChecked;
  std::map<int, bool> menuEnabled;
};

}  // namespace zo::ui
