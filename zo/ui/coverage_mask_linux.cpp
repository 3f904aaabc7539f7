// Coverage masks on cairo A8 image surfaces.

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "zo/ui/coverage_mask.h"
#include "zo/ui/svg_icon_path.h"
#include "zo/ui/text_engine.h"

namespace zo::ui::render {
namespace {

constexpr std::uint32_t kMaxSide = 32767;  // cairo's limit for image surfaces

class MaskSurface {
 public:
  MaskSurface(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return;
    cr_ = cairo_create(surface_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) return;
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    ok_ = true;
  }
  ~MaskSurface() {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
  }
  MaskSurface(const MaskSurface&) = delete;
  MaskSurface& operator=(const MaskSurface&) = delete;

  bool Ok() const { return ok_; }
  cairo_t* Cr() const { return cr_; }

  // A matrix cairo would refuse leaves the mask empty rather than failing.
  bool SetMatrix(const Matrix3x2& m) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    const double det = double{m.m11} * m.m22 - double{m.m12} * m.m21;
    if (!(std::isfinite(det) && det != 0) || !std::isfinite(m.dx) || !std::isfinite(m.dy)) return false;
    cairo_set_matrix(cr_, &matrix);
    return true;
  }

  void CopyOut(std::uint8_t* mask, std::uint32_t width, std::uint32_t height, std::size_t pitch) {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (std::uint32_t y = 0; y < height; ++y) std::memcpy(mask + y * pitch, data + std::size_t(y) * stride, width);
  }

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool ok_ = false;
};

}  // namespace

bool RasterizeIconMask(const IconPath& path, const Matrix3x2& toPixels, MaskPaint paint, float strokeWidth,
                       std::uint8_t* mask, std::uint32_t width, std::uint32_t height, std::size_t pitch) {
  MaskSurface surface(width, height);
  if (!surface.Ok()) return false;
  cairo_t* cr = surface.Cr();
  if (surface.SetMatrix(toPixels)) {
    const Point* p = path.points.data();
    const Point* const end = p + path.points.size();
    for (const IconPath::Verb verb : path.verbs) {
      switch (verb) {
        case IconPath::Verb::Move:
          if (p + 1 > end) break;
          cairo_move_to(cr, p[0].x, p[0].y);
          p += 1;
          break;
        case IconPath::Verb::Line:
          if (p + 1 > end) break;
          cairo_line_to(cr, p[0].x, p[0].y);
          p += 1;
          break;
        case IconPath::Verb::Cubic:
          if (p + 3 > end) break;
          cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
          p += 3;
          break;
        case IconPath::Verb::Close:
          cairo_close_path(cr);
          break;
      }
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    if (paint == MaskPaint::Stroke) {
      cairo_set_line_width(cr, strokeWidth);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
    } else {
      cairo_set_fill_rule(cr, paint == MaskPaint::FillEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    }
  }
  surface.CopyOut(mask, width, height, pitch);
  return true;
}

bool RasterizeOutlineMask(const GlyphOutline* outlines, const Point* origins, std::size_t count,
                          const Matrix3x2& toPixels, std::uint8_t* mask, std::uint32_t width, std::uint32_t height,
                          std::size_t pitch) {
  MaskSurface surface(width, height);
  if (!surface.Ok()) return false;
  cairo_t* cr = surface.Cr();
  if (surface.SetMatrix(toPixels)) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (std::size_t i = 0; i < count; ++i) {
      const GlyphOutline& outline = outlines[i];
      const double ox = origins[i].x, oy = origins[i].y;
      const Point* p = outline.points.data();
      const Point* const end = p + outline.points.size();
      for (const GlyphOutline::Verb verb : outline.verbs) {
        switch (verb) {
          case GlyphOutline::Verb::Move:
            if (p + 1 > end) break;
            cairo_move_to(cr, p[0].x + ox, p[0].y + oy);
            p += 1;
            break;
          case GlyphOutline::Verb::Line:
            if (p + 1 > end) break;
            cairo_line_to(cr, p[0].x + ox, p[0].y + oy);
            p += 1;
            break;
          case GlyphOutline::Verb::Cubic:
            if (p + 3 > end) break;
            cairo_curve_to(cr, p[0].x + ox, p[0].y + oy, p[1].x + ox, p[1].y + oy, p[2].x + ox, p[2].y + oy);
            p += 3;
            break;
          case GlyphOutline::Verb::Close:
            cairo_close_path(cr);
            break;
        }
      }
      // One fill per outline, as the bitmap path fills each run.
      cairo_fill(cr);
    }
  }
  surface.CopyOut(mask, width, height, pitch);
  return true;
}

}  // namespace zo::ui::render
