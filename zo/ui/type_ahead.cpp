#include "zo/ui/type_ahead.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <chrono>

namespace zo::ui {
namespace {

constexpr std::int64_t kRestartAfterMs = 900;

wchar_t FoldCase(wchar_t c) {
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
  const auto code = static_cast<UChar32>(c);
  if (code > 0x10FFFF) return c;
  return static_cast<wchar_t>(u_tolower(code));
}

}  // namespace

std::int64_t TypeAheadSearch::SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TypeAheadSearch::Reset() {
  prefix.clear();
  lastKeyMs = 0;
}

int TypeAheadSearch::Accept(wchar_t character, int current, int count,
                            const std::function<std::wstring(int)>& itemText) {
  return AcceptAt(SteadyNowMs(), character, current, count, itemText);
}

int TypeAheadSearch::AcceptAt(std::int64_t nowMs, wchar_t character, int current, int count,
                              const std::function<std::wstring(int)>& itemText) {
  if (count <= 0 || !itemText) return -1;
  if (nowMs - lastKeyMs > kRestartAfterMs) prefix.clear();
  lastKeyMs = nowMs;
  prefix.push_back(character);

  // One letter pressed repeatedly cycles from the item after the current one.
  const bool repeated = prefix.size() >= 2 && std::all_of(prefix.begin(), prefix.end(),
                                                          [&](wchar_t c) { return c == prefix.front(); });
  const long long start = repeated ? static_cast<long long>(current) + 1 : 0;
  const std::size_t matchLength = repeated ? 1 : prefix.size();

  for (int i = 0; i < count; ++i) {
    const int index = static_cast<int>(((start + i) % count + count) % count);
    const std::wstring text = itemText(index);
    if (text.size() < matchLength) continue;
    bool match = true;
    for (std::size_t k = 0; k < matchLength && match; ++k) match = FoldCase(text[k]) == FoldCase(prefix[k]);
    if (match) return index;
  }
  prefix.pop_back();
  return -1;
}

}  // namespace zo::ui
