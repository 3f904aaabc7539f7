#pragma once
// The caption a sequence shows at a time: the transcript clip under the
// playhead, the cue spoken in it, and the schedule of that cue's words
// relative to the cue's visible start, with the cursor that says which word
// is being spoken. Pure functions of the model; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "reelmint/project/transcript.h"
#include "reelmint/project/transcript_segmentation.h"

namespace rmt::project {

class Project;
class Sequence;
struct CaptionStyle;
struct Clip;

/// The cue of a transcript clip at a time; every other field is zero or
/// empty when `found` is false.
struct CaptionClipCue {
  bool found = false;
  uint64_t firstWord = 0;
  uint64_t endWord = 0;
  long long sourceStart = 0;  // the cue's key for style overrides
  long long sourceEnd = 0;
  long long visibleStart = 0;  // timeline ticks, cut to the clip
  long long visibleEnd = 0;
  std::wstring text;
};

/// One word of a schedule; start and end are relative to the cue's visible
/// start.
struct CaptionWordUnit {
  std::wstring text;
  long long sourceStart = 0;
  long long sourceEnd = 0;
  long long start = 0;
  long long end = 0;
  bool interpolated = false;

  bool operator==(const CaptionWordUnit&) const = default;
};

struct CaptionWordSchedule {
  uint64_t clipId = 0;
  long long sourceStart = 0;
  long long sourceEnd = 0;
  long long visibleStart = 0;
  long long visibleEnd = 0;
  std::vector<CaptionWordUnit> words;
  bool usable = false;  // the word times can drive per-word display
  bool hasInterpolated = false;

  /// The words' texts joined by single spaces.
  std::wstring Text() const;

  bool operator==(const CaptionWordSchedule&) const = default;
};

/// The word being spoken (-1 for none) and how many words, from the first,
/// are already said.
struct CaptionWordCursor {
  long long spoken = -1;
  uint64_t said = 0;
};

/// The enabled transcript clip of the sequence's caption track at the time;
/// null when captions are off or nothing is there.
const Clip* CaptionClipAt(const Sequence& sequence, long long time);

/// The first cue with text whose visible span on the timeline holds the time.
CaptionClipCue CaptionCueInClip(const Clip& clip, const TranscriptSegmentation& segmentation, long long time);

/// The word schedule of the cue at the time; empty when there is none.
CaptionWordSchedule CaptionWordsInClip(const Clip& clip, const TranscriptSegmentation& segmentation,
                                       long long time);

/// The cursor at a time relative to the schedule's visible start.
CaptionWordCursor CaptionWordCursorAt(const CaptionWordSchedule& schedule, long long time);

/// The override of the cue whose source start is `cueSourceStart`; null for
/// none.
const TranscriptCueStyleOverride* TranscriptCueStyleAt(const Transcript& transcript, long long cueSourceStart);

/// The project's style named by the sequence's captions, else the built-in
/// default style.
const CaptionStyle& CaptionStyleFor(const Project& project, const Sequence& sequence);

}  // namespace rmt::project
