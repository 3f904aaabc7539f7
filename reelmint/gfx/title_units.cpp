#include "reelmint/gfx/title_units.h"

#include <algorithm>
#include <cmath>

namespace rmt::gfx {
namespace {

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// One horizontal box pass of radius r over each row (or column, with the
// strides swapped), edges treated as transparent.
void BoxPass(std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& scratch, int lines, int length,
             std::size_t lineStride, std::size_t step, int r) {
  const int window = 2 * r + 1;
  std::vector<int> row(static_cast<std::size_t>(length));
  for (int l = 0; l < lines; ++l) {
    const std::size_t base = static_cast<std::size_t>(l) * lineStride;
    for (int i = 0; i < length; ++i) row[static_cast<std::size_t>(i)] = data[base + static_cast<std::size_t>(i) * step];
    int sum = 0;
    for (int i = -r; i <= r; ++i) {
      if (i >= 0 && i < length) sum += row[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < length; ++i) {
      scratch[base + static_cast<std::size_t>(i) * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
      const int out = i - r;
      const int in = i + r + 1;
      if (out >= 0) sum -= row[static_cast<std::size_t>(out)];
      if (in < length) sum += row[static_cast<std::size_t>(in)];
    }
  }
  data.swap(scratch);
}

}  // namespace

std::vector<TitleUnitPlacement> PlaceTitleUnits(const TitleRenderRequest& request, const TitleLayout& layout) {
  std::vector<TitleUnitPlacement> placements;
  if (layout.lines.empty()) return placements;
  const std::u32string& text = layout.text;
  for (const TitleUnitDraw& unit : request.unitDraws) {
    if (unit.begin >= unit.end || unit.end > text.size()) continue;
    std::uint32_t end = unit.end;
    while (end > unit.begin && IsTitleSpace(text[end - 1])) --end;
    if (end == unit.begin) continue;
    if (!(unit.opacity > 0.001f)) continue;
    TitleRect box;
    std::int32_t first = 0, last = 0;
    if (!RangeBoxInFrame(layout.lines, unit.begin, end, &box, &first, &last)) continue;
    TitleUnitPlacement placement;
    placement.unit = &unit;
    placement.centerX = (double{box.left} + box.right) / 2;
    placement.centerY = (double{box.top} + box.bottom) / 2;
    const float mix = Clamp01(unit.colorMix);
    const zo::Color& f = request.fill;
    placement.color = {f.r + (unit.color.r - f.r) * mix, f.g + (unit.color.g - f.g) * mix,
                       f.b + (unit.color.b - f.b) * mix, Clamp01(f.a + (unit.color.a - f.a) * mix)};
    placement.opacity = Clamp01(unit.opacity);
    for (std::int32_t i = first; i <= last; ++i) {
      const TitleFrameLine& line = layout.lines[static_cast<std::size_t>(i)];
      const std::uint32_t a = std::max(unit.begin, line.begin);
      std::uint32_t b = std::min(end, line.end);
      while (b > a && IsTitleSpace(text[b - 1])) --b;
      if (b > a) placement.portions.push_back({static_cast<std::size_t>(i), a, b});
    }
    placements.push_back(std::move(placement));
  }
  return placements;
}

void BlurCoverage(std::vector<std::uint8_t>& coverage, int width, int height, double sigma) {
  if (width <= 0 || height <= 0 || !(sigma > 0)) return;
  // Three box passes of width w have the variance of a Gaussian when
  // 3 (w^2 - 1) / 12 = sigma^2.
  const double ideal = std::sqrt(4.0 * sigma * sigma + 1.0);
  const int r = std::max(1, static_cast<int>(std::lround((ideal - 1) / 2)));
  std::vector<std::uint8_t> scratch(coverage.size());
  const auto w = static_cast<std::size_t>(width);
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(coverage, scratch, height, width, w, 1, r);
    BoxPass(coverage, scratch, width, height, 1, w, r);
  }
}

}  // namespace rmt::gfx
