#include "reelmint/project/caption_lines.h"

#include <limits>

namespace rmt::project {
namespace {

constexpr size_t kBalancedWordLimit = 256;

bool IsClosingCharacter(wchar_t c) {
  switch (static_cast<uint32_t>(c)) {
    case 0x22: case 0x27: case 0x29: case 0x5D: case 0x7D: case 0xBB: case 0x2019: case 0x201D:
      return true;
    default:
      return false;
  }
}

// Words of one paragraph, split at runs of spaces and tabs.
void SplitParagraphWords(std::wstring_view paragraph, std::vector<std::wstring_view>* words) {
  words->clear();
  size_t i = 0;
  while (i < paragraph.size()) {
    while (i < paragraph.size() && (paragraph[i] == L' ' || paragraph[i] == L'\t')) ++i;
    const size_t begin = i;
    while (i < paragraph.size() && paragraph[i] != L' ' && paragraph[i] != L'\t') ++i;
    if (i > begin) words->push_back(paragraph.substr(begin, i - begin));
  }
}

int32_t FirstFitLineCount(const std::vector<std::wstring_view>& words, int32_t cpl) {
  int32_t count = 0;
  int32_t length = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const auto size = static_cast<int32_t>(words[i].size());
    if (i == 0 || length + 1 + size > cpl) {
      ++count;
      length = size;
    } else {
      length += 1 + size;
    }
  }
  return count;
}

void BalancedLines(const std::vector<std::wstring_view>& words, int32_t cpl, long long total,
                   std::vector<std::wstring>* out) {
  const size_t n = words.size();
  const auto t = static_cast<size_t>(FirstFitLineCount(words, cpl));
  std::vector<long long> prefix(n + 1, 0);
  for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + static_cast<long long>(words[i].size());
  std::vector<double> after(n);
  for (size_t i = 0; i < n; ++i) after[i] = BreakCostAfter(words[i]);
  const double target = static_cast<double>(total - static_cast<long long>(t - 1)) / static_cast<double>(t);
  const double infinity = std::numeric_limits<double>::infinity();
  // cost[k][i]: least cost of laying words i..n-1 on k lines; end[k][i]: the
  // chosen end of the first of those lines.
  std::vector<double> cost((t + 1) * (n + 1), infinity);
  std::vector<uint32_t> end((t + 1) * (n + 1), 0);
  auto at = [n](size_t k, size_t i) { return k * (n + 1) + i; };
  cost[at(0, n)] = 0;
  for (size_t k = 1; k <= t; ++k) {
    for (size_t i = n; i-- > 0;) {
      double best = infinity;
      uint32_t bestEnd = 0;
      for (size_t e = i + 1; e <= n; ++e) {
        const double rest = cost[at(k - 1, e)];
        if (rest == infinity) continue;
        const long long length = prefix[e] - prefix[i] + static_cast<long long>(e - i - 1);
        const double deviation = static_cast<double>(length) - target;
        double line = deviation * deviation;
        if (length > cpl) line += static_cast<double>(length - cpl) * 1000000.0;
        if (k > 1) line += after[e - 1];
        const double candidate = line + rest;
        if (candidate < best) {
          best = candidate;
          bestEnd = static_cast<uint32_t>(e);
        }
      }
      cost[at(k, i)] = best;
      end[at(k, i)] = bestEnd;
    }
  }
  size_t i = 0;
  for (size_t k = t; k >= 1 && i < n; --k) {
    const size_t e = end[at(k, i)];
    out->push_back(JoinWords(words, i, e));
    i = e;
  }
}

}  // namespace

std::vector<std::wstring> FirstFitLines(const std::vector<std::wstring_view>& words, int32_t cpl) {
  std::vector<std::wstring> lines;
  int32_t length = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const auto size = static_cast<int32_t>(words[i].size());
    if (i == 0 || length + 1 + size > cpl) {
      lines.emplace_back(words[i]);
      length = size;
    } else {
      lines.back() += L' ';
      lines.back() += words[i];
      length += 1 + size;
    }
  }
  return lines;
}

std::wstring JoinWords(const std::vector<std::wstring_view>& words, size_t first, size_t end) {
  std::wstring text;
  for (size_t i = first; i < end && i < words.size(); ++i) {
    if (i > first) text += L' ';
    text += words[i];
  }
  return text;
}

std::vector<std::wstring> CaptionLines(std::wstring_view text, const TranscriptRules& rules) {
  const int32_t cpl = rules.charsPerLine < 1 ? 1 : rules.charsPerLine;
  std::vector<std::wstring> lines;
  std::vector<std::wstring_view> words;
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t feed = text.find(L'\n', begin);
    if (feed == std::wstring_view::npos) feed = text.size();
    std::wstring_view paragraph = text.substr(begin, feed - begin);
    if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.remove_suffix(1);
    SplitParagraphWords(paragraph, &words);
    if (words.size() == 1) {
      lines.emplace_back(words[0]);
    } else if (!words.empty()) {
      long long total = static_cast<long long>(words.size()) - 1;
      for (std::wstring_view word : words) total += static_cast<long long>(word.size());
      if (total <= cpl) {
        lines.push_back(JoinWords(words, 0, words.size()));
      } else if (words.size() > kBalancedWordLimit) {
        for (std::wstring& line : FirstFitLines(words, cpl)) lines.push_back(std::move(line));
      } else {
        BalancedLines(words, cpl, total, &lines);
      }
    }
    begin = feed + 1;
  }
  return lines;
}

std::wstring CaptionLineText(std::wstring_view text, const TranscriptRules& rules) {
  std::wstring joined;
  for (const std::wstring& line : CaptionLines(text, rules)) {
    joined += line;
    joined += L'\n';
  }
  if (!joined.empty()) joined.pop_back();
  return joined;
}

std::wstring CueLines(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                      const TranscriptRules& rules) {
  return CaptionLineText(CueText(words, cue), rules);
}

bool IsArticleText(std::wstring_view word) {
  auto is = [&word](size_t i, wchar_t lower) { return word[i] == lower || word[i] == lower - (L'a' - L'A'); };
  switch (word.size()) {
    case 1:
      return is(0, L'a');
    case 2:
      return is(0, L'a') && is(1, L'n');
    case 3:
      return is(0, L't') && is(1, L'h') && is(2, L'e');
    default:
      return false;
  }
}

double BreakCostAfter(std::wstring_view word) {
  if (IsArticleText(word)) return 9;
  size_t i = word.size();
  while (i > 0 && IsClosingCharacter(word[i - 1])) --i;
  if (i == 0) return 0;
  switch (static_cast<uint32_t>(word[i - 1])) {
    case 0x21: case 0x2E: case 0x3F: case 0x2026: case 0x3002: case 0xFF01: case 0xFF1F:
      return -9;
    case 0x2C: case 0x3A: case 0x3B: case 0x3001: case 0xFF0C: case 0xFF1A: case 0xFF1B:
      return -4;
    default:
      return 0;
  }
}

bool IsWordEdgePunctuation(wchar_t c) {
  switch (static_cast<uint32_t>(c)) {
    case 0x21: case 0x22: case 0x27: case 0x28: case 0x29: case 0x2C: case 0x2D: case 0x2E: case 0x3A:
    case 0x3B: case 0x3C: case 0x3E: case 0x3F: case 0x5B: case 0x5D: case 0x60: case 0x7B: case 0x7D:
    case 0xA1: case 0xAB: case 0xBB: case 0xBF:
    case 0x2010: case 0x2013: case 0x2014: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x2026:
    case 0x3001: case 0x3002:
    case 0xFF01: case 0xFF0C: case 0xFF1A: case 0xFF1B: case 0xFF1F:
      return true;
    default:
      return false;
  }
}

}  // namespace rmt::project
