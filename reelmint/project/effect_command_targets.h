#pragma once
// Lookups and checks shared by the effect, parameter and transition commands:
// the clip an edit may change, clip-relative key times, and the boundary
// checks on values and curves that come from callers (panels, automation).
// Main thread only.

#include <cstdint>

#include "reelmint/project/edit_bases.h"
#include "zo/core/curve.h"

namespace rmt::project::command_detail {

// The clip for editing, or null when it is missing or its track is locked.
// Nothing is copied when the answer is null.
Clip* UnlockedClip(Sequence& sequence, uint64_t clipId);
// The clip's track when the clip exists, else null; never copies.
const Track* TrackHolding(const Sequence& sequence, uint64_t clipId);

// `time` - the clip's start into `out`; false when that overflows.
bool ClipRelativeTime(long long time, const Clip& clip, long long* out);

// True when the constant and every key's value and handles are finite, the
// interpolations are known and the key times strictly ascend.
bool IsSoundCurve(const zo::Curve& curve);
bool IsKnownInterpolation(zo::Interpolation interpolation);

// Wraps an edit that may take ids from the project's counter: when it does
// not apply, the counter goes back to where it was, so a refused command
// hands out no id.
SequenceEdit::EditFunction KeepingIdsUnlessApplied(SequenceEdit::EditFunction edit);

}  // namespace rmt::project::command_detail
