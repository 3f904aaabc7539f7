#include "reelmint/project/transcript_flow_text.h"

#include <algorithm>
#include <cstdint>

#include "reelmint/project/caption_lines.h"
#include "reelmint/project/saturating_ticks.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

constexpr size_t kAlignmentLimit = 512;

bool IsFlowSpace(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }

wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

std::wstring_view KeyView(std::wstring_view text) {
  size_t a = 0;
  size_t b = text.size();
  while (a < b && IsWordEdgePunctuation(text[a])) ++a;
  while (b > a && IsWordEdgePunctuation(text[b - 1])) --b;
  return a == b ? text : text.substr(a, b - a);
}

std::wstring MatchKey(std::wstring_view text) {
  std::wstring key(KeyView(text));
  for (wchar_t& c : key) c = FoldAscii(c);
  return key;
}

bool MatchKeysEqual(std::wstring_view a, std::wstring_view b) {
  const std::wstring_view ka = KeyView(a);
  const std::wstring_view kb = KeyView(b);
  if (ka.size() != kb.size()) return false;
  for (size_t i = 0; i < ka.size(); ++i) {
    if (FoldAscii(ka[i]) != FoldAscii(kb[i])) return false;
  }
  return true;
}

long long SaturatingMul(long long a, long long b) {
  long long product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return (a < 0) != (b < 0) ? LLONG_MIN : LLONG_MAX;
}

TranscriptWord NewWord(const std::wstring& text, long long start, long long end) {
  return TranscriptWord{start, std::max(end, start), text, 0.0f, true};
}

void AppendInterpolatedRun(const std::vector<std::wstring>& tokens, size_t first, size_t last, long long s,
                           long long e, long long m, std::vector<TranscriptWord>& out) {
  if (first >= last) return;
  e = std::max(e, s);
  const auto k = static_cast<long long>(last - first);
  if (k == 1 && s < e) {
    out.push_back(NewWord(tokens[first], s, e));
    return;
  }
  const long long span = SaturatingSub(e, s);
  long long sum = 0;
  for (size_t i = first; i < last; ++i) sum += static_cast<long long>(tokens[i].size());
  long long start = s;
  if (sum == 0 || span < SaturatingMul(m, k)) {
    for (size_t i = first; i < last; ++i) {
      const long long end = SaturatingAdd(start, m);
      out.push_back(NewWord(tokens[i], start, end));
      start = std::max(end, start);
    }
    return;
  }
  for (size_t i = first; i < last; ++i) {
    const auto index = static_cast<long long>(i - first);
    long long end = e;
    if (index + 1 < k) {
      const long long share =
          std::max(m, zo::detail::MulDivTruncate(span, static_cast<long long>(tokens[i].size()), sum));
      const long long cap = SaturatingSub(e, SaturatingMul(m, k - 1 - index));
      end = std::min(SaturatingAdd(start, share), cap);
    }
    end = std::max(end, start);
    out.push_back(NewWord(tokens[i], start, end));
    start = end;
  }
}

TranscriptWord KeptWord(const TranscriptWord& old, const std::wstring& token) {
  TranscriptWord word = old;
  word.text = token;
  return word;
}

}  // namespace

void MakeTranscriptWordsMonotonic(std::vector<TranscriptWord>& words) {
  if (words.empty()) return;
  words[0].sourceEnd = std::max(words[0].sourceEnd, words[0].sourceStart);
  for (size_t i = 1; i < words.size(); ++i) {
    words[i].sourceStart = std::max(words[i].sourceStart, words[i - 1].sourceStart);
    words[i].sourceEnd = std::max(words[i].sourceEnd, words[i].sourceStart);
  }
}

std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text, const std::vector<TranscriptWord>& hints) {
  std::vector<std::wstring> tokens;
  size_t position = 0;
  size_t cursor = 0;
  while (true) {
    while (position < text.size() && IsFlowSpace(text[position])) ++position;
    if (position >= text.size()) break;
    const std::wstring_view rest = text.substr(position);
    bool found = false;
    for (size_t h = cursor; h < hints.size(); ++h) {
      const std::wstring& hint = hints[h].text;
      if (hint.empty() || rest.size() < hint.size() || rest.compare(0, hint.size(), hint) != 0) continue;
      if (rest.size() != hint.size() && !IsFlowSpace(rest[hint.size()])) continue;
      tokens.push_back(hint);
      position += hint.size();
      cursor = h + 1;
      found = true;
      break;
    }
    if (found) continue;
    size_t end = position;
    while (end < text.size() && !IsFlowSpace(text[end])) ++end;
    tokens.emplace_back(text.substr(position, end - position));
    position = end;
  }
  return tokens;
}

std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text) {
  return TokenizeTranscriptFlowText(text, {});
}

std::vector<TranscriptWord> ReconcileTranscriptWords(const std::vector<TranscriptWord>& oldWords,
                                                     const std::vector<std::wstring>& tokens,
                                                     long long minimumDuration, long long rangeStart,
                                                     long long rangeEnd) {
  std::vector<TranscriptWord> out;
  if (tokens.empty()) return out;
  const long long m = std::max(minimumDuration, 0LL);
  if (oldWords.empty()) {
    AppendInterpolatedRun(tokens, 0, tokens.size(), rangeStart, std::max(rangeStart, rangeEnd), m, out);
    MakeTranscriptWordsMonotonic(out);
    return out;
  }
  const size_t nOld = oldWords.size();
  const size_t nNew = tokens.size();
  const size_t shorter = std::min(nOld, nNew);
  size_t p = 0;
  while (p < shorter && MatchKeysEqual(oldWords[p].text, tokens[p])) ++p;
  size_t s = 0;
  if (p < shorter) {
    while (s < shorter - p && MatchKeysEqual(oldWords[nOld - 1 - s].text, tokens[nNew - 1 - s])) ++s;
  }
  const size_t oldCount = nOld - s - p;
  const size_t newCount = nNew - s - p;

  // Pairs (old index, token index) of the aligned middle, absolute indexes.
  std::vector<std::pair<size_t, size_t>> pairs;
  if (oldCount <= kAlignmentLimit && newCount <= kAlignmentLimit && oldCount > 0 && newCount > 0) {
    std::vector<std::wstring> oldKeys(oldCount);
    std::vector<std::wstring> newKeys(newCount);
    for (size_t i = 0; i < oldCount; ++i) oldKeys[i] = MatchKey(oldWords[p + i].text);
    for (size_t j = 0; j < newCount; ++j) newKeys[j] = MatchKey(tokens[p + j]);
    const size_t width = newCount + 1;
    std::vector<uint16_t> table((oldCount + 1) * width, 0);
    auto at = [width](size_t i, size_t j) { return i * width + j; };
    for (size_t i = oldCount; i-- > 0;) {
      for (size_t j = newCount; j-- > 0;) {
        table[at(i, j)] = oldKeys[i] == newKeys[j]
                              ? static_cast<uint16_t>(table[at(i + 1, j + 1)] + 1)
                              : std::max(table[at(i + 1, j)], table[at(i, j + 1)]);
      }
    }
    size_t i = 0;
    size_t j = 0;
    while (i < oldCount && j < newCount) {
      if (oldKeys[i] == newKeys[j]) {
        pairs.emplace_back(p + i, p + j);
        ++i;
        ++j;
      } else if (table[at(i + 1, j)] < table[at(i, j + 1)]) {
        ++j;
      } else {
        ++i;
      }
    }
  }

  auto gap = [&](size_t a, size_t b, size_t c, size_t d) {
    if (c == d) return;
    if (b - a == d - c) {
      for (size_t k = 0; k < d - c; ++k) {
        out.push_back(NewWord(tokens[c + k], oldWords[a + k].sourceStart, oldWords[a + k].sourceEnd));
        out.back().sourceEnd = oldWords[a + k].sourceEnd;
      }
      return;
    }
    long long from = 0;
    long long to = 0;
    if (a < b) {
      from = oldWords[a].sourceStart;
      to = oldWords[b - 1].sourceEnd;
    } else {
      from = a == 0 ? oldWords.front().sourceStart : oldWords[a - 1].sourceEnd;
      to = b >= nOld ? oldWords.back().sourceEnd : oldWords[b].sourceStart;
    }
    AppendInterpolatedRun(tokens, c, d, from, to, m, out);
  };

  for (size_t k = 0; k < p; ++k) out.push_back(KeptWord(oldWords[k], tokens[k]));
  size_t oldCursor = p;
  size_t newCursor = p;
  for (const auto& [oi, ni] : pairs) {
    gap(oldCursor, oi, newCursor, ni);
    out.push_back(KeptWord(oldWords[oi], tokens[ni]));
    oldCursor = oi + 1;
    newCursor = ni + 1;
  }
  gap(oldCursor, nOld - s, newCursor, nNew - s);
  for (size_t k = 0; k < s; ++k) out.push_back(KeptWord(oldWords[nOld - s + k], tokens[nNew - s + k]));
  MakeTranscriptWordsMonotonic(out);
  return out;
}

std::vector<TranscriptWord> ApplyTranscriptFlowText(const std::vector<TranscriptWord>& oldWords,
                                                    std::wstring_view text, long long minimumDuration,
                                                    long long rangeStart, long long rangeEnd) {
  return ReconcileTranscriptWords(oldWords, TokenizeTranscriptFlowText(text, oldWords), minimumDuration,
                                  rangeStart, rangeEnd);
}

std::vector<long long> InsertTranscriptBreak(const Transcript& transcript, size_t index) {
  std::vector<long long> ticks = transcript.breakTicks;
  if (index == 0 || index >= transcript.words.size()) return ticks;
  const long long start = transcript.words[index].sourceStart;
  if (std::find(ticks.begin(), ticks.end(), start) != ticks.end()) return ticks;
  ticks.push_back(start);
  std::sort(ticks.begin(), ticks.end());
  return ticks;
}

std::vector<long long> MergeTranscriptCue(const Transcript& transcript, size_t index) {
  std::vector<long long> ticks = transcript.breakTicks;
  if (index >= transcript.words.size()) return ticks;
  const long long start = transcript.words[index].sourceStart;
  const long long* opening = nullptr;
  for (const long long& tick : ticks) {
    if (tick <= start) opening = &tick;
  }
  if (opening == nullptr) return ticks;
  const long long value = *opening;
  ticks.erase(std::remove(ticks.begin(), ticks.end(), value), ticks.end());
  return ticks;
}

size_t TranscriptWordIndexFromFlowCaret(std::wstring_view text, size_t caret) {
  caret = std::min(caret, text.size());
  size_t index = 0;
  size_t count = 0;
  size_t position = 0;
  while (true) {
    while (position < text.size() && IsFlowSpace(text[position])) ++position;
    if (position >= text.size()) break;
    while (position < text.size() && !IsFlowSpace(text[position])) ++position;
    if (position > caret) return count;
    index = count;
    ++count;
  }
  return count == 0 ? 0 : index;
}

size_t TranscriptWordIndexAtSource(const std::vector<TranscriptWord>& words, long long time) {
  if (words.empty()) return 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i].sourceEnd > time) return i;
  }
  return words.size() - 1;
}

}  // namespace rmt::project
