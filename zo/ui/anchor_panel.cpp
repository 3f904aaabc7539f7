#include "zo/ui/anchor_panel.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "zo/ui/constraints.h"

namespace zo::ui {
namespace {

// Above this a constraint counts as unbounded.
constexpr float kUnbounded = 1e8f;

}  // namespace

AnchorPanel::AnchorPanel() { name = L"AnchorPanel"; }

Size AnchorPanel::OnMeasure(const Constraints& c) {
  const bool unboundedWidth = c.maxWidth > kUnbounded;
  const bool unboundedHeight = c.maxHeight > kUnbounded;
  const Constraints childConstraints{0, unboundedWidth ? 0.0f : c.maxWidth, 0,
                                     unboundedHeight ? 0.0f : c.maxHeight};
  // A copy of the children: a child's measure may change the tree.
  const std::vector<std::shared_ptr<Element>> snapshot = children;
  for (const std::shared_ptr<Element>& child : snapshot) {
    if (!child || !child->visible || child->parent != this) continue;
    child->Measure(childConstraints);
  }
  return Size{unboundedWidth ? std::max(minimumSize.width, 1.0f) : c.maxWidth,
              unboundedHeight ? std::max(minimumSize.height, 1.0f) : c.maxHeight};
}

}  // namespace zo::ui
