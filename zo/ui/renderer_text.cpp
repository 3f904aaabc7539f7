// Text and icon entry points of the renderer. The text engine and the SVG icon
// reader are wired in by their own code; until then these calls draw nothing
// and measure nothing, so callers see an empty size rather than a guess.

#include "zo/ui/renderer.h"

namespace zo::ui {

void Renderer::DrawSvgIcon(const char*, const Rect&, const Color&) {}

Size Renderer::MeasureText(std::wstring_view, float, bool, float) { return Size{}; }

void Renderer::DrawText(std::wstring_view, const Rect&, const Color&, float, bool, TextAlignment, ParagraphAlignment,
                        bool) {}

}  // namespace zo::ui
