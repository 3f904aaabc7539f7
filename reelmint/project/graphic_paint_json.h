#pragma once
// The file form of the objects nested in a graphic node: fill and stroke
// paints with their gradient stops, the stroke, the outline operators, the
// repeater and path contours. Readers build a fresh value and move it into
// the target only on success; `error` (may be null) gets one sentence.

#include <string>
#include <string_view>

#include "reelmint/project/graphic_node.h"
#include "zo/platform/json.h"

namespace rmt::project {

zo::platform::Json GraphicPaintJson(const GraphicPaint& paint);
zo::platform::Json GraphicStrokeJson(const GraphicStroke& stroke);
zo::platform::Json GraphicOperatorsJson(const GraphicOutlineOperators& operators);
zo::platform::Json GraphicRepeaterJson(const GraphicRepeater& repeater);
zo::platform::Json GraphicPathContourJson(const GraphicPathContour& contour);

bool ReadGraphicPaint(const zo::platform::Json& value, GraphicPaint* out, std::string* error);
bool ReadGraphicStroke(const zo::platform::Json& value, GraphicStroke* out, std::string* error);
// Absent keys keep the defaults.
bool ReadGraphicOperators(const zo::platform::Json& value, GraphicOutlineOperators* out, std::string* error);
// Absent keys keep the defaults.
bool ReadGraphicRepeater(const zo::platform::Json& value, GraphicRepeater* out, std::string* error);
bool ReadGraphicPathContour(const zo::platform::Json& value, GraphicPathContour* out, std::string* error);

// Token readers: set `out` and answer true only on an exact match.
bool ReadGraphicVideoFit(std::string_view token, GraphicVideoFit* out);
bool ReadGraphicPolystarType(std::string_view token, GraphicPolystarType* out);

}  // namespace rmt::project
