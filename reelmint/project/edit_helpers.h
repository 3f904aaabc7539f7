#pragma once
// Shared helpers of the timeline edit commands: the clip-parameter lookups,
// exact frame-grid snapping, checked tick arithmetic, and the ripple rule that
// every edit opening or closing time obeys.
//
// Ripple set: the tracks named by an edit plus every sync-locked track, never
// a locked one, visited in Sequence::AllTracks order. A shift that would make
// a ripple-set track's clips overlap or start before 0 is not applied
// silently: RippleShiftIssue names it and the callers refuse with that
// sentence.
//
// The helpers change a sequence in place inside an edit function; the
// surrounding SequenceEdit puts everything back when the edit refuses. Fresh
// ids come from the project's counter and are never reused. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reelmint/project/clip.h"
#include "reelmint/project/param_id.h"
#include "reelmint/project/sequence.h"
#include "zo/core/curve.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

class Project;

// "Volume" and "Pan" apply to audio clips only, every other parameter to
// every clip but audio.
bool ParameterAppliesToClip(const Clip& clip, ParamId parameter);
// The clip's curve for the parameter, or null when it does not apply or the
// id is outside 0..20.
zo::Curve* CurveFor(Clip& clip, ParamId parameter);
const zo::Curve* CurveFor(const Clip& clip, ParamId parameter);
// The untranslated display name; "Parameter" for unknown ids.
const wchar_t* ParameterName(ParamId parameter);

namespace command_detail {

// True when `rate` has two positive parts.
bool UsableFrameRate(const zo::Rational& rate);
// Start of frame `index`: index × den × ticks-per-second ÷ num, rounded half
// away from zero; 0 without a usable rate.
long long FrameStart(long long index, const zo::Rational& rate);
// The frame containing `ticks`: the largest index whose FrameStart is at or
// before `ticks`, computed in 128 bits so that FrameIndexAt(FrameStart(k))
// == k for every k at every usable rate. 0 without a usable rate.
long long FrameIndexAt(long long ticks, const zo::Rational& rate);
// FrameStart(FrameIndexAt(ticks)): idempotent; 0 without a usable rate.
long long SnapDownToFrame(long long ticks, const zo::Rational& rate);
// One frame in ticks, rounded, at least 1 (1 without a usable rate).
long long OneFrameTicks(const zo::Rational& rate);

// a + b into `out`; false (and `out` untouched) on signed 64-bit overflow.
bool CheckedAdd(long long a, long long b, long long* out);
// True for clip kinds 0..11.
bool IsKnownClipKind(ClipKind kind);
// The kind rule: audio clips on audio tracks, transcript clips on transcript
// tracks, every other known kind on video tracks; unknown kinds nowhere.
bool ClipKindFitsTrack(ClipKind clipKind, TrackKind trackKind);

// The ripple set of `tracks` in AllTracks order (see the file comment).
std::vector<uint64_t> RippleTrackSet(const Sequence& sequence, const std::vector<uint64_t>& tracks);

// Opens a gap of `length` at `at` on the ripple set of `tracks`; clips
// spanning `at` are cut first. Nothing for a length of 0 or less.
void InsertGapOnRippleTracks(Project& project, Sequence& sequence, const std::vector<uint64_t>& tracks,
                             long long at, long long length);

// Cuts every clip of the named tracks (not widened, not filtered) that
// strictly contains `at`. Right pieces get fresh ids and fresh effect ids;
// right pieces of a link group cut together share one fresh link id, a lone
// cut linked clip's right piece is unlinked. False only when a track
// vanished between the passes.
bool SplitDirectAt(Project& project, Sequence& sequence, const std::vector<uint64_t>& tracks, long long at);

// Adds a track of `kind` and moves it to `index` of its kind's list when
// 0 <= index < the count before adding, else leaves it at the end. Null for
// an unknown kind.
Track* InsertTrack(Project& project, Sequence& sequence, TrackKind kind, int32_t index);

// Moves every clip starting at or after `at`, and every transition whose cut
// is at or after `at`, by `delta` on the ripple set of `tracks`, except the
// clip pinned for each track. Checks nothing (see RippleShiftIssue).
void ShiftRippleTracks(Sequence& sequence, const std::vector<uint64_t>& tracks, long long at, long long delta,
                       const std::map<uint64_t, uint64_t>& pinned);

// One track's part of a ripple: what starts at or after `at` moves by
// `delta`, except `pinnedClip`.
struct TrackShift {
  uint64_t trackId = 0;
  long long at = 0;
  long long delta = 0;
  uint64_t pinnedClip = 0;
};

// The first reason the shift cannot be made on the track, as a sentence:
// a moved clip would start before 0, overflow, or overlap a clip that stays.
// Empty when the shift is sound or the track is missing.
std::wstring TrackShiftIssue(const Sequence& sequence, const TrackShift& shift);
// TrackShiftIssue over the ripple set of `tracks` for one shared shift.
std::wstring RippleShiftIssue(const Sequence& sequence, const std::vector<uint64_t>& tracks, long long at,
                              long long delta, const std::map<uint64_t, uint64_t>& pinned);
// Applies one track's shift (clips, transitions, re-sort); no checks.
void ApplyTrackShift(Sequence& sequence, const TrackShift& shift);

}  // namespace command_detail

}  // namespace rmt::project
