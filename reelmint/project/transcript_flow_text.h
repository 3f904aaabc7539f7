#pragma once
// A transcript's words edited as one flowing text: tokenising the text,
// reconciling the tokens with the old timed words (kept words keep their
// timing, new ones get interpolated timing), manual cue breaks, and the
// mappings between a caret, a source time and a word.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/transcript.h"

namespace rmt::project {

// Raises the first word's end to its start, then each later start to the
// previous start and each end to its own start. Order never changes.
void MakeTranscriptWordsMonotonic(std::vector<TranscriptWord>& words);

// The words of the text. A hint word (in order, each used at most once) that
// the text spells out exactly stays one token, spaces and all.
std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text, const std::vector<TranscriptWord>& hints);
std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text);

// The new words for the tokens: words whose keys (edge punctuation stripped,
// ASCII folded) match old words keep those words' timing; the others are
// timed between their neighbours, or over [rangeStart, rangeEnd] without old
// words, lasting at least `minimumDuration`.
std::vector<TranscriptWord> ReconcileTranscriptWords(const std::vector<TranscriptWord>& oldWords,
                                                     const std::vector<std::wstring>& tokens,
                                                     long long minimumDuration, long long rangeStart,
                                                     long long rangeEnd);
// Tokenises the text with the old words as hints and reconciles.
std::vector<TranscriptWord> ApplyTranscriptFlowText(const std::vector<TranscriptWord>& oldWords,
                                                    std::wstring_view text, long long minimumDuration,
                                                    long long rangeStart, long long rangeEnd);

// The break ticks with one added at word `index`'s start, sorted; unchanged
// for index 0, an index out of range or a start that already is a break.
std::vector<long long> InsertTranscriptBreak(const Transcript& transcript, size_t index);
// The break ticks without the break opening the cue that holds word `index`.
std::vector<long long> MergeTranscriptCue(const Transcript& transcript, size_t index);

// The token of the flow text under the caret (the next one in white space,
// the last one past the end; 0 without tokens).
size_t TranscriptWordIndexFromFlowCaret(std::wstring_view text, size_t caret);
// The first word ending after the time, else the last word; 0 without words.
size_t TranscriptWordIndexAtSource(const std::vector<TranscriptWord>& words, long long time);

}  // namespace rmt::project
