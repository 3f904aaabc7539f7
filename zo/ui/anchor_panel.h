#pragma once
// A plain container that takes all the room it is given and leaves the
// placement of its children to the element base: anchored children by their
// anchors, the others stacked top to bottom. Under unbounded constraints it
// reports its minimum size, at least 1 x 1.
//
// Runs on the UI thread only.

#include "zo/ui/element.h"

namespace zo::ui {

class AnchorPanel : public Element {
 public:
  // Named "AnchorPanel".
  AnchorPanel();

  Size OnMeasure(const Constraints& constraints) override;
};

}  // namespace zo::ui
