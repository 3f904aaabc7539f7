#pragma once
// The paint interface handed to every element: immediate-mode drawing with
// opacity, transform and clip stacks. Pushes and pops pair up within a frame;
// opacities multiply, transforms compose.
//
// Called on the UI thread only.

#include <string_view>

#include "zo/core/color.h"
#include "zo/core/geometry.h"
#include "zo/core/text_alignment.h"

namespace zo::ui {

class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual void PushOpacity(float opacity) = 0;
  virtual void PopOpacity() = 0;
  // A translation by (dx, dy) on top of the current transform.
  virtual void PushTransform(float dx, float dy) = 0;
  virtual void PopTransform() = 0;
  // `exactUnderRotation` asks for the rotated rectangle rather than its
  // bounding box when the current transform rotates.
  virtual void PushClip(const Rect& rect, bool exactUnderRotation) = 0;
  virtual void PopClip() = 0;

  virtual void FillRect(const Rect& rect, const Color& color) = 0;
  virtual void DrawRect(const Rect& rect, const Color& color, float width) = 0;
  virtual void FillRoundedRect(const Rect& rect, const Color& color, float radius) = 0;
  virtual void DrawRoundedRect(const Rect& rect, const Color& color, float radius, float width) = 0;

  // Dashed outlines, SVG icons and single lines of text (drag ghosts and the
  // selection marquee).

  // A rectangle outline of `width` in dashes and gaps of length `dash`,
  // shifted along the outline by `phase`.
  virtual void DrawRectDashed(const Rect& rect, const Color& color, float width, float dash, float phase) = 0;
  // Draws the SVG markup scaled into `rect`, tinted with `tint`. The markup
  // stays at one address for the life of the renderer.
  virtual void DrawSvgIcon(const char* svg, const Rect& rect, const Color& tint) = 0;
  // The size of one line of `text` at `size` points, at most `maxWidth` wide.
  virtual Size MeasureText(std::wstring_view text, float size, bool bold, float maxWidth) = 0;
  // One line of `text` aligned in `rect`; `trim` cuts it with an ellipsis to
  // fit the width.
  virtual void DrawText(std::wstring_view text, const Rect& rect, const Color& color, float size, bool bold,
                        TextAlignment horizontal, ParagraphAlignment vertical, bool trim) = 0;
};

}  // namespace zo::ui
