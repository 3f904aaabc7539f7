#pragma once
// Breaking caption text into lines of even length under the reading rules'
// characters per line, and the word classes line and cue breaking share.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/transcript_reading.h"

namespace rmt::project {

// The lines of the text: one per paragraph when it fits, otherwise as many
// lines as first fit needs, balanced and preferring breaks after punctuation.
std::vector<std::wstring> CaptionLines(std::wstring_view text, const TranscriptRules& rules);
// CaptionLines joined with line feeds.
std::wstring CaptionLineText(std::wstring_view text, const TranscriptRules& rules);
// CaptionLineText of the cue's text.
std::wstring CueLines(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                      const TranscriptRules& rules);
// Greedy lines: a word joins the line while it stays within cpl characters.
std::vector<std::wstring> FirstFitLines(const std::vector<std::wstring_view>& words, int32_t cpl);
// words[first, end) joined by single spaces.
std::wstring JoinWords(const std::vector<std::wstring_view>& words, size_t first, size_t end);
// +9 after an article, -9 after a sentence end, -4 after a clause mark, else 0.
double BreakCostAfter(std::wstring_view word);
// "a", "an" or "the", ASCII letters in any case.
bool IsArticleText(std::wstring_view word);
// Punctuation that may be stripped from the edges of a word when comparing.
bool IsWordEdgePunctuation(wchar_t c);

}  // namespace rmt::project
