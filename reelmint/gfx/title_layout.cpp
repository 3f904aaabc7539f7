#include "reelmint/gfx/title_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reelmint/gfx/title_font_services.h"
#include "zo/core/text.h"
#include "zo/ui/text_breaks.h"

namespace rmt::gfx {
namespace {

char32_t Repaired(wchar_t w) {
  const auto v = static_cast<std::uint32_t>(w);
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0xFFFD;
  return static_cast<char32_t>(v);
}

bool IsLineBreakCharacter(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

zo::ui::Font TitleFont(const TitleRenderRequest& request, const std::wstring& family, float size) {
  using namespace font_services;
  if (request.fontMediaId != 0 && MappedFontFamilyAvailable(family)) {
    if (zo::ui::Font font = zo::ui::Font::Create(MappedFontFace(family, request.bold, request.italic), size)) {
      return font;
    }
  }
  const bool embedded = IsEmbeddedFontFamily(family);
  zo::ui::Font font;
  if (embedded) font = zo::ui::Font::Create(BundledTitleFontDescriptor(family, request.bold), size);
  if (!font) font = zo::ui::Font::Create(zo::ui::FindFaceByName(zo::ToUtf8(family)), size);
  if (!font) font = zo::ui::Font::Create(zo::ui::SystemFace(400), size);
  if (!font) return font;
  const bool bold = request.bold && !embedded;
  if (bold || request.italic) {
    if (zo::ui::FontDescriptor styled = zo::ui::FaceWithTraits(font.Face(), bold, request.italic)) {
      if (zo::ui::Font converted = zo::ui::Font::Create(styled, size)) font = converted;
    }
  }
  return font;
}

// The character advances of the text laid out whole, summed from the start,
// tracking included; line breaking measures candidate lines with them.
class Advances {
 public:
  Advances(const std::vector<float>& advances, float tracking) : sums_(advances.size() + 1, 0.0) {
    for (std::size_t i = 0; i < advances.size(); ++i) sums_[i + 1] = sums_[i] + advances[i] + tracking;
  }
  // The width of [begin, end) without its trailing white space.
  double SumTrimmed(const std::u32string& text, std::size_t begin, std::size_t end) const {
    while (end > begin && IsTitleSpace(text[end - 1])) --end;
    return sums_[end] - sums_[begin];
  }

 private:
  std::vector<double> sums_;
};

struct LineSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::vector<LineSpan> BreakLines(const std::u32string& text, const Advances& advances, bool wrap, double wrapWidth) {
  std::vector<LineSpan> lines;
  if (text.empty()) return lines;
  const std::vector<zo::ui::LineBreakOpportunity> breaks = zo::ui::LineBreakOpportunities(text);
  std::vector<bool> graphemes;
  std::size_t start = 0;
  std::size_t next = 0;  // first opportunity after `start`
  std::size_t hard = 0;  // first hard opportunity from `next` on; only moves forward
  const double limit = wrapWidth + 0.001;
  while (start < text.size()) {
    while (next < breaks.size() && breaks[next].position <= start) ++next;
    // The paragraph's end: the first hard opportunity (the text's end is one).
    hard = std::max(hard, next);
    while (hard < breaks.size() && !breaks[hard].hard && breaks[hard].position < text.size()) ++hard;
    const std::size_t paragraphEnd = hard < breaks.size() ? breaks[hard].position : text.size();
    std::size_t end = paragraphEnd;
    if (wrap && advances.SumTrimmed(text, start, paragraphEnd) > limit) {
      std::size_t fitting = 0;
      for (std::size_t k = next; k <= hard && k < breaks.size(); ++k) {
        if (advances.SumTrimmed(text, start, breaks[k].position) > limit) break;
        fitting = breaks[k].position;
      }
      if (fitting == 0) {
        // One word wider than the box: cut it between characters as seen.
        if (graphemes.empty()) graphemes = zo::ui::GraphemeBoundaries(std::u32string_view(text));
        const std::size_t wordEnd = next < breaks.size() ? breaks[next].position : text.size();
        std::size_t cut = start + 1;
        while (cut < wordEnd && !graphemes[cut]) ++cut;
        for (std::size_t k = cut + 1; k <= wordEnd; ++k) {
          if (!graphemes[k]) continue;
          if (advances.SumTrimmed(text, start, k) > limit) break;
          cut = k;
        }
        fitting = cut;
      }
      end = fitting;
    }
    lines.push_back({start, end});
    start = end;
  }
  return lines;
}

// Lays one line out. `justifyTo` above 0 stretches the line's visible part
// to that width: the extra room goes to its spaces, or between its glyphs
// when it has none.
void FillLine(TitleFrameLine& line, const std::u32string& text, const zo::ui::Font& font, float tracking,
              double justifyTo) {
  std::size_t layoutEnd = line.end;
  while (layoutEnd > line.begin && IsLineBreakCharacter(text[layoutEnd - 1])) --layoutEnd;
  std::wstring characters(text.begin() + line.begin, text.begin() + static_cast<std::ptrdiff_t>(layoutEnd));
  line.layout = zo::ui::TextLayout::Create(characters, font);
  std::size_t visible = layoutEnd;
  while (visible > line.begin && IsTitleSpace(text[visible - 1])) --visible;
  const std::size_t visibleLocal = visible - line.begin;
  const std::vector<float>& advances = line.layout.CharacterAdvances();

  // Tracking adds its advance after every glyph, in visual order.
  std::size_t visibleGlyphs = 0;
  std::size_t spaces = 0;
  double visibleWidth = 0;
  for (const zo::ui::GlyphRun& run : line.layout.Runs()) {
    for (std::uint32_t cluster : run.clusters) {
      if (cluster >= visibleLocal) continue;
      ++visibleGlyphs;
      if (IsTitleSpace(text[line.begin + cluster])) ++spaces;
    }
  }
  for (std::size_t i = 0; i < visibleLocal; ++i) visibleWidth += advances[i];
  visibleWidth += tracking * static_cast<double>(visibleGlyphs);
  double perSpace = 0;
  double perGlyph = 0;
  if (justifyTo > visibleWidth && visibleGlyphs > 0) {
    if (spaces > 0) {
      perSpace = (justifyTo - visibleWidth) / static_cast<double>(spaces);
    } else if (visibleGlyphs > 1) {
      perGlyph = (justifyTo - visibleWidth) / static_cast<double>(visibleGlyphs - 1);
    }
  }
  line.increments.clear();
  line.shifts.clear();
  double shift = 0;
  std::size_t visibleSeen = 0;
  for (const zo::ui::GlyphRun& run : line.layout.Runs()) {
    std::vector<float>& shifts = line.shifts.emplace_back();
    std::vector<float>& increments = line.increments.emplace_back();
    for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
      const std::uint32_t cluster = run.clusters[g];
      double step = tracking;
      if (cluster < visibleLocal) {
        ++visibleSeen;
        if (perSpace > 0 && IsTitleSpace(text[line.begin + cluster])) step += perSpace;
        if (perGlyph > 0 && visibleSeen < visibleGlyphs) step += perGlyph;
      }
      shifts.push_back(static_cast<float>(shift));
      increments.push_back(static_cast<float>(step));
      shift += step;
    }
  }
  line.width = line.layout.Width() + shift;
  double trailing = 0;
  for (std::size_t i = visible; i < layoutEnd; ++i) trailing += advances[i - line.begin] + tracking;
  line.trailingSpaceWidth = std::min(trailing, line.width);
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

bool IsTitleSpace(char32_t c) {
  return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
         (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

double TitleFrameLine::CaretX(std::uint32_t index) const {
  const std::size_t local = index > begin ? index - begin : 0;
  double extra = 0;
  const auto& runs = layout.Runs();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    for (std::size_t g = 0; g < runs[r].clusters.size(); ++g) {
      if (runs[r].clusters[g] < local) extra += increments[r][g];
    }
  }
  return x + layout.OffsetForIndex(local) + extra;
}

bool TitleFrameLine::HasRightToLeftRun() const {
  return std::any_of(layout.Runs().begin(), layout.Runs().end(), [](const zo::ui::GlyphRun& run) { return run.rightToLeft; });
}

bool BuildTitleLayout(const TitleRenderRequest& request, TitleLayout& layout) {
  layout = TitleLayout{};
  const double inputs[] = {request.fontSize,     request.lineHeight,   request.tracking,      request.boxX,
                           request.boxY,         request.boxWidth,     request.boxHeight,     request.paddingLeft,
                           request.paddingTop,   request.paddingRight, request.paddingBottom, request.strokeWidth};
  for (double v : inputs) {
    if (!Finite(v)) return false;
  }
  layout.resolution = ResolveTitleFont(request.fontFamily, request.fontMediaId);

  const double w = request.boxWidth > 0 ? request.boxWidth : 0.8 * request.width;
  const double ph = double{request.paddingLeft} + request.paddingRight;
  const double pv = double{request.paddingTop} + request.paddingBottom;
  layout.wrapWidth = request.hugText && !request.wordWrap ? std::max(4.0 * request.width - ph, 1.0)
                                                          : std::max(w - ph, 1.0);
  const double h = !request.hugText && request.boxHeight > 0 ? double{request.boxHeight} : static_cast<double>(request.height);
  layout.availableHeight = std::max(h - pv, 1.0);

  const float size = std::max(request.fontSize, 1.0f);
  layout.font = TitleFont(request, layout.resolution.family, size);
  if (!layout.font) return false;

  layout.text.reserve(request.text.size());
  for (wchar_t c : request.text) layout.text.push_back(Repaired(c));
  const float tracking = std::fabs(request.tracking) > 0.001f ? request.tracking : 0.0f;

  std::vector<float> characterAdvances;
  if (request.wordWrap && !layout.text.empty()) {
    characterAdvances = zo::ui::TextLayout::Create(request.text, layout.font).CharacterAdvances();
  }
  characterAdvances.resize(layout.text.size(), 0.0f);
  const Advances advances(characterAdvances, tracking);
  const double pitch = double{size} * std::max(double{request.lineHeight}, 0.1);
  for (const LineSpan& span : BreakLines(layout.text, advances, request.wordWrap, layout.wrapWidth)) {
    TitleFrameLine& line = layout.lines.emplace_back();
    line.begin = static_cast<std::uint32_t>(span.begin);
    line.end = static_cast<std::uint32_t>(span.end);
    // Justified lines stretch to the wrap width, except the last line of
    // each paragraph.
    const bool paragraphEnd = span.end == layout.text.size() || IsLineBreakCharacter(layout.text[span.end - 1]);
    const bool justify = request.align == 3 && request.wordWrap && !paragraphEnd;
    FillLine(line, layout.text, layout.font, tracking, justify ? layout.wrapWidth : 0.0);
  }
  const double n = static_cast<double>(layout.lines.size());
  layout.textHeight = pitch * n;
  double widest = 0;
  for (const TitleFrameLine& line : layout.lines) widest = std::max(widest, line.width - line.trailingSpaceWidth);

  const double h0 = request.boxHeight > 0 ? double{request.boxHeight}
                                          : request.paddingTop + layout.textHeight + request.paddingBottom;
  if (request.hugText) {
    const double ax = request.align == 2 ? 1.0 : request.align == 1 ? 0.5 : 0.0;
    const double ay = request.verticalAlign == 2 ? 1.0 : request.verticalAlign == 1 ? 0.5 : 0.0;
    const double hw = request.paddingLeft + widest + request.paddingRight;
    const double hh = request.paddingTop + layout.textHeight + request.paddingBottom;
    layout.boxX = request.boxX + (w - hw) * ax;
    layout.boxY = request.boxY + (h0 - hh) * ay;
    layout.boxWidth = hw;
    layout.boxHeight = hh;
    layout.textLeft = layout.boxX + request.paddingLeft - ax * (layout.wrapWidth - widest);
    layout.textTop = request.boxY + request.paddingTop + ay * (h0 - hh);
  } else {
    layout.boxX = request.boxX;
    layout.boxY = request.boxY;
    layout.boxWidth = w;
    layout.boxHeight = h0;
    layout.textLeft = double{request.boxX} + request.paddingLeft;
    const double slack = layout.availableHeight - layout.textHeight;
    layout.textTop = double{request.boxY} + request.paddingTop +
                     (request.verticalAlign == 2 ? slack : request.verticalAlign == 1 ? slack / 2 : 0.0);
  }

  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    TitleFrameLine& line = layout.lines[i];
    const double visible = line.width - line.trailingSpaceWidth;
    double flush = 0;
    if (request.align == 2) {
      flush = layout.wrapWidth - visible;
    } else if (request.align != 0 && request.align != 3) {
      flush = (layout.wrapWidth - visible) / 2;
    }
    line.top = layout.textTop + static_cast<double>(i) * pitch;
    line.bottom = line.top + pitch;
    line.baseline = line.top + 0.8 * size;
    line.x = layout.textLeft + flush;
  }

  layout.stroke = request.strokeEnabled && request.strokeWidth > 0;
  if (layout.stroke) {
    const double percent = std::max(double{request.strokeWidth} * 2 * 100 / size, 0.1);
    layout.strokeLineWidth = percent / 100 * size;
  }
  const double results[] = {layout.textLeft, layout.textTop, layout.boxX, layout.boxY, layout.boxWidth,
                            layout.boxHeight, layout.textHeight, layout.wrapWidth};
  for (double v : results) {
    if (!Finite(v)) return false;
  }
  return true;
}

bool RangeBoxInFrame(const std::vector<TitleFrameLine>& lines, std::uint32_t begin, std::uint32_t end, TitleRect* rect,
                     std::int32_t* firstLine, std::int32_t* lastLine) {
  bool touched = false;
  bool haveSpan = false;
  double left = 0, right = 0, top = 0, bottom = 0;
  std::int32_t first = -1, last = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TitleFrameLine& line = lines[i];
    const std::uint32_t a = std::max(begin, line.begin);
    const std::uint32_t b = std::min(end, line.end);
    if (a >= b) continue;
    double spanLeft = 0, spanRight = 0;
    bool span = false;
    if (line.HasRightToLeftRun()) {
      const auto& runs = line.layout.Runs();
      for (std::size_t r = 0; r < runs.size(); ++r) {
        for (std::size_t g = 0; g < runs[r].glyphs.size(); ++g) {
          const std::uint32_t index = line.begin + runs[r].clusters[g];
          if (index < a || index >= b) continue;
          const double x0 = line.x + runs[r].positions[g] + line.GlyphShift(r, g);
          const double x1 = x0 + runs[r].advances[g];
          spanLeft = span ? std::min(spanLeft, x0) : x0;
          spanRight = span ? std::max(spanRight, x1) : x1;
          span = true;
        }
      }
    } else {
      const double x0 = line.CaretX(a);
      const double x1 = line.CaretX(b);
      spanLeft = std::min(x0, x1);
      spanRight = std::max(x0, x1);
      span = true;
    }
    if (span) {
      left = haveSpan ? std::min(left, spanLeft) : spanLeft;
      right = haveSpan ? std::max(right, spanRight) : spanRight;
      haveSpan = true;
    }
    top = touched ? std::min(top, line.top) : line.top;
    bottom = touched ? std::max(bottom, line.bottom) : line.bottom;
    if (!touched) first = static_cast<std::int32_t>(i);
    last = static_cast<std::int32_t>(i);
    touched = true;
  }
  if (!touched || !haveSpan || right <= left || bottom <= top) return false;
  if (rect != nullptr) {
    *rect = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right), static_cast<float>(bottom)};
  }
  if (firstLine != nullptr) *firstLine = first;
  if (lastLine != nullptr) *lastLine = last;
  return true;
}

TitleLayoutMetrics MeasureTitleLayout(const TitleRenderRequest& request, const TitleLayout& layout,
                                      const std::vector<TitleTextRange>& ranges) {
  TitleLayoutMetrics metrics;
  metrics.plate = {static_cast<float>(layout.boxX), static_cast<float>(layout.boxY),
                   static_cast<float>(layout.boxX + layout.boxWidth), static_cast<float>(layout.boxY + layout.boxHeight)};
  metrics.boxWidth = static_cast<float>(layout.boxWidth);
  metrics.boxHeight = static_cast<float>(layout.boxHeight);
  if (request.hugText) {
    metrics.textBox = {metrics.plate.left + request.paddingLeft, metrics.plate.top + request.paddingTop,
                       metrics.plate.right - request.paddingRight, metrics.plate.bottom - request.paddingBottom};
  } else {
    const double left = double{request.boxX} + request.paddingLeft;
    const double top = double{request.boxY} + request.paddingTop;
    metrics.textBox = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + layout.wrapWidth),
                       static_cast<float>(top + layout.availableHeight)};
  }
  const std::u32string& text = layout.text;
  if (!text.empty()) {
    for (const TitleFrameLine& line : layout.lines) {
      TitleLineMetrics& out = metrics.lines.emplace_back();
      out.begin = line.begin;
      out.end = line.end;
      while (out.end > out.begin && (text[out.end - 1] == U'\n' || text[out.end - 1] == U'\r')) --out.end;
      std::uint32_t visible = out.end;
      while (visible > out.begin && IsTitleSpace(text[visible - 1])) --visible;
      TitleRect box;
      if (visible > out.begin && RangeBoxInFrame(layout.lines, out.begin, visible, &box)) {
        out.rect.left = box.left;
        out.rect.right = box.right;
      } else {
        float x = metrics.textBox.left;
        if (request.align == 2) {
          x = metrics.textBox.right;
        } else if (request.align != 0 && request.align != 3) {
          x = (metrics.textBox.left + metrics.textBox.right) / 2;
        }
        out.rect.left = out.rect.right = x;
      }
      out.rect.top = static_cast<float>(line.top);
      out.rect.bottom = static_cast<float>(line.bottom);
      out.baseline = static_cast<float>(line.baseline);
    }
  }
  for (const TitleTextRange& range : ranges) {
    TitleRangeMetrics& out = metrics.ranges.emplace_back();
    out.begin = range.begin;
    out.end = range.end;
    if (range.begin >= range.end || range.end > text.size()) continue;
    std::uint32_t end = range.end;
    while (end > range.begin && IsTitleSpace(text[end - 1])) --end;
    if (end > range.begin && RangeBoxInFrame(layout.lines, range.begin, end, &out.rect, &out.firstLine, &out.lastLine)) {
      out.found = true;
    } else {
      out.rect = {};
      out.firstLine = out.lastLine = 0;
    }
  }
  detail::FinishTitleLayoutMetrics(metrics);
  return metrics;
}

namespace detail {

void FinishTitleLayoutMetrics(TitleLayoutMetrics& metrics) {
  const TitleRect& box = metrics.textBox;
  if (metrics.lines.empty()) {
    metrics.paragraph = {box.left, box.top, box.left, box.top};
    metrics.lastFittingLine = -1;
    metrics.overflows = false;
    return;
  }
  TitleRect p = metrics.lines.front().rect;
  for (const TitleLineMetrics& line : metrics.lines) {
    p.left = std::min(p.left, line.rect.left);
    p.top = std::min(p.top, line.rect.top);
    p.right = std::max(p.right, line.rect.right);
    p.bottom = std::max(p.bottom, line.rect.bottom);
  }
  metrics.paragraph = p;
  metrics.lastFittingLine = -1;
  for (std::size_t i = 0; i < metrics.lines.size(); ++i) {
    if (metrics.lines[i].rect.bottom > box.bottom + 0.01f) break;
    metrics.lastFittingLine = static_cast<std::int32_t>(i);
  }
  constexpr float kSlack = 0.01f;
  metrics.overflows = p.left < box.left - kSlack || p.top < box.top - kSlack || p.right > box.right + kSlack ||
                      p.bottom > box.bottom + kSlack;
}

std::vector<TitleRect> TitleBackgroundPlates(const TitleRenderRequest& request, const TitleLayoutMetrics& metrics) {
  std::vector<TitleRect> plates;
  if (request.backgroundFit != 1 && request.backgroundFit != 2) return plates;
  std::vector<TitleRect> lines;
  for (const TitleLineMetrics& line : metrics.lines) {
    if (line.rect.right > line.rect.left && line.rect.bottom > line.rect.top) lines.push_back(line.rect);
  }
  if (lines.empty()) return plates;
  const float left = std::max(request.paddingLeft, 0.0f);
  const float top = std::max(request.paddingTop, 0.0f);
  const float right = std::max(request.paddingRight, 0.0f);
  const float bottom = std::max(request.paddingBottom, 0.0f);
  if (request.backgroundFit == 1) {
    TitleRect u = lines.front();
    for (const TitleRect& r : lines) {
      u.left = std::min(u.left, r.left);
      u.top = std::min(u.top, r.top);
      u.right = std::max(u.right, r.right);
      u.bottom = std::max(u.bottom, r.bottom);
    }
    plates.push_back({u.left - left, u.top - top, u.right + right, u.bottom + bottom});
    return plates;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TitleRect r = lines[i];
    r.left -= left;
    r.right += right;
    if (i == 0) r.top -= top;
    if (i + 1 == lines.size()) r.bottom += bottom;
    plates.push_back(r);
  }
  return plates;
}

}  // namespace detail
}  // namespace rmt::gfx
