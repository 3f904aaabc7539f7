#include "zo/ui/text_paragraph.h"

#include <string>

#include "zo/ui/text_breaks.h"

namespace zo::ui {
namespace {

// Widths are sums of character advances; a line exactly as wide as the
// width must still fit.
constexpr float kFitTolerance = 1e-3f;

}  // namespace

bool HangsAtLineEnd(char32_t c) {
  switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case 0x0B:
    case 0x0C:
    case U'\r':
    case 0x85:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // The spaces of U+2000 to U+200A, except the figure space, which does not break.
      return c >= 0x2000 && c <= 0x200A && c != 0x2007;
  }
}

WrappedParagraph WrapParagraph(std::wstring_view text, const Font& font, float width) {
  WrappedParagraph paragraph;
  if (text.empty() || !font) return paragraph;
  const TextLayout whole = TextLayout::Create(text, font);
  paragraph.singleLineHeight = whole.Height();
  const std::u32string& chars = whole.Text();
  const std::size_t count = chars.size();
  const std::vector<float>& advances = whole.CharacterAdvances();
  std::vector<double> prefix(count + 1, 0.0);
  for (std::size_t i = 0; i < count; ++i) prefix[i + 1] = prefix[i] + advances[i];

  const std::vector<LineBreakOpportunity> breaks = LineBreakOpportunities(chars);
  const std::vector<bool> clusters = GraphemeBoundaries(std::u32string_view(chars));

  auto visibleEnd = [&](std::size_t begin, std::size_t end) {
    while (end > begin && HangsAtLineEnd(chars[end - 1])) --end;
    return end;
  };
  auto fits = [&](std::size_t begin, std::size_t end) {
    return prefix[visibleEnd(begin, end)] - prefix[begin] <= static_cast<double>(width) + kFitTolerance;
  };
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  auto emit = [&](std::size_t begin, std::size_t end) { spans.emplace_back(begin, end); };

  std::size_t start = 0;
  std::size_t lastFit = 0;  // 0: no opportunity on this line fits yet
  std::size_t k = 0;
  while (k < breaks.size()) {
    const LineBreakOpportunity& opportunity = breaks[k];
    if (opportunity.position <= start) {
      ++k;
      continue;
    }
    if (fits(start, opportunity.position)) {
      if (opportunity.hard) {
        emit(start, opportunity.position);
        start = opportunity.position;
        lastFit = 0;
      } else {
        lastFit = opportunity.position;
      }
      ++k;
      continue;
    }
    if (lastFit > start) {
      emit(start, lastFit);
      start = lastFit;
      lastFit = 0;
      continue;  // the same opportunity again, from the new start
    }
    // One word alone is too wide: cut it between grapheme clusters, as many
    // as fit but at least one.
    const std::size_t wordEnd = visibleEnd(start, opportunity.position);
    std::size_t cut = start + 1;
    while (cut < wordEnd && !clusters[cut]) ++cut;
    for (std::size_t next = cut + 1; next <= wordEnd; ++next) {
      if (!clusters[next]) continue;
      if (prefix[next] - prefix[start] > static_cast<double>(width) + kFitTolerance) break;
      cut = next;
    }
    if (cut >= wordEnd) {
      // Only the hanging white space was left over: the word itself ends the line.
      emit(start, opportunity.position);
      start = opportunity.position;
      lastFit = 0;
      ++k;
      continue;
    }
    emit(start, cut);
    start = cut;
    lastFit = 0;
  }
  if (start < count) emit(start, count);

  float top = 0;
  paragraph.lines.reserve(spans.size());
  for (const auto& [begin, end] : spans) {
    WrappedLine line;
    line.begin = begin;
    line.end = end;
    line.top = top;
    const std::size_t visible = visibleEnd(begin, end);
    std::wstring part;
    part.reserve(visible - begin);
    for (std::size_t i = begin; i < visible; ++i) part.push_back(static_cast<wchar_t>(chars[i]));
    line.layout = TextLayout::Create(part, font);
    top += line.Height();
    if (line.layout.Width() > paragraph.width) paragraph.width = line.layout.Width();
    paragraph.lines.push_back(std::move(line));
  }
  paragraph.height = top;
  return paragraph;
}

}  // namespace zo::ui
