// The reference drawing on cairo image surfaces (ARGB32 is premultiplied BGRA
// in memory on little-endian machines). Glyphs are the text engine's
// unhinted outlines, placed where the layout put them.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "reelmint/gfx/title_reference.h"
#include "reelmint/gfx/title_units.h"
#include "zo/ui/text_engine.h"

namespace rmt::gfx {
namespace {

// Cairo keeps coordinates in 24.8 fixed point: glyphs further out than this
// cannot be represented and could not touch the picture anyway.
constexpr double kFarCoordinate = 4.0e6;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void SetColor(cairo_t* cr, const zo::Color& color, double factor) {
  cairo_set_source_rgba(cr, Clamp01(color.r), Clamp01(color.g), Clamp01(color.b),
                        std::clamp(double{color.a} * factor, 0.0, 1.0));
}

void RoundedRect(cairo_t* cr, const TitleRect& r, double radius) {
  const double w = double{r.right} - r.left;
  const double h = double{r.bottom} - r.top;
  if (!(w > 0) || !(h > 0)) return;
  radius = std::min({std::max(radius, 0.0), w / 2, h / 2});
  if (radius <= 0) {
    cairo_rectangle(cr, r.left, r.top, w, h);
    return;
  }
  constexpr double kPi = std::numbers::pi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.right - radius, r.top + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, r.right - radius, r.bottom - radius, radius, 0, kPi / 2);
  cairo_arc(cr, r.left + radius, r.bottom - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, r.left + radius, r.top + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Adds the outlines of the line's glyphs whose text index lies in
// [begin, end) to the current path; true when any glyph was taken.
bool AddLinePortion(cairo_t* cr, const TitleFrameLine& line, std::uint32_t begin, std::uint32_t end) {
  bool any = false;
  zo::ui::GlyphOutline outline;
  const auto& runs = line.layout.Runs();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const zo::ui::GlyphRun& run = runs[r];
    for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
      const std::uint32_t index = line.begin + run.clusters[g];
      if (index < begin || index >= end) continue;
      const double ox = line.x + run.positions[g] + line.GlyphShift(r, g) + run.offsets[g].x;
      const double oy = line.baseline + run.offsets[g].y;
      // Outlines stay within a few ems of their origin.
      const double reach = 4.0 * run.font.Size();
      if (!(std::fabs(ox) + reach < kFarCoordinate) || !(std::fabs(oy) + reach < kFarCoordinate)) continue;
      if (!zo::ui::LoadGlyphOutline(run.font, run.glyphs[g], outline)) continue;
      any = true;
      std::size_t p = 0;
      for (zo::ui::GlyphOutline::Verb verb : outline.verbs) {
        switch (verb) {
          case zo::ui::GlyphOutline::Verb::Move:
            cairo_move_to(cr, ox + outline.points[p].x, oy + outline.points[p].y);
            p += 1;
            break;
          case zo::ui::GlyphOutline::Verb::Line:
            cairo_line_to(cr, ox + outline.points[p].x, oy + outline.points[p].y);
            p += 1;
            break;
          case zo::ui::GlyphOutline::Verb::Cubic:
            cairo_curve_to(cr, ox + outline.points[p].x, oy + outline.points[p].y, ox + outline.points[p + 1].x,
                           oy + outline.points[p + 1].y, ox + outline.points[p + 2].x, oy + outline.points[p + 2].y);
            p += 3;
            break;
          case zo::ui::GlyphOutline::Verb::Close:
            cairo_close_path(cr);
            break;
        }
      }
    }
  }
  return any;
}

// Outline (when the layout has one) and then fill of one portion of a line.
void DrawPortion(cairo_t* cr, const TitleRenderRequest& request, const TitleLayout& layout, const zo::Color& fill,
                 const TitleFrameLine& line, std::uint32_t begin, std::uint32_t end) {
  if (layout.stroke) {
    cairo_new_path(cr);
    if (AddLinePortion(cr, line, begin, end)) {
      SetColor(cr, request.strokeColor, 1.0);
      cairo_set_line_width(cr, layout.strokeLineWidth);
      cairo_stroke(cr);
    }
  }
  cairo_new_path(cr);
  if (AddLinePortion(cr, line, begin, end)) {
    SetColor(cr, fill, 1.0);
    cairo_fill(cr);
  }
  cairo_new_path(cr);
}

void DrawText(cairo_t* cr, const TitleRenderRequest& request, const TitleLayout& layout) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  if (request.unitDraws.empty()) {
    // Every outline line first, then every fill line.
    if (layout.stroke) {
      cairo_new_path(cr);
      bool any = false;
      for (const TitleFrameLine& line : layout.lines) any |= AddLinePortion(cr, line, line.begin, line.end);
      if (any) {
        SetColor(cr, request.strokeColor, 1.0);
        cairo_set_line_width(cr, layout.strokeLineWidth);
        cairo_stroke(cr);
      }
    }
    cairo_new_path(cr);
    bool any = false;
    for (const TitleFrameLine& line : layout.lines) any |= AddLinePortion(cr, line, line.begin, line.end);
    if (any) {
      SetColor(cr, request.fill, 1.0);
      cairo_fill(cr);
    }
    cairo_new_path(cr);
    return;
  }
  constexpr double kDegrees = std::numbers::pi / 180.0;
  for (const TitleUnitPlacement& placement : PlaceTitleUnits(request, layout)) {
    const TitleUnitDraw& unit = *placement.unit;
    const double values[] = {unit.offsetX, unit.offsetY, unit.scaleX, unit.scaleY, unit.rotation, unit.skewX, unit.skewY};
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); })) continue;
    cairo_save(cr);
    cairo_push_group(cr);
    cairo_translate(cr, placement.centerX + unit.offsetX, placement.centerY + unit.offsetY);
    cairo_rotate(cr, unit.rotation * kDegrees);
    cairo_matrix_t shear;
    cairo_matrix_init(&shear, 1, std::tan(unit.skewY * kDegrees), std::tan(unit.skewX * kDegrees), 1, 0, 0);
    cairo_transform(cr, &shear);
    if (unit.scaleX != 0 && unit.scaleY != 0) {
      cairo_scale(cr, unit.scaleX, unit.scaleY);
      cairo_translate(cr, -placement.centerX, -placement.centerY);
      for (const TitleLinePortion& portion : placement.portions) {
        DrawPortion(cr, request, layout, placement.color, layout.lines[portion.line], portion.begin, portion.end);
      }
    }
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    cairo_paint_with_alpha(cr, placement.opacity);
    cairo_restore(cr);
  }
}

}  // namespace

bool DrawTitleReference(const TitleRenderRequest& request, const TitleLayout& layout,
                        const std::vector<TitleRect>& plates, std::vector<std::uint8_t>& pixels) {
  const int width = request.width;
  const int height = request.height;
  const int stride = width * 4;
  if (width <= 0 || height <= 0 || cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != stride) return false;
  pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
  Surface target(cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, width, height, stride));
  if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return false;
  Context cr(cairo_create(target.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;

  if (request.backgroundEnabled) {
    SetColor(cr.get(), request.backgroundColor, 1.0);
    for (const TitleRect& plate : plates) RoundedRect(cr.get(), plate, request.backgroundRadius);
    cairo_fill(cr.get());
  }

  const bool shadow = request.shadowEnabled && request.shadowOpacity > 0;
  if (!shadow) {
    DrawText(cr.get(), request, layout);
  } else {
    // The shadow is cast by outline and fill together, not by the plates.
    Surface text(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(text.get()) != CAIRO_STATUS_SUCCESS) return false;
    {
      Context tc(cairo_create(text.get()));
      DrawText(tc.get(), request, layout);
    }
    cairo_surface_flush(text.get());
    Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return false;
    // Blur only the rectangle the text touches, grown by the blur's reach.
    const unsigned char* src = cairo_image_surface_get_data(text.get());
    const auto srcStride = static_cast<std::size_t>(cairo_image_surface_get_stride(text.get()));
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = src + static_cast<std::size_t>(y) * srcStride;
      for (int x = 0; x < width; ++x) {
        if (row[static_cast<std::size_t>(x) * 4 + 3] == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    cairo_surface_flush(mask.get());
    if (right >= left) {
      const double blur = std::isfinite(request.shadowBlur) ? std::clamp(double{request.shadowBlur}, 0.0, 24.0) : 0.0;
      const int reach = static_cast<int>(std::ceil(1.5 * blur)) + 2;
      left = std::max(0, left - reach);
      top = std::max(0, top - reach);
      right = std::min(width - 1, right + reach);
      bottom = std::min(height - 1, bottom + reach);
      const int w = right - left + 1;
      const int h = bottom - top + 1;
      std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      for (int y = 0; y < h; ++y) {
        const unsigned char* row = src + static_cast<std::size_t>(y + top) * srcStride;
        for (int x = 0; x < w; ++x) {
          coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
              row[static_cast<std::size_t>(x + left) * 4 + 3];
        }
      }
      BlurCoverage(coverage, w, h, blur / 2);
      unsigned char* dst = cairo_image_surface_get_data(mask.get());
      const auto dstStride = static_cast<std::size_t>(cairo_image_surface_get_stride(mask.get()));
      for (int y = 0; y < h; ++y) {
        std::copy_n(coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w), w,
                    dst + static_cast<std::size_t>(y + top) * dstStride + static_cast<std::size_t>(left));
      }
    }
    cairo_surface_mark_dirty(mask.get());
    const double dx = std::isfinite(request.shadowOffsetX) ? request.shadowOffsetX : 0.0;
    const double dy = std::isfinite(request.shadowOffsetY) ? request.shadowOffsetY : 0.0;
    SetColor(cr.get(), request.shadowColor, std::min(double{request.shadowOpacity} / 100.0, 1.0));
    cairo_mask_surface(cr.get(), mask.get(), dx, dy);
    cairo_set_source_surface(cr.get(), text.get(), 0, 0);
    cairo_paint(cr.get());
  }
  cairo_surface_flush(target.get());
  return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace rmt::gfx
