#pragma once
// The rules of Sequence::CheckInvariants that look at one track alone, for
// checks that visit only some tracks. Id uniqueness spans the sequence and is
// left to the caller.

#include "reelmint/project/track.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

// A set in point is at least 0; a set out point is at least 0 and after a set
// in point.
bool SequenceMarksHold(long long inPoint, long long outPoint);

// The track's own invariants at `rate`, clip kinds fitting the track, effects
// fitting their clips and transitions fitting the track.
bool TrackContentHolds(const Track& track, const zo::Rational& rate);

}  // namespace rmt::project
