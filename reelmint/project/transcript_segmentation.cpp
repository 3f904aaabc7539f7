#include "reelmint/project/transcript_segmentation.h"

#include <algorithm>
#include <cstdlib>

#include "reelmint/project/caption_lines.h"
#include "reelmint/project/saturating_ticks.h"

namespace rmt::project {
namespace {

constexpr long long kPauseTicks = 152409600000LL;  // 0.6 s
constexpr double kRateSlack = 1e-9;

// Running layout of words onto lines of at most cpl characters; the first
// word of a line is always taken.
struct LineFill {
  long long cpl = 1;
  long long lines = 0;
  long long lineLength = 0;

  void Add(long long length) {
    if (lines == 0) {
      lines = 1;
      lineLength = length;
    } else if (lineLength + 1 + length <= cpl) {
      lineLength += 1 + length;
    } else {
      ++lines;
      lineLength = length;
    }
  }
};

// What the segmenter reads of a word, kept together for locality.
struct WordInfo {
  long long start = 0;
  long long end = 0;
  long long length = 0;
  double cost = 0;
  bool article = false;
  bool interpolated = false;
};

class Segmenter {
 public:
  Segmenter(const std::vector<TranscriptWord>& words, const TranscriptRules& rules)
      : w_(words), rules_(rules), n_(words.size()) {
    cpl_ = rules_.charsPerLine;
    maxLines_ = std::max<long long>(1, rules_.maxLines);
    maxChars_ = std::max<long long>(1, cpl_ * maxLines_);
    prefix_.resize(n_ + 1);
    info_.resize(n_);
    prefix_[0] = 0;
    for (size_t k = 0; k < n_; ++k) {
      const TranscriptWord& word = w_[k];
      WordInfo& info = info_[k];
      info.start = word.sourceStart;
      info.end = word.sourceEnd;
      info.length = static_cast<long long>(word.text.size());
      info.cost = BreakCostAfter(word.text);
      info.article = info.cost == 9;  // only an article costs +9
      info.interpolated = word.timeInterpolated;
      prefix_[k + 1] = prefix_[k] + info.length;
    }
  }

  std::vector<TranscriptCueView> Run(const std::vector<long long>& breakTicks) {
    std::vector<TranscriptCueView> cues;
    if (n_ == 0) return cues;
    std::vector<long long> ticks = breakTicks;
    std::sort(ticks.begin(), ticks.end());
    std::vector<size_t> nextBreak(n_);
    nextBreak[n_ - 1] = n_;
    for (size_t k = n_ - 1; k-- > 0;) {
      const auto it = std::upper_bound(ticks.begin(), ticks.end(), w_[k].sourceStart);
      nextBreak[k] = (it != ticks.end() && *it <= w_[k + 1].sourceStart) ? k + 1 : nextBreak[k + 1];
    }
    bool atBreak = !ticks.empty() && ticks.front() <= w_[0].sourceStart;
    size_t i = 0;
    while (i < n_) {
      const size_t b = nextBreak[i];
      size_t end = 0;
      bool kept = false;
      if (atBreak && i < b && b <= n_) {
        kept = true;
        for (size_t k = i; k < b; ++k) {
          if (!w_[k].timeInterpolated) {
            kept = false;
            break;
          }
        }
      }
      if (kept) {
        end = b;
      } else {
        atBreak = false;
        end = Grow(i, b);
      }
      if (end <= i) end = i + 1;
      TranscriptCueView cue;
      cue.firstWord = i;
      cue.endWord = end;
      cue.start = w_[i].sourceStart;
      cue.end = std::max(w_[end - 1].sourceEnd, cue.start);
      cues.push_back(cue);
      i = end;
    }
    CleanUp(&cues);
    return cues;
  }

 private:
  long long Chars(size_t a, size_t b) const {
    return b <= a ? 0 : prefix_[b] - prefix_[a] + static_cast<long long>(b - a - 1);
  }
  long long Length(size_t k) const { return info_[k].length; }
  bool Pause(size_t k) const {
    return !info_[k].interpolated && !info_[k + 1].interpolated &&
           SaturatingSub(info_[k + 1].start, info_[k].end) >= kPauseTicks;
  }
  bool TooFast(long long chars, long long duration) const {
    const double seconds = static_cast<double>(std::max(duration, 1LL)) / kTranscriptTicksPerSecond;
    return static_cast<double>(chars) / seconds > rules_.charsPerSecond + kRateSlack;
  }
  long long LinesFor(size_t a, size_t b) const {  // words [a, b)
    LineFill fill{cpl_};
    for (size_t k = a; k < b; ++k) fill.Add(Length(k));
    return fill.lines;
  }

  size_t Grow(size_t i, size_t b) const {
    long long chars = 0;
    LineFill fill{cpl_};
    size_t bestEnd = i + 1;
    long long bestChars = Length(i);
    size_t strongBreak = 0;  // 0: none (a break always lies after i)
    size_t weakBreak = 0;
    long long weakChars = 0;
    for (size_t j = i;; ++j) {
      if (j > i) chars += 1;
      chars += Length(j);
      fill.Add(Length(j));
      const long long duration = SaturatingSub(info_[j].end, info_[i].start);
      if (j > i) {
        if (fill.lines > maxLines_ || duration > rules_.maxDuration) {
          if (strongBreak != 0) return strongBreak;
          if (weakBreak != 0 && 2 * weakChars >= maxChars_) return weakBreak;
          return Balance(i, bestEnd, b);
        }
        if (TooFast(chars, duration)) {
          const long long bestDuration = SaturatingSub(info_[bestEnd - 1].end, info_[i].start);
          if (bestDuration >= rules_.minDuration &&
              (bestChars == 0 || (bestDuration >= 1 && !TooFast(bestChars, bestDuration)))) {
            return bestEnd;
          }
        }
      }
      if (j + 1 == b) return b;
      if (!info_[j].article) {
        bestEnd = j + 1;
        bestChars = chars;
      }
      if (info_[j].cost <= -9) {
        strongBreak = j + 1;
      } else if (info_[j].cost <= -4) {
        weakBreak = j + 1;
        weakChars = chars;
      }
      if (Pause(j)) return j + 1;
    }
  }

  // Moves the split before `fallback` so that this cue and the words up to
  // the next natural stop are of similar length, when those fit the lines.
  size_t Balance(size_t i, size_t fallback, size_t b) const {
    LineFill fill{cpl_};
    size_t stop = 0;
    bool found = false;
    for (size_t e = fallback; e < n_; ++e) {
      fill.Add(Length(e));
      if (fill.lines > maxLines_) return fallback;
      if (info_[e].cost == -9 || (e + 1 < b && Pause(e)) || e + 1 == b) {
        stop = e;
        found = true;
        break;
      }
    }
    if (!found) return fallback;
    size_t best = fallback;
    long long bestScore = -1;
    for (size_t x = i + 1; x <= fallback; ++x) {
      if (info_[x - 1].article) continue;
      if (LinesFor(x, stop + 1) > maxLines_) continue;
      const long long score = std::llabs(Chars(i, x) - Chars(x, stop + 1));
      if (bestScore < 0 || score <= bestScore) {
        bestScore = score;
        best = x;
      }
    }
    return best;
  }

  void CleanUp(std::vector<TranscriptCueView>* cues) const {
    const long long minDuration = rules_.minDuration;
    for (size_t k = cues->size(); k-- > 0;) {
      TranscriptCueView& cue = (*cues)[k];
      if (SaturatingSub(cue.end, cue.start) >= minDuration) continue;
      long long target = SaturatingAdd(cue.start, minDuration);
      if (k + 1 < cues->size()) {
        const TranscriptCueView& next = (*cues)[k + 1];
        target = std::min(target, std::max(next.start, SaturatingSub(next.end, minDuration)));
      }
      if (target > cue.end) cue.end = target;
    }
    for (size_t k = 1; k < cues->size(); ++k) {
      TranscriptCueView& previous = (*cues)[k - 1];
      TranscriptCueView& cue = (*cues)[k];
      if (cue.start >= previous.end) continue;
      if (previous.end < cue.end) {
        cue.start = previous.end;
      } else {
        previous.end = std::max(previous.start, cue.start);
      }
    }
  }

  const std::vector<TranscriptWord>& w_;
  const TranscriptRules rules_;
  const size_t n_;
  long long cpl_ = 1;
  long long maxLines_ = 1;
  long long maxChars_ = 1;
  std::vector<long long> prefix_;
  std::vector<WordInfo> info_;
};

}  // namespace

std::vector<TranscriptCueView> SegmentExpandedWords(const std::vector<TranscriptWord>& words,
                                                    const std::vector<long long>& breakTicks,
                                                    const TranscriptRules& rules) {
  return Segmenter(words, ClampTranscriptRules(rules)).Run(breakTicks);
}

TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript, const TranscriptRules& rules) {
  TranscriptSegmentation result;
  result.words = ExpandPhraseWords(transcript.words);
  result.cues = SegmentExpandedWords(result.words, transcript.breakTicks, rules);
  return result;
}

TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript) {
  return SegmentTranscriptDocument(transcript, RulesForWords(transcript.words));
}

std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript, const TranscriptRules& rules) {
  return SegmentTranscriptDocument(transcript, rules).cues;
}

std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript) {
  return SegmentTranscriptDocument(transcript).cues;
}

std::pair<uint64_t, uint64_t> VisibleCues(const std::vector<TranscriptCueView>& cues, long long from,
                                          long long to) {
  if (from >= to || cues.empty()) return {0, 0};
  const auto first = std::partition_point(cues.begin(), cues.end(),
                                          [from](const TranscriptCueView& c) { return c.end <= from; });
  const auto end = std::partition_point(cues.begin(), cues.end(),
                                        [to](const TranscriptCueView& c) { return c.start < to; });
  const auto a = static_cast<uint64_t>(first - cues.begin());
  const auto b = static_cast<uint64_t>(end - cues.begin());
  return {a, std::max(a, b)};
}

}  // namespace rmt::project
