#include "zo/core/speech_words.h"

#include <algorithm>

#include "zo/core/text.h"

namespace zo {
namespace {

bool IsWordChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

struct Phrase {
  std::vector<std::wstring> tokens;
};

Phrase SplitPhrase(std::wstring_view text) {
  Phrase phrase;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsAsciiSpace(text[i])) ++i;
    if (i > start) {
      std::wstring token = NormalizeSpeechWord(text.substr(start, i - start));
      if (!token.empty()) phrase.tokens.push_back(std::move(token));
    }
  }
  return phrase;
}

}  // namespace

std::wstring NormalizeSpeechWord(std::wstring_view word) {
  size_t first = 0;
  while (first < word.size() && !IsWordChar(word[first])) ++first;
  size_t end = word.size();
  while (end > first && !IsWordChar(word[end - 1])) --end;
  std::wstring out(word.substr(first, end - first));
  for (wchar_t& c : out) c = AsciiToLower(c);
  return out;
}

std::span<const std::wstring> DefaultFillerPhrases(std::wstring_view languageCode) {
  static const std::vector<std::wstring> kEnglish = {L"um", L"uh",  L"umm", L"uhh", L"erm",
                                                     L"er", L"ah", L"hmm", L"mmm", L"mm"};
  std::wstring primary;
  for (wchar_t c : languageCode) {
    if (c == L'_' || c == L'-') break;
    primary.push_back(AsciiToLower(c));
  }
  if (primary.empty() || primary == L"en") return kEnglish;
  return {};
}

std::vector<SpeechPhraseMatch> FindSpeechPhraseMatches(std::span<const std::wstring> words,
                                                       std::span<const std::wstring> phrases) {
  std::vector<SpeechPhraseMatch> matches;
  if (words.empty() || phrases.empty()) return matches;

  std::vector<Phrase> split;
  split.reserve(phrases.size());
  for (const std::wstring& text : phrases) {
    Phrase phrase = SplitPhrase(text);
    if (!phrase.tokens.empty()) split.push_back(std::move(phrase));
  }
  if (split.empty()) return matches;
  std::stable_sort(split.begin(), split.end(),
                   [](const Phrase& a, const Phrase& b) { return a.tokens.size() > b.tokens.size(); });

  std::vector<std::wstring> normalized;
  normalized.reserve(words.size());
  for (const std::wstring& word : words) normalized.push_back(NormalizeSpeechWord(word));

  size_t position = 0;
  while (position < normalized.size()) {
    const size_t remaining = normalized.size() - position;
    size_t matched = 0;
    for (const Phrase& phrase : split) {
      const size_t count = phrase.tokens.size();
      if (count > remaining) continue;
      bool equal = true;
      for (size_t t = 0; t < count && equal; ++t) {
        // An empty word never matches: tokens are never empty.
        equal = normalized[position + t] == phrase.tokens[t];
      }
      if (equal) {
        matched = count;
        break;
      }
    }
    if (matched > 0) {
      matches.push_back({position, matched});
      position += matched;
    } else {
      ++position;
    }
  }
  return matches;
}

}  // namespace zo
