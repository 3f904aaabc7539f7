#pragma once
// The polygon or star payload of a graphic definition's shape node. Every
// number is a curve in scene time. A plain value.

#include <cstdint>

#include "zo/core/curve.h"

namespace rmt::project {

enum class GraphicPolystarType : int32_t { Star = 0, Polygon = 1 };

struct GraphicPolystarNode {
  GraphicPolystarType type = GraphicPolystarType::Star;
  zo::Curve points{5.0, {}};
  zo::Curve outerRadius{50.0, {}};
  zo::Curve innerRadius{25.0, {}};
  zo::Curve outerRoundness;
  zo::Curve innerRoundness;
  bool reversed = false;

  bool operator==(const GraphicPolystarNode&) const = default;
};

}  // namespace rmt::project
