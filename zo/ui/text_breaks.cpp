#include "zo/ui/text_breaks.h"

#include <unicode/ubrk.h>

#include <memory>
#include <string>

namespace zo::ui {
namespace {

struct BreakIteratorCloser {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;

// One iterator of each kind per thread: opening one costs far more than
// pointing it at a new text. "" is ICU's root locale (null would mean the
// process default).
UBreakIterator* IteratorOf(UBreakIteratorType type) {
  thread_local BreakIterator characters;
  thread_local BreakIterator lines;
  BreakIterator& slot = type == UBRK_CHARACTER ? characters : lines;
  if (slot == nullptr) {
    UErrorCode error = U_ZERO_ERROR;
    slot.reset(ubrk_open(type, "", nullptr, 0, &error));
    if (U_FAILURE(error)) slot.reset();
  }
  return slot.get();
}

// The text as UTF-16 with, per UTF-16 unit, the code point index it belongs
// to (and one entry for the end).
struct Utf16Text {
  std::u16string units;
  std::vector<std::size_t> pointOf;
};

Utf16Text ToUtf16(std::u32string_view text) {
  Utf16Text out;
  out.units.reserve(text.size());
  out.pointOf.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c > 0xFFFF) {
      out.units.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      out.units.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
      out.pointOf.push_back(i);
      out.pointOf.push_back(i);
    } else {
      out.units.push_back(static_cast<char16_t>(c));
      out.pointOf.push_back(i);
    }
  }
  out.pointOf.push_back(text.size());
  return out;
}

// Runs `visit(position, ruleStatus)` for every boundary after the start.
// False when ICU could not be used.
template <typename Visit>
bool ForEachBoundary(UBreakIteratorType type, const Utf16Text& text, Visit visit) {
  UBreakIterator* iterator = IteratorOf(type);
  if (iterator == nullptr) return false;
  UErrorCode error = U_ZERO_ERROR;
  ubrk_setText(iterator, reinterpret_cast<const UChar*>(text.units.data()),
               static_cast<int32_t>(text.units.size()), &error);
  if (U_FAILURE(error)) return false;
  ubrk_first(iterator);
  for (int32_t at = ubrk_next(iterator); at != UBRK_DONE; at = ubrk_next(iterator)) {
    if (at <= 0 || static_cast<std::size_t>(at) > text.units.size()) continue;
    visit(text.pointOf[static_cast<std::size_t>(at)], ubrk_getRuleStatus(iterator));
  }
  // Leave no pointer to this text behind in the thread's iterator.
  ubrk_setText(iterator, nullptr, 0, &error);
  return true;
}

}  // namespace

std::vector<bool> GraphemeBoundaries(std::u32string_view text) {
  std::vector<bool> flags(text.size() + 1, false);
  flags.front() = true;
  flags.back() = true;
  const Utf16Text units = ToUtf16(text);
  const bool ok = ForEachBoundary(UBRK_CHARACTER, units, [&](std::size_t at, int32_t) { flags[at] = true; });
  if (!ok) flags.assign(text.size() + 1, true);  // no ICU: every code point stands alone
  return flags;
}

std::vector<bool> GraphemeBoundaries(std::wstring_view text) {
  std::u32string points(text.size(), U'\0');
  for (std::size_t i = 0; i < text.size(); ++i) points[i] = static_cast<char32_t>(text[i]);
  return GraphemeBoundaries(std::u32string_view(points));
}

std::vector<LineBreakOpportunity> LineBreakOpportunities(std::u32string_view text) {
  std::vector<LineBreakOpportunity> breaks;
  if (text.empty()) return breaks;
  const Utf16Text units = ToUtf16(text);
  const bool ok = ForEachBoundary(UBRK_LINE, units, [&](std::size_t at, int32_t status) {
    const bool hard = status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT;
    if (!breaks.empty() && breaks.back().position == at) {
      breaks.back().hard = breaks.back().hard || hard;
      return;
    }
    breaks.push_back(LineBreakOpportunity{at, hard});
  });
  if (!ok) breaks.clear();
  if (breaks.empty() || breaks.back().position != text.size()) breaks.push_back({text.size(), false});
  return breaks;
}

}  // namespace zo::ui
