#pragma once
// A clip's picture crop: the amount removed from each edge, animatable like
// every other curve of the clip and keyed in clip time.

#include "zo/core/curve.h"

namespace rmt::project {

struct Crop {
  zo::Curve left;
  zo::Curve top;
  zo::Curve right;
  zo::Curve bottom;

  // True when all four edges are keyless and 0.
  bool IsDefault() const;

  bool operator==(const Crop&) const = default;
};

}  // namespace rmt::project
