#pragma once
// Matching of spoken words from a recogniser's transcript against phrases such
// as filler words ("um", "uh") or phrases the user chose.
//
// A word is compared in its normalised form: the non-word characters at both
// ends are dropped and ASCII letters are lower-cased. Word characters are the
// ASCII letters and digits only, independent of the process locale.
// All functions are safe on any thread.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zo {

// One phrase found in a word list.
struct SpeechPhraseMatch {
  size_t firstWord = 0;  // index of the first matched word
  size_t wordCount = 0;  // number of words covered, at least 1
};

// Returns the comparable form of one recognised word ("Um," -> "um",
// "Don't" -> "don't", "..." -> "").
std::wstring NormalizeSpeechWord(std::wstring_view word);

// The built-in filler phrases of a language ("en", "en-US", "en_GB"; an empty
// code counts as English). Languages without a list give an empty span. The
// span stays valid until the process ends.
std::span<const std::wstring> DefaultFillerPhrases(std::wstring_view languageCode);

// Finds non-overlapping matches of the phrases in the words, from left to
// right; at each position the phrase with the most words wins, and among
// phrases of equal length the one given first. Matches are in ascending order
// of firstWord.
std::vector<SpeechPhraseMatch> FindSpeechPhraseMatches(std::span<const std::wstring> words,
                                                       std::span<const std::wstring> phrases);

}  // namespace zo
