#pragma once
// Which tooltip shows at a point. Unlike hit testing, the walk includes
// disabled elements, so that a disabled control can explain why it is
// disabled.
//
// UI thread only.

#include <cstdint>
#include <string>

#include "zo/core/geometry.h"

namespace zo::ui {

class Element;

struct TooltipQueryResult {
  std::wstring text;
  std::uint32_t image = 0;  // tooltip image identifier; 0 none
};

// Finds the deepest visible, hit-test-visible element under `point` (window
// coordinates; left and top edges inside, right and bottom outside) from
// `root`, and walks up from it to `root`: the first element disabled by
// itself or an ancestor that has a disabled reason gives that reason (image
// 0); failing that, the first element with a tooltip at the point gives it and
// its image. When that finds nothing, the same walk runs from `fallback` (the
// hovered element). Empty text and image 0 when nothing has a tooltip.
TooltipQueryResult ResolveTooltipQuery(Element* root, Element* fallback, Point point);
// The text of ResolveTooltipQuery.
std::wstring ResolveTooltip(Element* root, Element* fallback, Point point);

}  // namespace zo::ui
