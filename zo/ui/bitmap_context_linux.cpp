// The bitmap drawing context on cairo image surfaces. CAIRO_FORMAT_ARGB32 is
// premultiplied native-endian ARGB, which on this little-endian platform is
// B, G, R, A in memory: the renderer's pixel format byte for byte.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "zo/ui/renderer_impl.h"
#include "zo/ui/text_engine.h"

namespace zo::ui {
namespace {

class CairoContext final : public DrawContext {
 public:
  CairoContext(cairo_surface_t* surface, cairo_t* cr) : surface_(surface), cr_(cr) {}
  ~CairoContext() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }

  void Save() override {
    cairo_save(cr_);
    ++saved_;
  }
  void Restore() override {
    if (saved_ == 0) return;  // an unmatched restore would put cairo into an error state
    cairo_restore(cr_);
    --saved_;
  }
  void ClipRect(const Rect& rect) override {
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr_);
  }
  void Concat(const Matrix3x2& m) override {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    // A singular or non-finite matrix would put cairo into an error state for
    // the rest of the frame; it draws nothing in any case, so clip everything
    // instead.
    if (!AcceptsTransform(matrix)) {
      cairo_new_path(cr_);
      cairo_rectangle(cr_, 0, 0, 0, 0);
      cairo_clip(cr_);
      return;
    }
    cairo_transform(cr_, &matrix);
  }
  void ClearRect(const Rect& rect) override {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr_);
    cairo_restore(cr_);
  }
  void FillRect(const Rect& rect, const Color& color) override {
    SetColor(color);
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr_);
  }
  void StrokeRect(const Rect& rect, const Color& color, float width) override {
    SetColor(color);
    cairo_set_line_width(cr_, width);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_stroke(cr_);
  }
  void FillRoundedRect(const Rect& rect, float radius, const Color& color) override {
    SetColor(color);
    AddRoundedRect(rect, radius);
    cairo_fill(cr_);
  }
  void StrokeRoundedRect(const Rect& rect, float radius, const Color& color, float width) override {
    SetColor(color);
    cairo_set_line_width(cr_, width);
    AddRoundedRect(rect, radius);
    cairo_stroke(cr_);
  }
  void FillEllipse(const Rect& bounds, const Color& color) override {
    // The unit circle mapped onto the bounds.
    cairo_matrix_t toBounds;
    cairo_matrix_init(&toBounds, bounds.width / 2.0, 0, 0, bounds.height / 2.0, bounds.x + bounds.width / 2.0,
                      bounds.y + bounds.height / 2.0);
    if (!AcceptsTransform(toBounds)) return;  // empty or not finite: nothing to fill
    SetColor(color);
    cairo_save(cr_);
    cairo_transform(cr_, &toBounds);
    cairo_new_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr_);  // the path keeps its device-space shape
    cairo_fill(cr_);
  }
  void StrokeLine(Point a, Point b, const Color& color, float width) override {
    SetColor(color);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    cairo_stroke(cr_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  }
  void FillPolygon(const Point* points, std::size_t count, const Color& color, const Rect* outer) override {
    SetColor(color);
    cairo_new_path(cr_);
    if (outer != nullptr) cairo_rectangle(cr_, outer->x, outer->y, outer->width, outer->height);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < count; ++i) cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
    cairo_set_fill_rule(cr_, outer != nullptr ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
  void FillTiled(const Rect& clip, const std::uint32_t* tile, float tileSize, float alpha) override {
    cairo_matrix_t toTile;
    cairo_matrix_init_scale(&toTile, 8.0 / tileSize, 8.0 / tileSize);  // user space -> tile pixels
    // A pattern with an unusable matrix would put cairo into an error state.
    if (!IsUsable(toTile)) return;
    // The tile is copied so the surface never points at the caller's cache.
    std::uint32_t copy[64];
    std::copy(tile, tile + 64, copy);
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy),
                                                                 CAIRO_FORMAT_ARGB32, 8, 8, 8 * 4);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(image);
      return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_matrix(pattern, &toTile);
    cairo_save(cr_);
    cairo_rectangle(cr_, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr_);
    cairo_set_source(cr_, pattern);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(image);  // the pixels are copied into the target by now
  }
  void FillOutline(const GlyphOutline& outline, Point origin, const Color& color) override {
    std::size_t needed = 0;
    for (GlyphOutline::Verb verb : outline.verbs) {
      needed += verb == GlyphOutline::Verb::Cubic ? 3 : verb == GlyphOutline::Verb::Close ? 0 : 1;
    }
    if (outline.verbs.empty() || needed > outline.points.size()) return;
    const double ox = origin.x, oy = origin.y;
    const Point* p = outline.points.data();
    cairo_new_path(cr_);
    for (GlyphOutline::Verb verb : outline.verbs) {
      switch (verb) {
        case GlyphOutline::Verb::Move:
          cairo_move_to(cr_, ox + p[0].x, oy + p[0].y);
          p += 1;
          break;
        case GlyphOutline::Verb::Line:
          cairo_line_to(cr_, ox + p[0].x, oy + p[0].y);
          p += 1;
          break;
        case GlyphOutline::Verb::Cubic:
          cairo_curve_to(cr_, ox + p[0].x, oy + p[0].y, ox + p[1].x, oy + p[1].y, ox + p[2].x, oy + p[2].y);
          p += 3;
          break;
        case GlyphOutline::Verb::Close:
          cairo_close_path(cr_);
          break;
      }
    }
    SetColor(color);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
  }
  void DrawImage(const Rect& dest, const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height,
                 float alpha) override {
    if (pixels == nullptr || width == 0 || height == 0 || width > 32767 || height > 32767) return;
    cairo_matrix_t toImage;
    cairo_matrix_init(&toImage, width / double{dest.width}, 0, 0, height / double{dest.height},
                      -dest.x * width / double{dest.width}, -dest.y * height / double{dest.height});
    if (!IsUsable(toImage)) return;
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(pixels)), CAIRO_FORMAT_ARGB32,
        static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4));
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(image);
      return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_matrix(pattern, &toImage);
    cairo_save(cr_);
    cairo_rectangle(cr_, dest.x, dest.y, dest.width, dest.height);
    cairo_clip(cr_);
    cairo_set_source(cr_, pattern);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(image);  // drawn by now; the surface never outlives the call
  }
  void Flush() override { cairo_surface_flush(surface_); }

 private:
  // Finite throughout and invertible, as cairo requires of every matrix it
  // is given; a matrix it refuses leaves the context in an error state in
  // which nothing more is drawn.
  static bool IsUsable(const cairo_matrix_t& m) {
    const double determinant = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0) && std::isfinite(determinant) && determinant != 0;
  }

  // Whether `m` may be applied on top of the current transformation: both it
  // and the result must be usable.
  bool AcceptsTransform(const cairo_matrix_t& m) const {
    if (!IsUsable(m)) return false;
    cairo_matrix_t current;
    cairo_get_matrix(cr_, &current);
    cairo_matrix_t combined;
    cairo_matrix_multiply(&combined, &m, &current);
    return IsUsable(combined);
  }

  void SetColor(const Color& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

  // Four quarter arcs joined by the straight edges, clockwise from the end
  // of the top-left corner. The radius is held to half the shorter side,
  // beyond which the corners would overlap.
  void AddRoundedRect(const Rect& rect, float radius) {
    const double r = std::clamp(static_cast<double>(radius), 0.0,
                                std::max(0.0, std::min(double{rect.width}, double{rect.height}) / 2.0));
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    constexpr double kHalfPi = std::numbers::pi / 2.0;
    cairo_new_path(cr_);
    if (!(r > 0)) {
      cairo_rectangle(cr_, x, y, w, h);
      return;
    }
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -kHalfPi, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, kHalfPi);
    cairo_arc(cr_, x + r, y + h - r, r, kHalfPi, 2 * kHalfPi);
    cairo_arc(cr_, x + r, y + r, r, 2 * kHalfPi, 3 * kHalfPi);
    cairo_close_path(cr_);
  }

  cairo_surface_t* surface_;
  cairo_t* cr_;
  int saved_ = 0;
};

}  // namespace

std::unique_ptr<DrawContext> CreateBitmapContext(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                                 std::size_t bytesPerRow, float scale) {
  if (pixels == nullptr || width == 0 || height == 0 || bytesPerRow < std::size_t{width} * 4 ||
      bytesPerRow > 0x7FFFFFFFu || std::uint64_t{bytesPerRow} * height > 0x7FFFFFFFu) {
    return nullptr;
  }
  // cairo refuses sizes beyond its own limit; width and height fit int here.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                          static_cast<int>(height), static_cast<int>(bytesPerRow));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_scale(cr, scale, scale);
  return std::make_unique<CairoContext>(surface, cr);
}

}  // namespace zo::ui
