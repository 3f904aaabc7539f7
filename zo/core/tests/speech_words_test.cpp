#include "zo/core/speech_words.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zo {
namespace {

using Matches = std::vector<std::pair<size_t, size_t>>;

Matches Find(std::vector<std::wstring> words, std::vector<std::wstring> phrases) {
  Matches out;
  for (const SpeechPhraseMatch& m : FindSpeechPhraseMatches(words, phrases)) {
    out.emplace_back(m.firstWord, m.wordCount);
  }
  return out;
}

TEST(SpeechWordsTest, NormalizeTrimsEndsAndLowersAscii) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"Um,", L"um"},
      {L"UM", L"um"},
      {L"Don't", L"don't"},
      {L"(hmm)", L"hmm"},
      {L"3D", L"3d"},
      {L"...", L""},
      {L"", L""},
      {L"\u00e9t\u00e9", L"t"},            // outer non-ASCII letters go like punctuation
      {L"Caf\u00e9", L"caf"},
      {L"na\u00efve", L"na\u00efve"},      // inner ones stay
      {L"\u00c9COLE", L"cole"},
      {L"well-known!", L"well-known"},
      {L"\t\"Quote\"\n", L"quote"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeSpeechWord(in), out);
}

TEST(SpeechWordsTest, DefaultFillerPhrasesByLanguage) {
  for (const wchar_t* code : {L"en", L"EN", L"en-US", L"en_GB", L"", L"eN_x", L"-en"}) {
    auto list = DefaultFillerPhrases(code);
    ASSERT_EQ(list.size(), 10u) << code;
    EXPECT_EQ(list.front(), L"um");
    EXPECT_EQ(list.back(), L"mm");
  }
  for (const wchar_t* code : {L"de", L"fr-CA", L"eng", L"english"}) {
    EXPECT_TRUE(DefaultFillerPhrases(code).empty()) << code;
  }
  // One process-wide list.
  EXPECT_EQ(DefaultFillerPhrases(L"en").data(), DefaultFillerPhrases(L"en-AU").data());
}

TEST(SpeechWordsTest, LongestPhraseWinsAndMatchesDoNotOverlap) {
  EXPECT_EQ(Find({L"You", L"know,", L"it"}, {L"you", L"you know"}), (Matches{{0, 2}}));
  EXPECT_EQ(Find({L"You", L"know,", L"it"}, {L"you"}), (Matches{{0, 1}}));
  EXPECT_EQ(Find({L"um", L"um", L"um"}, {L"um um"}), (Matches{{0, 2}}));
  EXPECT_EQ(Find({L"um", L"um", L"um"}, {L"um", L"um um"}), (Matches{{0, 2}, {2, 1}}));
  // Phrase tokens are normalised and split at any white space.
  EXPECT_EQ(Find({L"so", L"I", L"MEAN,", L"yes", L"uh"}, {L"  I\tMean. ", L"UH!"}),
            (Matches{{1, 2}, {4, 1}}));
  // A phrase longer than what is left of the list does not match.
  EXPECT_EQ(Find({L"a", L"you"}, {L"you know"}), Matches{});
}

TEST(SpeechWordsTest, EqualLengthPhrasesKeepTheirOrder) {
  // Both two-word phrases could start at 1; neither overlaps the other's
  // result, so only the order decides which is taken at each position.
  EXPECT_EQ(Find({L"a", L"b", L"c"}, {L"b c", L"a b"}), (Matches{{0, 2}}));
  EXPECT_EQ(Find({L"x", L"a", L"b", L"c"}, {L"b c", L"a b"}), (Matches{{1, 2}}));
}

TEST(SpeechWordsTest, PunctuationAndEmptyInputsNeverMatch) {
  // A punctuation-only word between two words of a phrase breaks it.
  EXPECT_EQ(Find({L"you", L"--", L"know"}, {L"you know"}), Matches{});
  // Punctuation tokens of a phrase are dropped, so "you --" is just "you".
  EXPECT_EQ(Find({L"you", L"--", L"know"}, {L"--", L"you --"}), (Matches{{0, 1}}));
  EXPECT_EQ(Find({}, {L"um"}), Matches{});
  EXPECT_EQ(Find({L"um"}, {}), Matches{});
  EXPECT_EQ(Find({L"um", L"", L"..."}, {L"   ", L"!?", L""}), Matches{});
  EXPECT_EQ(Find({L"Um,", L"so", L"uh..."}, {L"", L"um", L"uh"}), (Matches{{0, 1}, {2, 1}}));
}

TEST(SpeechWordsTest, FindsTheDefaultFillers) {
  auto fillers = DefaultFillerPhrases(L"en");
  std::vector<std::wstring> words = {L"Hmm,", L"I", L"think", L"erm", L"Mmm.", L"umbrella"};
  std::vector<std::wstring> list(fillers.begin(), fillers.end());
  EXPECT_EQ(Find(words, list), (Matches{{0, 1}, {3, 1}, {4, 1}}));
}

}  // namespace
}  // namespace zo
