#include "zo/ui/text_wrap.h"

#include "zo/ui/text_breaks.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {
namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsSeparator(wchar_t c) { return IsSpace(c) || c == L'\n'; }
bool IsDash(wchar_t c) { return c == L'-' || c == L'/' || c == 0x2010 || c == 0x2013 || c == 0x2014; }

}  // namespace

std::vector<std::wstring> WrapUiText(std::wstring_view text, float maxWidth, float size, bool bold,
                                     FontFamily family, bool italic) {
  std::vector<std::wstring> lines;
  if (text.empty()) return lines;
  if (!(maxWidth > 0)) {
    lines.emplace_back(text);
    return lines;
  }
  auto widthOf = [&](std::wstring_view s) {
    return MeasureUiText(s, size, bold, 1000000.0f, family, false, italic).width;
  };
  // A character only separates or ends a word where a grapheme cluster
  // ends, so a space or dash carrying a combining mark stays in its word.
  const std::vector<bool> clusters = GraphemeBoundaries(text);
  auto separatorAt = [&](std::size_t i) { return IsSeparator(text[i]) && clusters[i + 1]; };

  std::wstring line;
  bool pendingSpace = false;
  bool pushedAny = false;
  auto push = [&] {
    lines.push_back(std::move(line));
    line.clear();
    pushedAny = true;
  };
  // Places a word on an empty line, cutting it between clusters when it is
  // too wide; the last part stays as the current line.
  auto placeAlone = [&](std::wstring_view word, std::size_t wordStart) {
    if (widthOf(word) <= maxWidth) {
      line.assign(word);
      return;
    }
    std::wstring part;
    std::size_t i = 0;
    while (i < word.size()) {
      std::size_t next = i + 1;
      while (next < word.size() && !clusters[wordStart + next]) ++next;
      const std::wstring_view cluster = word.substr(i, next - i);
      if (!part.empty() && widthOf(part + std::wstring(cluster)) > maxWidth) {
        lines.push_back(std::move(part));
        pushedAny = true;
        part.clear();
      }
      part.append(cluster);
      i = next;
    }
    line = std::move(part);
  };

  std::size_t pos = 0;
  while (pos < text.size()) {
    const wchar_t c = text[pos];
    if (separatorAt(pos) && IsSpace(c)) {
      if (!line.empty()) pendingSpace = true;
      ++pos;
      continue;
    }
    if (separatorAt(pos)) {  // a line feed
      push();
      pendingSpace = false;
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !separatorAt(end)) {
      ++end;
      if (IsDash(text[end - 1]) && end < text.size() && clusters[end] && !IsSeparator(text[end])) break;
    }
    const std::wstring_view word = text.substr(pos, end - pos);
    if (line.empty()) {
      placeAlone(word, pos);
    } else {
      std::wstring candidate = line;
      if (pendingSpace) candidate.push_back(L' ');
      candidate.append(word);
      if (widthOf(candidate) <= maxWidth) {
        line = std::move(candidate);
      } else {
        push();
        placeAlone(word, pos);
      }
    }
    pendingSpace = false;
    pos = end;
  }
  if (!line.empty() || !pushedAny) push();
  return lines;
}

}  // namespace zo::ui
