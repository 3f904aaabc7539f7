#pragma once
// A panel that docks its visible children to its four edges in child order,
// each taking its measured width (left, right) or height (top, bottom) from
// what the earlier ones left, and gives the rest to the last fill child.
// Children without a dock fill. Overlay children are left to derived classes,
// which place them in OnArrangeOverlay. The panel takes all the room it is
// given; unbounded, it reports only its padding and border.
//
// A child keeps its dock while it is out of the panel, so it can be taken out
// and put back; the entry dies with the child.
//
// Runs on the UI thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "zo/ui/element.h"

namespace zo::ui {

class DockPanel : public Element {
 public:
  enum class Dock : std::int32_t {
    Left = 0,
    Top = 1,
    Right = 2,
    Bottom = 3,
    Fill = 4,
    Overlay = 5,
  };

  DockPanel();
  ~DockPanel() override;

  // Sets or replaces the dock of `child` (null is ignored) and invalidates
  // measure, arrange and paint.
  void SetChildDock(Element* child, Dock dock);
  // The stored dock, or Fill when `child` has none.
  Dock GetChildDock(const Element* child) const;

  Size OnMeasure(const Constraints& constraints) override;
  void OnArrange(const Rect& content) override;
  // Called at the end of every arrange with the content rectangle, to place
  // the overlay children. Does nothing here.
  virtual void OnArrangeOverlay(const Rect& content);

 private:
  struct DockEntry {
    // Tells a live child from a later element at the same address.
    std::weak_ptr<const Element> child;
    Dock dock = Dock::Fill;
  };

  std::unordered_map<const Element*, DockEntry> docks_;
};

}  // namespace zo::ui
