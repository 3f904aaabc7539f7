#pragma once
// Cutting a transcript's words into caption cues under the reading rules.
// Cues are never stored: every reader segments afresh, and the same words,
// break ticks and rules always give the same cues.

#include <cstdint>
#include <utility>
#include <vector>

#include "reelmint/project/transcript.h"
#include "reelmint/project/transcript_reading.h"

namespace rmt::project {

// The expanded words of a transcript and the cues that index into them.
struct TranscriptSegmentation {
  std::vector<TranscriptWord> words;
  std::vector<TranscriptCueView> cues;

  bool operator==(const TranscriptSegmentation&) const = default;
};

TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript, const TranscriptRules& rules);
// Under RulesForWords of the transcript's words.
TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript);
std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript, const TranscriptRules& rules);
std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript);

// The cues of already expanded words. Break ticks may come in any order and
// repeat. The rules are held in range first (ClampTranscriptRules).
std::vector<TranscriptCueView> SegmentExpandedWords(const std::vector<TranscriptWord>& words,
                                                    const std::vector<long long>& breakTicks,
                                                    const TranscriptRules& rules);

// [first, end) of the time-sorted cues that overlap [from, to); (0, 0) for an
// empty range or list.
std::pair<uint64_t, uint64_t> VisibleCues(const std::vector<TranscriptCueView>& cues, long long from,
                                          long long to);

}  // namespace rmt::project
