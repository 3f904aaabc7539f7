#pragma once
// The text-based picture of a sequence: one speech line per caption cue of
// its transcript clips, gap lines for pauses inside transcribed material and
// unrecognized lines for stretches no transcript covers, on the timeline.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zo::audio {
class FeatureTrack;
}

namespace rmt::project {

class Sequence;

enum class TranscriptLineKind : int32_t { Speech = 0, Gap = 1, Unrecognized = 2 };

// "speech", "gap" or "unrecognized"; "speech" for other values.
const wchar_t* TranscriptLineKindName(TranscriptLineKind kind);

struct TranscriptCutSettings {
  double minimumGapSeconds = 0.25;  // shortest pause that makes lines
  float quietDecibels = 26.0f;      // how far below the reference a quiet gap stays
};

// A source of audio level envelopes by media id and stream.
class TranscriptCutEnvelopes {
 public:
  virtual ~TranscriptCutEnvelopes() = default;
  virtual const zo::audio::FeatureTrack* For(uint64_t mediaId, int32_t streamIndex) const = 0;
};

struct TranscriptCutLine {
  TranscriptLineKind kind = TranscriptLineKind::Speech;
  long long start = 0;  // timeline ticks, start < end
  long long end = 0;
  std::wstring text;               // speech lines only
  uint64_t transcriptClipId = 0;   // speech lines only
  uint64_t audioClipId = 0;        // the audio clip under the start, 0 for none
  uint64_t firstWord = 0;          // speech: into the segmentation's words
  uint64_t endWord = 0;
  bool quiet = false;              // gap lines found quiet
  bool approximateTiming = false;  // speech lines with interpolated words

  bool operator==(const TranscriptCutLine&) const = default;
};

struct TranscriptCutView {
  std::vector<TranscriptCutLine> lines;  // by start, never overlapping
  long long duration = 0;
  bool pureTranscriptCut = false;
  uint64_t clipsNotShown = 0;
  uint64_t speechLines = 0;
  uint64_t gapLines = 0;
  uint64_t unrecognizedLines = 0;
  long long quietTicks = 0;

  bool operator==(const TranscriptCutView&) const = default;
};

// One video and one audio track with clips, at most one transcript track
// with clips, no titles, and every picture and sound clip from one source.
bool IsPureTranscriptCut(const Sequence& sequence);
// `envelopes` may be null: gap lines are then never quiet.
TranscriptCutView BuildTranscriptCutView(const Sequence& sequence, const TranscriptCutSettings& settings,
                                         const TranscriptCutEnvelopes* envelopes);
// The line whose [start, end) holds the time, else the line count.
uint64_t TranscriptCutLineAt(const TranscriptCutView& view, long long time);
// The merged timeline ranges of the chosen lines; indexes past the lines are
// ignored.
std::vector<std::pair<long long, long long>> TranscriptCutRangesFor(const TranscriptCutView& view,
                                                                    std::span<const uint64_t> lines);

}  // namespace rmt::project
