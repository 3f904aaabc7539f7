// Rectangles, rounded rectangles, pattern fills, circles and lines: each call
// appends to the recording display list when there is one and draws into the
// open bitmap frame when there is one.

#include <algorithm>
#include <cmath>

#include "zo/ui/display_list.h"
#include "zo/ui/packed_color.h"
#include "zo/ui/renderer.h"
#include "zo/ui/renderer_impl.h"

namespace zo::ui {
namespace {

bool HasArea(const Rect& r) { return r.width > 0 && r.height > 0; }

Color Faded(const Color& c, float opacity) { return Color{c.r, c.g, c.b, c.a * opacity}; }

}  // namespace

void Renderer::FillRect(const Rect& rect, const Color& color) {
  Count(kCountRects);
  if (recordingList_ != nullptr) recordingList_->AddRect(rect, render::PackColor(color));
  DrawContext* context = Context();
  if (context != nullptr && HasArea(rect) && !(paintSuppression & kSuppressShape)) {
    context->FillRect(rect, Faded(color, BitmapOpacity()));
  }
}

void Renderer::DrawRect(const Rect& rect, const Color& color, float width) {
  Count(kCountRects);
  if (recordingList_ != nullptr) recordingList_->AddRectOutline(rect, render::PackColor(color), width);
  DrawContext* context = Context();
  if (context != nullptr && HasArea(rect) && !(paintSuppression & kSuppressShape)) {
    context->StrokeRect(rect, Faded(color, BitmapOpacity()), width);
  }
}

void Renderer::FillRoundedRect(const Rect& rect, const Color& color, float radius) {
  Count(kCountRounded);
  if (recordingList_ != nullptr) recordingList_->AddRoundedRect(rect, radius, render::PackColor(color));
  DrawContext* context = Context();
  if (context != nullptr && HasArea(rect) && !(paintSuppression & kSuppressShape)) {
    context->FillRoundedRect(rect, radius, Faded(color, BitmapOpacity()));
  }
}

void Renderer::DrawRoundedRect(const Rect& rect, const Color& color, float radius, float width) {
  Count(kCountRounded);
  if (recordingList_ != nullptr) {
    recordingList_->AddRoundedRectOutline(rect, radius, render::PackColor(color), width);
  }
  DrawContext* context = Context();
  if (context != nullptr && HasArea(rect) && !(paintSuppression & kSuppressShape)) {
    context->StrokeRoundedRect(rect, radius, Faded(color, BitmapOpacity()), width);
  }
}

void Renderer::FillRectPattern(const Rect& rect, PatternId id, const Color& ink, const Color& background,
                               float scale) {
  if (!HasArea(rect)) return;
  Count(kCountPatterns);
  if (recordingList_ != nullptr) {
    recordingList_->AddRect(rect, render::PackColor(background));
    recordingList_->AddPattern(rect, render::PackColor(ink), static_cast<std::uint32_t>(id), scale);
  }
  DrawContext* context = Context();
  if (context == nullptr) return;
  const float s = scale > 1.0f ? scale : 1.0f;
  const PatternKey key = detail::MakePatternKey(id, ink, background, scale);
  auto found = impl_->patternCache.find(key);
  if (found == impl_->patternCache.end()) {
    found = impl_->patternCache.emplace(key, detail::BuildPatternTile(id, ink, background)).first;
  }
  // The background is part of the tile: no separate fill.
  context->FillTiled(rect, found->second.pixels.data(), 8.0f * s, BitmapOpacity());
}

void Renderer::FillCircle(Point centre, float radius, const Color& color) {
  Count(kCountCircles);
  if (recordingList_ != nullptr) recordingList_->AddCircle(centre, radius, render::PackColor(color));
  DrawContext* context = Context();
  if (context != nullptr && radius > 0) {
    context->FillEllipse(Rect{centre.x - radius, centre.y - radius, 2 * radius, 2 * radius},
                         Faded(color, BitmapOpacity()));
  }
}

void Renderer::DrawLine(Point a, Point b, const Color& color, float width) {
  Count(kCountLines);
  if (recordingList_ != nullptr) recordingList_->AddLine(a, b, render::PackColor(color), width);
  DrawContext* context = Context();
  if (context != nullptr && !(paintSuppression & kSuppressLine)) {
    context->StrokeLine(a, b, Faded(color, BitmapOpacity()), width);
  }
}

}  // namespace zo::ui

namespace zo::ui {
namespace {

// Fills the part [from, to) of the rectangle's outline, measured clockwise
// from the top-left corner, as bars of `width` centred on the edges.
void FillOutlineSpan(Renderer& renderer, const Rect& r, float from, float to, float width, const Color& color) {
  const float half = width / 2;
  const float edges[4] = {r.width, r.height, r.width, r.height};
  float start = 0;
  for (int edge = 0; edge < 4; ++edge) {
    const float end = start + edges[edge];
    const float a = std::max(from, start) - start;
    const float b = std::min(to, end) - start;
    if (b > a) {
      switch (edge) {
        case 0: renderer.FillRect(Rect{r.x + a - half, r.y - half, b - a + width, width}, color); break;
        case 1: renderer.FillRect(Rect{r.x + r.width - half, r.y + a - half, width, b - a + width}, color); break;
        case 2: renderer.FillRect(Rect{r.x + r.width - b - half, r.y + r.height - half, b - a + width, width}, color); break;
        default: renderer.FillRect(Rect{r.x - half, r.y + r.height - b - half, width, b - a + width}, color); break;
      }
    }
    start = end;
  }
}

}  // namespace

void Renderer::DrawRectDashed(const Rect& rect, const Color& color, float width, float dash, float phase) {
  if (!HasArea(rect) || !(width > 0)) return;
  const float perimeter = 2 * (rect.width + rect.height);
  if (!(dash > 0) || !std::isfinite(perimeter)) {
    DrawRect(rect, color, width);
    return;
  }
  // Dashes and gaps alternate with period 2·dash; `phase` shifts the pattern
  // along the outline. At most a few thousand dashes are drawn per call.
  const float period = 2 * dash;
  if (perimeter / period > 4096) {
    DrawRect(rect, color, width);
    return;
  }
  float offset = std::isfinite(phase) ? std::fmod(phase, period) : 0;
  if (offset < 0) offset += period;
  for (float s = -offset; s < perimeter; s += period) {
    const float from = std::max(s, 0.0f);
    const float to = std::min(s + dash, perimeter);
    if (to > from) FillOutlineSpan(*this, rect, from, to, width, color);
  }
}

}  // namespace zo::ui
