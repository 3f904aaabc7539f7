#include "reelmint/project/transcript_splits.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <utility>

#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transcript_reading.h"
#include "reelmint/project/transcript_segmentation.h"

namespace rmt::project {
namespace {

// Ticks of one frame, or 0 when the rate gives none.
long long FrameTicks(const zo::Rational& rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return std::max(0LL, zo::detail::MulDivRound(rate.den, zo::kTicksPerSecond, rate.num));
}

// `time` moved up to the next frame start (unchanged on a boundary), never
// below `time`.
long long FrameCeiling(long long time, const zo::Rational& rate) {
  if (FrameTicks(rate) <= 0) return time;
  const long long frame = zo::TicksToFrame(time, rate);
  const long long start = zo::FrameToTicks(frame, rate);
  if (start >= time) return start;
  if (frame == LLONG_MAX) return time;
  return std::max(zo::FrameToTicks(frame + 1, rate), time);
}

bool Overlap(const TimelineSpan& a, const TimelineSpan& b) { return a.first < b.second && b.first < a.second; }

// The title spans of the clip's cues under the sequence's rules, empty ones
// left out.
std::vector<TimelineSpan> CueTitleSpans(const Sequence& sequence, const Clip& clip) {
  std::vector<TimelineSpan> spans;
  const zo::Rational rate = sequence.Fields().frameRate;
  for (const TranscriptCueView& cue :
       SegmentTranscript(clip.transcript, ResolveTranscriptRules(sequence, clip.transcript))) {
    const TimelineSpan span = TitleSpanForCue(clip.TimelineSpanForSource(cue.start, cue.end), rate);
    if (span.first < span.second) spans.push_back(span);
  }
  return spans;
}

const Track* TargetTrack(const Sequence& sequence, uint64_t trackId, const Clip& clip) {
  if (trackId == 0 || clip.kind != ClipKind::Transcript) return nullptr;
  return sequence.FindTrack(trackId);
}

}  // namespace

void PartitionTranscriptAcrossSplit(Clip& left, Clip& right) {
  if (left.kind != ClipKind::Transcript || right.kind != ClipKind::Transcript) return;
  const long long split = std::max(left.sourceIn, right.sourceIn);
  const bool reversed = right.sourceIn < left.sourceIn;
  const Transcript whole = left.transcript;
  Transcript leftPart = left.transcript;
  Transcript rightPart = right.transcript;
  for (Transcript* part : {&leftPart, &rightPart}) {
    part->words.clear();
    part->breakTicks.clear();
    part->cueStyleOverrides.clear();
  }
  // Before the split goes to the earlier half: the left one, or the right
  // one when the clip plays backwards.
  Transcript& before = reversed ? rightPart : leftPart;
  Transcript& after = reversed ? leftPart : rightPart;
  for (const TranscriptWord& word : whole.words) (word.sourceStart < split ? before : after).words.push_back(word);
  for (const long long tick : whole.breakTicks) {
    if (tick == split) continue;  // the split itself now separates the cues
    (tick < split ? before : after).breakTicks.push_back(tick);
  }
  for (const TranscriptCueStyleOverride& style : whole.cueStyleOverrides) {
    (style.sourceStart < split ? before : after).cueStyleOverrides.push_back(style);
  }
  left.transcript = std::move(leftPart);
  right.transcript = std::move(rightPart);
}

void PartitionTranscriptAtCut(Track& track, long long cut, uint64_t cutClipId, uint64_t rightId) {
  const Track& view = track;
  const Clip* left = cut == LLONG_MIN ? nullptr : view.ClipAt(cut - 1);
  const Clip* right = view.FindClip(rightId);
  if (left == nullptr || left == right) left = view.FindClip(cutClipId);
  if (left == nullptr || right == nullptr || left == right) return;
  if (left->kind != ClipKind::Transcript || right->kind != ClipKind::Transcript) return;
  const uint64_t leftId = left->id;
  Clip leftPiece = *left;
  Clip rightPiece = *right;
  PartitionTranscriptAcrossSplit(leftPiece, rightPiece);
  track.FindClip(leftId)->transcript = std::move(leftPiece.transcript);
  track.FindClip(rightId)->transcript = std::move(rightPiece.transcript);
}

TimelineSpan TitleSpanForCue(TimelineSpan span, const zo::Rational& rate) {
  const long long frame = FrameTicks(rate);
  if (frame <= 0 || span.first >= span.second) return {0, 0};
  const long long lastFrameStart = zo::FrameToTicks(zo::TicksToFrame(LLONG_MAX, rate), rate);
  if (span.second > lastFrameStart) return {0, 0};
  const long long start = FrameCeiling(span.first, rate);
  long long end = FrameCeiling(span.second, rate);
  if (start >= end) {
    if (start > LLONG_MAX - frame) return {0, 0};
    end = start + frame;
  }
  long long length = 0;
  if (start < 0 && __builtin_sub_overflow(end, start, &length)) return {0, 0};
  return {start, end};
}

int32_t CountTitleOverwrites(const Sequence& sequence, uint64_t trackId, const Clip& transcriptClip) {
  const Track* track = TargetTrack(sequence, trackId, transcriptClip);
  if (track == nullptr) return 0;
  std::unordered_set<uint64_t> titles;
  for (const TimelineSpan& span : CueTitleSpans(sequence, transcriptClip)) {
    for (size_t k = 0; k < track->ClipCount(); ++k) {
      const Clip& clip = track->ClipAtPosition(k);
      if (clip.kind != ClipKind::Title) continue;
      const TimelineSpan extent{clip.timelineStart, clip.timelineStart + clip.timelineDuration};
      if (Overlap(extent, span)) titles.insert(clip.id);
    }
  }
  return static_cast<int32_t>(titles.size());
}

int32_t CountForeignCollisions(const Sequence& sequence, uint64_t trackId, const Clip& transcriptClip) {
  const Track* track = TargetTrack(sequence, trackId, transcriptClip);
  if (track == nullptr) return 0;
  int32_t count = 0;
  for (const TimelineSpan& span : CueTitleSpans(sequence, transcriptClip)) {
    const auto [from, to] = track->ClipRange(span.first, span.second);
    for (size_t k = from; k < to; ++k) {
      if (track->ClipAtPosition(k).kind != ClipKind::Title) {
        ++count;
        break;
      }
    }
  }
  return count;
}

bool TranscriptsOverlapInTime(const Sequence& sequence, const std::vector<uint64_t>& clipIds) {
  std::vector<TimelineSpan> spans;
  for (const uint64_t id : clipIds) {
    const Clip* clip = sequence.FindClip(id);
    if (clip == nullptr || clip->kind != ClipKind::Transcript) continue;
    for (const TranscriptCueView& cue : SegmentTranscript(clip->transcript, RulesForWords(clip->transcript.words))) {
      const TimelineSpan span = clip->TimelineSpanForSource(cue.start, cue.end);
      if (span.first < span.second) spans.push_back(span);
    }
  }
  std::sort(spans.begin(), spans.end());
  for (size_t k = 1; k < spans.size(); ++k) {
    if (Overlap(spans[k - 1], spans[k])) return true;
  }
  return false;
}

bool IsTranscriptLinkedToAudio(const Clip& transcript, const Clip& audio) {
  return transcript.kind == ClipKind::Transcript && audio.kind == ClipKind::Audio && transcript.linkGroupId != 0 &&
         transcript.linkGroupId == audio.linkGroupId;
}

bool ShouldSkipBatchRetranscribe(const Sequence& sequence, uint64_t clipId) {
  const Clip* clip = sequence.FindClip(clipId);
  if (clip == nullptr || clip->linkGroupId == 0 || clip->kind != ClipKind::Audio) return false;
  for (const uint64_t id : sequence.LinkedClips(clipId)) {
    const Clip* linked = sequence.FindClip(id);
    if (linked != nullptr && linked->kind == ClipKind::Transcript && linked->linkGroupId == clip->linkGroupId &&
        linked->transcript.userEdited) {
      return true;
    }
  }
  return false;
}

}  // namespace rmt::project
