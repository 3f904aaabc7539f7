#pragma once
// One value of a motion-graphic parameter, of any of the eight parameter
// types; only the members of its type carry meaning, the others keep what
// they hold. A plain value with deep copies.

#include <climits>
#include <cstdint>
#include <string>

#include "zo/core/color.h"
#include "zo/core/curve.h"

namespace rmt::project {

// An animatable colour: four channel curves, 0..1.
struct GraphicColor {
  zo::Curve red{1.0, {}};
  zo::Curve green{1.0, {}};
  zo::Curve blue{1.0, {}};
  zo::Curve alpha{1.0, {}};

  // The four channels at `time`, each clamped to 0..1.
  zo::Color Evaluate(long long time) const;
  // True when every channel curve is finite (IsFiniteCurve).
  bool IsFinite() const;

  bool operator==(const GraphicColor&) const = default;
};

enum class GraphicParameterType : int32_t {
  Text = 0,
  Number = 1,
  Color = 2,
  Toggle = 3,
  Choice = 4,
  Point = 5,
  Sound = 6,
  Media = 7,
};

// sourceIn and sourceOut hold this while no source range is set.
inline constexpr long long kGraphicSourceUnset = LLONG_MIN;

struct GraphicParameterValue {
  GraphicParameterType type = GraphicParameterType::Text;
  std::wstring text;
  zo::Curve number;
  GraphicColor color;
  bool toggle = false;
  int32_t choice = 0;  // index into the parameter's choices
  zo::Curve x;         // point
  zo::Curve y;
  std::string sound;                         // a sound id
  uint64_t mediaId = 0;                      // a project media item; 0 = none
  long long sourceIn = kGraphicSourceUnset;  // ticks of the used source range
  long long sourceOut = kGraphicSourceUnset;

  bool operator==(const GraphicParameterValue&) const = default;
};

}  // namespace rmt::project
