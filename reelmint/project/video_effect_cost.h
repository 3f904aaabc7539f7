#pragma once
// Three questions the frame engine and the preview planner ask of one video
// effect at one timeline time: may the compositor skip it, does its picture
// move with timeline time by itself, and how expensive is it to composite.
// Pure functions of the effect's type and the values of a few named
// parameters.

namespace rmt::project {

struct Effect;

/// True when the effect leaves the picture unchanged at `time`.
bool IsVideoEffectIdentityAt(const Effect& effect, long long time);
/// True when the picture changes with timeline time even without keys
/// (grain, flicker, moving noise), so a plate rendered at one time cannot be
/// reused at another.
bool VideoEffectRendersFromTimelineTime(const Effect& effect, long long time);
/// Estimated compositing time in milliseconds per million output pixels; 0
/// for an identity.
double VideoEffectCompositeCost(const Effect& effect, long long time);

}  // namespace rmt::project
