#pragma once
// Times a clip's picture and title animation follow, beyond the plain source
// mapping of Clip: the time effects of the stack, and source times extended
// past the clip's ends so that handles and running titles can be shown.
// The mapping members themselves are declared with Clip. Pure functions on
// values, any thread.

namespace zo {
struct Rational;
}  // namespace zo

namespace rmt::project {

struct Clip;

// The sequence time whose picture the clip shows at `t` after its enabled
// Step Rate and Frame Hold effects, applied in stack order; parameters are
// read at the clip time of `t` held inside the clip. A freeze-frame clip
// gives `t`. Step Rate needs a frame rate and is skipped without one.
long long ClipPictureTime(const Clip& clip, long long t, const zo::Rational& fps);
// The source tick at sequence time `t`, running on past either end of the
// clip at its speed. With `clamp` the result lies in
// [0, max(sourceLength, 1) - 1].
long long ExtendedSourceTime(const Clip& clip, long long t, long long sourceLength, bool clamp);
// Title animation time of a source tick: its offset from sourceIn as
// timeline ticks.
long long TitleAnimationTime(const Clip& clip, long long sourceTick);
// Title animation time at sequence time `t`, following speed, reverse, freeze
// and time effects, and running on beyond the clip's ends.
long long TitleAnimationTimeAt(const Clip& clip, long long t, const zo::Rational& fps);

}  // namespace rmt::project
