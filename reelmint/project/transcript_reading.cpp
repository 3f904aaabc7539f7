#include "reelmint/project/transcript_reading.h"

#include <algorithm>
#include <cmath>

#include "reelmint/project/clip.h"
#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

bool IsCjk(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF);
}

bool IsPhraseSpace(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }

template <typename T>
T ClampValue(T value, T low, T high) {
  return std::min(std::max(value, low), high);
}

}  // namespace

TranscriptRules DefaultTranscriptRules() {
  TranscriptRules rules;
  rules.charsPerLine = 42;
  rules.maxLines = 2;
  rules.minDuration = kTranscriptTicksPerSecond;
  rules.maxDuration = 7 * kTranscriptTicksPerSecond;
  rules.minGap = kTranscriptTicksPerSecond / 10;
  rules.charsPerSecond = 20.0;
  return rules;
}

TranscriptRules ClampTranscriptRules(const TranscriptRules& rules) {
  TranscriptRules out = rules;
  out.charsPerLine = ClampValue<int32_t>(rules.charsPerLine, 1, 1000);
  out.maxLines = ClampValue<int32_t>(rules.maxLines, 1, 100);
  out.minDuration = ClampValue<long long>(rules.minDuration, 0, 60 * kTranscriptTicksPerSecond);
  out.maxDuration = ClampValue<long long>(rules.maxDuration, kTranscriptTicksPerSecond / 100,
                                          600 * kTranscriptTicksPerSecond);
  out.minGap = ClampValue<long long>(rules.minGap, 0, 60 * kTranscriptTicksPerSecond);
  out.charsPerSecond =
      std::isnan(rules.charsPerSecond) ? DefaultTranscriptRules().charsPerSecond
                                       : ClampValue(rules.charsPerSecond, 1.0, 1000.0);
  return out;
}

TranscriptRules RulesForWords(const std::vector<TranscriptWord>& words) {
  TranscriptRules rules = DefaultTranscriptRules();
  uint64_t total = 0;
  uint64_t cjk = 0;
  for (const TranscriptWord& word : words) {
    total += word.text.size();
    for (wchar_t c : word.text) cjk += IsCjk(c) ? 1 : 0;
  }
  if (total != 0 && 2 * cjk >= total) {
    rules.charsPerLine = 16;
    rules.charsPerSecond = 8.0;
  }
  return rules;
}

TranscriptRules ResolveTranscriptRules(const Sequence& sequence, const Transcript& transcript) {
  const auto& own = sequence.Fields().readingRules;
  return own ? ClampTranscriptRules(*own) : RulesForWords(transcript.words);
}

TranscriptRules ResolveTranscriptRules(const Sequence& sequence) {
  const auto& own = sequence.Fields().readingRules;
  if (own) return ClampTranscriptRules(*own);
  if (const Track* row = CaptionRowFor(sequence)) {
    for (size_t i = 0; i < row->ClipCount(); ++i) {
      const Clip& clip = row->ClipAtPosition(i);
      if (clip.kind == ClipKind::Transcript && clip.enabled && !clip.transcript.words.empty()) {
        return RulesForWords(clip.transcript.words);
      }
    }
  }
  return DefaultTranscriptRules();
}

const Track* CaptionRowFor(const Sequence& sequence) {
  const uint64_t id = sequence.Fields().captions.sourceTrack;
  if (id != 0) {
    for (const Track& track : sequence.TracksOfKind(TrackKind::Transcript)) {
      if (track.Id() == id) return track.Fields().enabled ? &track : nullptr;
    }
  }
  for (const Track& track : sequence.TracksOfKind(TrackKind::Transcript)) {
    if (track.Fields().enabled) return &track;
  }
  return nullptr;
}

const Track* CaptionSourceTrack(const Sequence& sequence) {
  return sequence.Fields().captions.enabled ? CaptionRowFor(sequence) : nullptr;
}

std::vector<TranscriptWord> ExpandPhraseWords(const std::vector<TranscriptWord>& words) {
  std::vector<TranscriptWord> out;
  out.reserve(words.size());
  std::vector<std::pair<size_t, size_t>> tokens;  // offset, length
  for (const TranscriptWord& word : words) {
    tokens.clear();
    const std::wstring& text = word.text;
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && IsPhraseSpace(text[i])) ++i;
      const size_t begin = i;
      while (i < text.size() && !IsPhraseSpace(text[i])) ++i;
      if (i > begin) tokens.emplace_back(begin, i - begin);
    }
    if (tokens.empty()) {
      out.push_back(word);
      continue;
    }
    if (tokens.size() == 1) {
      TranscriptWord single = word;
      single.text = text.substr(tokens[0].first, tokens[0].second);
      out.push_back(std::move(single));
      continue;
    }
    long long total = 0;
    for (const auto& token : tokens) total += static_cast<long long>(token.second);
    const long long duration = std::max(SaturatingSub(word.sourceEnd, word.sourceStart), 0LL);
    long long cursor = word.sourceStart;
    for (size_t k = 0; k < tokens.size(); ++k) {
      TranscriptWord piece;
      piece.text = text.substr(tokens[k].first, tokens[k].second);
      piece.confidence = word.confidence;
      piece.timeInterpolated = true;
      piece.sourceStart = cursor;
      if (k + 1 < tokens.size()) {
        const long long share =
            std::max(1LL, zo::detail::MulDivTruncate(duration, static_cast<long long>(tokens[k].second), total));
        piece.sourceEnd = std::max(SaturatingAdd(cursor, share), cursor);
      } else {
        piece.sourceEnd = std::max(word.sourceEnd, cursor);
      }
      cursor = piece.sourceEnd;
      out.push_back(std::move(piece));
    }
  }
  return out;
}

std::wstring CueText(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue) {
  std::wstring text;
  const uint64_t end = std::min<uint64_t>(cue.endWord, words.size());
  for (uint64_t i = cue.firstWord; i < end; ++i) {
    if (!text.empty()) text += L' ';
    text += words[i].text;
  }
  return text;
}

std::wstring CueText(const Transcript& transcript, const TranscriptCueView& cue) {
  return CueText(ExpandPhraseWords(transcript.words), cue);
}

bool CueTooFast(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                const TranscriptRules& rules) {
  if (cue.firstWord >= cue.endWord) return false;
  const long long duration = SaturatingSub(cue.end, cue.start);
  if (duration < 1) return true;
  const size_t n = CueText(words, cue).size();
  if (n == 0) return false;
  const double seconds = static_cast<double>(duration) / static_cast<double>(kTranscriptTicksPerSecond);
  return static_cast<double>(n) / seconds > rules.charsPerSecond + 1e-9;
}

bool CueTooFast(const Transcript& transcript, const TranscriptCueView& cue, const TranscriptRules& rules) {
  return CueTooFast(ExpandPhraseWords(transcript.words), cue, rules);
}

}  // namespace rmt::project
