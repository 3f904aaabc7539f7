#include "zo/ui/text_input_client.h"

#include <algorithm>
#include <limits>

namespace zo::ui {
namespace {

bool IsLineBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }

// Ranges come from the client; one that claims to reach past every index
// must not wrap around.
std::size_t SaturatingAdd(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

}  // namespace

TextInputClient::~TextInputClient() = default;

TextInputClient::Range TextInputClient::TextInputSelectionEndpoints() const {
  return TextInputSelectionRange();
}

std::size_t TextInputClient::TextInputLineBoundary(bool forward) const {
  const std::wstring text = TextForTextInput();
  const std::size_t n = text.size();
  const std::size_t i = std::min(TextInputSelectionEndpoints().second, n);
  if (forward) {
    for (std::size_t k = i; k < n; ++k) {
      if (IsLineBreak(text[k])) return k;
    }
    return n;
  }
  for (std::size_t k = i; k > 0; --k) {
    if (IsLineBreak(text[k - 1])) return k;
  }
  return 0;
}

PreparedTextInputReplacement TextInputClient::PrepareTextInputReplacement(std::size_t start,
                                                                          std::size_t length,
                                                                          std::wstring text) const {
  const std::wstring shown = TextForTextInput();
  const std::size_t n = shown.size();
  const std::size_t s = std::min(start, n);
  const std::size_t len = std::min(length, n - s);
  const std::size_t e = s + len;
  if (!HasComposition()) return {s, len, std::move(text), 0};

  const auto [cs, cl] = CompositionRange();
  const auto [rs, rl] = CompositionReplacementRange();
  const std::size_t compositionEnd = SaturatingAdd(cs, cl);
  const std::size_t wideStart = std::min(s, cs);
  const std::size_t wideEnd = std::max(e, compositionEnd);

  PreparedTextInputReplacement result;
  result.start = wideStart;
  // What lies between the widened edges and the requested range stays around
  // the caller's text. A composition that claims to reach past the text
  // contributes only what the text holds.
  result.text = shown.substr(wideStart, s - wideStart);
  result.insertOffset = result.text.size();
  result.text += text;
  result.text += shown.substr(e, std::min(wideEnd, n) - e);
  // The widened range in the committed text, where the marked text stands for
  // (rs, rl). A client whose ranges disagree could make this negative; it is
  // then an empty range rather than a wrapped-around huge one.
  const std::size_t end = SaturatingAdd(wideEnd - compositionEnd, SaturatingAdd(rs, rl));
  result.length = end > wideStart ? end - wideStart : 0;
  return result;
}

}  // namespace zo::ui
