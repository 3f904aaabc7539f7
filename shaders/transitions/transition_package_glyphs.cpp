// Outlines of the chapter card lettering: a two-glyph chapter number at 220
// pixels and a six-glyph word at 64 pixels. Each glyph is closed contours in
// font units (cap height 10, y downward) placed at an origin and a scale.
#include "shaders/transitions/transition_package_glyphs.h"

#include <cmath>
#include <cstddef>

namespace shaders::transitions::detail {
namespace {

struct Contour {
  const Float2* points;
  std::size_t count;
};

constexpr Float2 kZeroOuter[] = {{1, 0}, {6, 0}, {7, 1}, {7, 9}, {6, 10}, {1, 10}, {0, 9}, {0, 1}};
constexpr Float2 kZeroInner[] = {{2.2f, 2}, {4.8f, 2}, {4.8f, 8}, {2.2f, 8}};
constexpr Float2 kOne[] = {{2.6f, 0}, {4.4f, 0},    {4.4f, 8.6f}, {6, 8.6f},    {6, 10},     {1, 10},
                           {1, 8.6f}, {2.6f, 8.6f}, {2.6f, 2.0f}, {0.8f, 2.8f}, {0.8f, 1.6f}};
constexpr Float2 kROuter[] = {{0, 0},  {5, 0},       {6.5f, 1},    {6.5f, 4},  {5, 5}, {6.8f, 10},
                              {5, 10}, {3.4f, 5.2f}, {1.8f, 5.2f}, {1.8f, 10}, {0, 10}};
constexpr Float2 kRInner[] = {{1.8f, 1.5f}, {4.4f, 1.5f}, {4.8f, 2},
                              {4.8f, 3.2f}, {4.4f, 3.7f}, {1.8f, 3.7f}};
constexpr Float2 kE[] = {{0, 0},    {6, 0},       {6, 1.6f},    {1.8f, 1.6f}, {1.8f, 4.2f}, {5, 4.2f},
                         {5, 5.8f}, {1.8f, 5.8f}, {1.8f, 8.4f}, {6, 8.4f},    {6, 10},      {0, 10}};
constexpr Float2 kT[] = {{0, 0},     {7, 0},     {7, 1.6f},    {4.4f, 1.6f}, {4.4f, 8.6f}, {5.4f, 8.6f},
                         {5.4f, 10}, {1.6f, 10}, {1.6f, 8.6f}, {2.6f, 8.6f}, {2.6f, 1.6f}, {0, 1.6f}};
constexpr Float2 kU[] = {{0, 0},    {1.8f, 0}, {1.8f, 8.2f}, {4.8f, 8.2f}, {4.8f, 0},
                         {6.6f, 0}, {6.6f, 9}, {5.6f, 10},   {1, 10},      {0, 9}};
constexpr Float2 kN[] = {{0, 0},     {1.8f, 0},  {5, 6.4f},    {5, 0},     {6.8f, 0},
                         {6.8f, 10}, {5.2f, 10}, {1.8f, 3.6f}, {1.8f, 10}, {0, 10}};

constexpr Contour kZeroContours[] = {{kZeroOuter, 8}, {kZeroInner, 4}};
constexpr Contour kOneContours[] = {{kOne, 11}};
constexpr Contour kRContours[] = {{kROuter, 11}, {kRInner, 6}};
constexpr Contour kEContours[] = {{kE, 12}};
constexpr Contour kTContours[] = {{kT, 12}};
constexpr Contour kUContours[] = {{kU, 10}};
constexpr Contour kNContours[] = {{kN, 10}};

struct Glyph {
  const Contour* contours;
  std::size_t count;
  float width;    // font units
  Float2 origin;  // reference pixels of the top left
  float scale;    // reference pixels per font unit
};

// "01" at 22 pixels a unit (cap height 220), then "RETURN" at 6.4.
constexpr Glyph kGlyphs[] = {
    {kZeroContours, 2, 7.0f, {802.0f, 380.0f}, 22.0f}, {kOneContours, 1, 6.0f, {986.0f, 380.0f}, 22.0f},
    {kRContours, 2, 6.8f, {797.0f, 660.0f}, 6.4f},     {kEContours, 1, 6.0f, {854.5f, 660.0f}, 6.4f},
    {kTContours, 1, 7.0f, {906.9f, 660.0f}, 6.4f},     {kUContours, 1, 6.6f, {965.7f, 660.0f}, 6.4f},
    {kRContours, 2, 6.8f, {1021.9f, 660.0f}, 6.4f},    {kNContours, 1, 6.8f, {1079.4f, 660.0f}, 6.4f},
};

float GlyphCoverage(const Glyph& glyph, Float2 point, float aa) {
  const Float2 size{glyph.width * glyph.scale, 10.0f * glyph.scale};
  if (point.x < glyph.origin.x - aa || point.y < glyph.origin.y - aa ||
      point.x > glyph.origin.x + size.x + aa || point.y > glyph.origin.y + size.y + aa) {
    return 0.0f;
  }
  float nearest = 1e30f;
  bool inside = false;
  for (std::size_t c = 0; c < glyph.count; ++c) {
    const Contour& contour = glyph.contours[c];
    for (std::size_t i = 0; i < contour.count; ++i) {
      const Float2 a = glyph.origin + contour.points[i] * glyph.scale;
      const Float2 b = glyph.origin + contour.points[(i + 1) % contour.count] * glyph.scale;
      const Float2 ab = b - a;
      const float t = tr::Sat(tr::Dot(point - a, ab) / tr::Max(tr::Dot(ab, ab), 1e-6f));
      const Float2 d = point - (a + ab * t);
      nearest = tr::Min(nearest, tr::Dot(d, d));
      // Even-odd: count edges crossed by the ray to the right of the point.
      if ((a.y > point.y) != (b.y > point.y)) {
        const float x = a.x + (point.y - a.y) / (b.y - a.y) * ab.x;
        if (x > point.x) inside = !inside;
      }
    }
  }
  const float distance = std::sqrt(nearest);
  return pkg::Smoothstep(-aa, aa, inside ? distance : -distance);
}

}  // namespace

float ChapterCardLettering(Float2 refPixel, float aa) {
  const float soft = tr::Max(aa, 1e-3f);
  float sum = 0.0f;
  for (const Glyph& glyph : kGlyphs) sum += GlyphCoverage(glyph, refPixel, soft);
  return tr::Min(sum, 1.0f);
}

}  // namespace shaders::transitions::detail
