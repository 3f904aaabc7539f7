#pragma once
// Small transcript rules shared by the edit commands, the make-titles card,
// transcription and the tools: how a split shares out a transcript clip's
// words, breaks and cue styles; the frame-aligned span of the title made for
// one cue; what a make-titles run would run into; whether transcripts
// overlap; and how transcript and audio clips pair up. Pure functions over
// model values.

#include <cstdint>
#include <utility>
#include <vector>

#include "reelmint/project/clip.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

class Sequence;
class Track;

// A timeline span [start, end) in ticks; {0, 0} is empty.
using TimelineSpan = std::pair<long long, long long>;

// Deals the words, break ticks and cue style overrides of `left` (which
// before the split holds the whole transcript) out to the two halves at the
// larger source in point: earlier elements stay left, the rest go right (the
// other way round for a clip that plays backwards); a break at the split is
// dropped. Does nothing unless both clips are transcript clips.
void PartitionTranscriptAcrossSplit(Clip& left, Clip& right);

// After `track` was split at `cut` into a left piece and the right piece
// `rightId`, shares a transcript clip's content out between the two as
// above. The left piece is the clip covering the tick before the cut, or,
// failing that, the cut clip `cutClipId` itself (which keeps its id).
void PartitionTranscriptAtCut(Track& track, long long cut, uint64_t cutClipId, uint64_t rightId);

// The span of the title made for a cue: both ends moved up to frame starts
// and at least one frame long. {0, 0} for an empty span, an unusable rate or
// a span that does not fit the tick range.
TimelineSpan TitleSpanForCue(TimelineSpan span, const zo::Rational& rate);

// How many distinct title clips on `trackId` the titles of the transcript
// clip's cues would overwrite.
int32_t CountTitleOverwrites(const Sequence& sequence, uint64_t trackId, const Clip& transcriptClip);
// How many of the cues' titles would meet a clip of another kind on
// `trackId`.
int32_t CountForeignCollisions(const Sequence& sequence, uint64_t trackId, const Clip& transcriptClip);
// True when any two cues of the listed transcript clips overlap in time.
bool TranscriptsOverlapInTime(const Sequence& sequence, const std::vector<uint64_t>& clipIds);
// True when a transcript clip and an audio clip share a non-zero link group.
bool IsTranscriptLinkedToAudio(const Clip& transcript, const Clip& audio);
// True for an audio clip linked to a transcript the user has edited, which
// a batch transcription must not replace.
bool ShouldSkipBatchRetranscribe(const Sequence& sequence, uint64_t clipId);

}  // namespace rmt::project
