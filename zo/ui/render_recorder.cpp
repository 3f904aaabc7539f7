#include "zo/ui/render_recorder.h"

#include <algorithm>
#include <cmath>

#include "zo/ui/display_list.h"
#include "zo/ui/packed_color.h"

namespace zo::ui::render {

bool RenderRecorder::IsCulled(const Rect& rect) const {
  if (!(rect.width > 0) || !(rect.height > 0)) return true;
  if (!(list_->CurrentOpacity() > 0)) return true;
  const Rect& clip = list_->CurrentClipRect();
  return rect.x >= clip.x + clip.width || rect.x + rect.width <= clip.x || rect.y >= clip.y + clip.height ||
         rect.y + rect.height <= clip.y;
}

bool RenderRecorder::Cull(const Rect& rect) {
  if (!IsCulled(rect)) return false;
  ++culled_;
  return true;
}

void RenderRecorder::FillRect(const Rect& rect, const Color& color) {
  if (!Cull(rect)) list_->AddRect(rect, PackColor(color));
}

void RenderRecorder::DrawRect(const Rect& rect, const Color& color, float width) {
  if (!Cull(rect)) list_->AddRectOutline(rect, PackColor(color), width);
}

void RenderRecorder::FillRoundedRect(const Rect& rect, float radius, const Color& color) {
  if (!Cull(rect)) list_->AddRoundedRect(rect, radius, PackColor(color));
}

void RenderRecorder::DrawLine(Point a, Point b, const Color& color, float width) {
  const Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x) + width, std::fabs(b.y - a.y) + width};
  if (!Cull(box)) list_->AddLine(a, b, PackColor(color), width);
}

void RenderRecorder::DrawTextRun(const Rect& box, const Color& color, std::uint32_t run) {
  if (!Cull(box)) list_->AddTextRun(box, PackColor(color), run);
}

void RenderRecorder::DrawImage(const Rect& rect, std::uint32_t slot, float opacity) {
  if (!Cull(rect)) list_->AddImage(rect, slot, opacity);
}

void RenderRecorder::DrawIcon(const Rect& box, const Color& color, std::uint32_t icon) {
  if (!Cull(box)) list_->AddIcon(box, PackColor(color), icon);
}

void RenderRecorder::PushClip(const Rect& rect) { list_->PushClip(rect, false); }
void RenderRecorder::PopClip() { list_->PopClip(); }
void RenderRecorder::PushOpacity(float opacity) { list_->PushOpacity(opacity * list_->CurrentOpacity()); }
void RenderRecorder::PopOpacity() { list_->PopOpacity(); }

}  // namespace zo::ui::render
