#pragma once
// How captions read from a transcript's timed words: the reading rules and
// their script-adapted defaults, phrase expansion, a cue's text and the
// reading-speed test, and the transcript track captions are read from.

#include <cstdint>
#include <string>
#include <vector>

#include "reelmint/project/transcript.h"
#include "reelmint/project/transcript_rules.h"

namespace rmt::project {

class Sequence;
class Track;

inline constexpr long long kTranscriptTicksPerSecond = 254016000000LL;

// One cue: the words [firstWord, endWord) of the word list it was made from
// and its start and end in source ticks.
struct TranscriptCueView {
  uint64_t firstWord = 0;
  uint64_t endWord = 0;
  long long start = 0;
  long long end = 0;

  bool operator==(const TranscriptCueView&) const = default;
};

// The defaults: 42 characters a line, 2 lines, 1 s to 7 s, 0.1 s gap, 20
// characters a second.
TranscriptRules DefaultTranscriptRules();
// Rules held inside the ranges the Captions effect offers (characters per
// line 1..1000, lines 1..100, minimum duration and gap 0..60 s, maximum
// duration 0.01..600 s, reading speed 1..1000 characters a second; a rate
// that is not a number becomes the default).
TranscriptRules ClampTranscriptRules(const TranscriptRules& rules);
// The defaults adapted to the script of the words: 16 characters a line and
// 8 characters a second when at least half the characters are kana, CJK
// ideographs or Hangul syllables.
TranscriptRules RulesForWords(const std::vector<TranscriptWord>& words);
// The sequence's own rules when it has them, else RulesForWords of the
// transcript's words; held in range by ClampTranscriptRules.
TranscriptRules ResolveTranscriptRules(const Sequence& sequence, const Transcript& transcript);
// The sequence's own rules, else those of the words of the first enabled
// transcript clip with words on the caption row, else the defaults.
TranscriptRules ResolveTranscriptRules(const Sequence& sequence);

// The transcript track captions are read from, ignoring whether captions are
// on; null for none.
const Track* CaptionRowFor(const Sequence& sequence);
// Null when the sequence's captions are off, else CaptionRowFor.
const Track* CaptionSourceTrack(const Sequence& sequence);

// Words whose text holds several whitespace-separated tokens become one
// interpolated word per token, the phrase's time shared by token length.
std::vector<TranscriptWord> ExpandPhraseWords(const std::vector<TranscriptWord>& words);

// The cue's words joined by single spaces (a space before each word once the
// text is not empty).
std::wstring CueText(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue);
std::wstring CueText(const Transcript& transcript, const TranscriptCueView& cue);

// True when the cue's text reads faster than the rules' characters a second;
// a cue with words and no duration is too fast, an empty cue never is.
bool CueTooFast(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                const TranscriptRules& rules);
bool CueTooFast(const Transcript& transcript, const TranscriptCueView& cue, const TranscriptRules& rules);

}  // namespace rmt::project
