#pragma once
// Which picture the time effects of a clip show: Step Rate holds frames at a
// lower cadence, Frame Hold freezes the pictures at the keys of its "Holds"
// curve. Times are clip-local ticks. Pure functions, any thread.

namespace zo {
struct Curve;
}  // namespace zo

namespace rmt::project {

// Consecutive frames that show one picture, at least 1. A frame rate below 1
// (or not a number) counts as 24, a rate below 1 (or not a number) as 1.
int StepRateHoldFrames(double frameRate, double rate);
// The start of the hold block that `time` lies in (negative times count as
// 0); `time` unchanged when frameDuration < 1 or holdFrames < 2.
long long StepRateHeldTime(long long time, long long frameDuration, int holdFrames);
// The clip time whose picture a Frame Hold shows at `time`: "Hold Start"
// shows the last key at or before it (0 before the first), "Hold End" the
// first key at or after it (the clip's last tick after the last). Only the
// key times of `holds` count; they are held inside the clip.
long long FrameHoldHeldTime(long long time, long long duration, bool holdEnd, const zo::Curve& holds);

}  // namespace rmt::project
