#pragma once
// An application's catalogue of dockable panel kinds: for each panel id the
// title shown on its tab, a factory that builds the panel on demand, what the
// panel may do, and whether the title is shown untranslated.
//
// Entries stay in registration order and ids are unique; look-ups are linear
// and compare ids exactly (case-sensitive). The registry never keeps the
// panels it creates.
//
// UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zo::ui::dock {

class DockablePanel;

// What a panel kind may do. An id no registry knows may do everything.
struct PanelCapabilities {
  bool movable = true;    // its tab can be dragged away
  bool floatable = true;  // it may live in a floating window
  bool closable = true;   // it may be hidden
  bool tabbable = true;   // it may join another tab group
};

class PanelRegistry {
 public:
  using Factory = std::function<std::shared_ptr<DockablePanel>()>;

  struct Entry {
    std::wstring id;
    std::wstring title;  // English, translated when shown unless titleAlreadyTranslated
    Factory factory;     // may be empty
    PanelCapabilities capabilities;
    bool titleAlreadyTranslated = false;
  };

  // Every capability, title translated.
  void Register(std::wstring id, std::wstring title, Factory factory);
  // Replaces an entry with the same id in place, else appends one.
  void Register(std::wstring id, std::wstring title, Factory factory, PanelCapabilities capabilities,
                bool titleAlreadyTranslated);
  // Erases the entry with the id; false when there is none. Panels already
  // created from it live on.
  bool Unregister(std::wstring_view id);
  // The entry's title, or the id itself when it is not registered.
  std::wstring TitleOf(std::wstring_view id) const;
  // A new panel from the entry's factory, with the entry's title flag set;
  // null for an unknown id, an empty factory or a factory that gives null.
  std::shared_ptr<DockablePanel> Create(std::wstring_view id) const;
  // The entry with the id, or null.
  const Entry* Find(std::wstring_view id) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace zo::ui::dock
