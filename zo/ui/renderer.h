#pragma once
// The paint interface handed to every element: immediate-mode drawing with
// opacity, transform and clip stacks. Pushes and pops pair up within a frame;
// opacities multiply, transforms compose.
//
// Called on the UI thread only.

#include "zo/core/color.h"
#include "zo/core/geometry.h"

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

  // Icons: an SVG document (UTF-8, null-terminated) scaled into `rect`, its
  // white strokes tinted with `color`.
  virtual void DrawSvgIcon(const char* svg, const Rect& rect, const Color& color) = 0;
};

}  // namespace zo::ui
