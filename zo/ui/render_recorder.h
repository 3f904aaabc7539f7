#pragma once
// A thin recorder over one display list that drops calls which cannot show:
// empty rectangles, zero opacity, or a rectangle entirely outside the current
// screen-space clip (compared without transforming the rectangle).
//
// Same thread rules as the list it records into.

#include <cstdint>

#include "zo/core/color.h"
#include "zo/core/geometry.h"

namespace zo::ui::render {

class DisplayList;

class RenderRecorder {
 public:
  explicit RenderRecorder(DisplayList* list) : list_(list) {}

  bool IsCulled(const Rect& rect) const;

  void FillRect(const Rect& rect, const Color& color);
  void DrawRect(const Rect& rect, const Color& color, float width);
  void FillRoundedRect(const Rect& rect, float radius, const Color& color);
  void DrawLine(Point a, Point b, const Color& color, float width);
  void DrawTextRun(const Rect& box, const Color& color, std::uint32_t run);
  void DrawImage(const Rect& rect, std::uint32_t slot, float opacity);
  void DrawIcon(const Rect& box, const Color& color, std::uint32_t icon);

  // A clip without the rotation flag.
  void PushClip(const Rect& rect);
  void PopClip();
  // Pushes opacity * the current opacity.
  void PushOpacity(float opacity);
  void PopOpacity();

  std::uint32_t CulledCount() const { return culled_; }
  void Reset() { culled_ = 0; }

 private:
  // True when the call was dropped (and counted).
  bool Cull(const Rect& rect);

  DisplayList* list_;
  std::uint32_t culled_ = 0;
};

}  // namespace zo::ui::render
