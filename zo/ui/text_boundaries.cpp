#include "zo/ui/text_boundaries.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace zo::ui {
namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsWordOrNewline(wchar_t c) { return c == L'\n' || IsWordCharacter(c); }

}  // namespace

bool IsWordCharacter(wchar_t c) {
  if (c == L'_') return true;
  if (c < 0x80) return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
  const auto code = static_cast<UChar32>(c);
  if (code > 0x10FFFF) return false;
  return u_isalpha(code) || u_isdigit(code);
}

std::size_t PreviousCharacterBoundary(std::wstring_view text, std::size_t position) {
  const std::size_t p = std::min(position, text.size());
  if (p <= 1) return 0;
  if (IsLowSurrogate(text[p - 1]) && IsHighSurrogate(text[p - 2])) return p - 2;
  return p - 1;
}

std::size_t NextCharacterBoundary(std::wstring_view text, std::size_t position) {
  if (position >= text.size()) return text.size();
  if (position + 1 >= text.size()) return position + 1;
  if (IsHighSurrogate(text[position]) && IsLowSurrogate(text[position + 1])) return position + 2;
  return position + 1;
}

std::size_t WordStartBefore(std::wstring_view text, std::size_t position) {
  std::size_t i = std::min(position, text.size());
  while (i > 0 && IsBlank(text[i - 1])) --i;
  if (i == 0) return 0;
  if (IsWordCharacter(text[i - 1])) {
    while (i > 0 && IsWordCharacter(text[i - 1])) --i;
    return i;
  }
  return text[i - 1] == L'\n' ? i : i - 1;
}

std::size_t WordEndAfter(std::wstring_view text, std::size_t position) {
  std::size_t i = std::min(position, text.size());
  if (i < text.size()) {
    if (IsWordCharacter(text[i])) {
      while (i < text.size() && IsWordCharacter(text[i])) ++i;
      if (i == text.size()) return i;
    } else if (text[i] != L'\n') {
      ++i;
    }
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

std::pair<std::size_t, std::size_t> WordRangeAt(std::wstring_view text, std::size_t position) {
  const std::size_t length = text.size();
  std::size_t p = std::min(position, length);
  if (p > 0 && (p == length || !IsWordCharacter(text[p])) && IsWordCharacter(text[p - 1])) --p;
  if (p < length && IsWordCharacter(text[p])) {
    std::size_t start = p;
    while (start > 0 && IsWordCharacter(text[start - 1])) --start;
    std::size_t end = p;
    while (end < length && IsWordCharacter(text[end])) ++end;
    return {start, end};
  }
  std::size_t start = p;
  while (start > 0 && !IsWordOrNewline(text[start - 1])) --start;
  std::size_t end = std::min(length, p + 1);
  if (p + 1 < length) {
    while (end < length && !IsWordOrNewline(text[end])) ++end;
  }
  return {start, end};
}

}  // namespace zo::ui
