#include "reelmint/project/clip_timing.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <string_view>

#include "reelmint/project/clip.h"
#include "reelmint/project/time_effect_timing.h"
#include "reelmint/project/title_animation_window.h"

namespace rmt::project {
namespace {

using Int128 = __int128;

constexpr long long kMax = LLONG_MAX;
constexpr long long kMin = LLONG_MIN;
constexpr Int128 kInt128Max = ((Int128{1} << 126) - 1) + (Int128{1} << 126);
// The doubling search for a span gives up beyond this many ticks.
constexpr long long kSpanSearchLimit = 1LL << 60;

constexpr EffectType kStepRateEffect{10};
constexpr EffectType kFrameHoldEffect{11};

long long Saturate(Int128 v) {
  if (v > kMax) return kMax;
  if (v < kMin) return kMin;
  return static_cast<long long>(v);
}

long long Add(long long a, long long b) { return Saturate(Int128{a} + b); }
long long Sub(long long a, long long b) { return Saturate(Int128{a} - b); }

bool HasRate(const zo::Rational& r) { return r.num != 0 && r.den != 0; }

// A frame rate f/g as the exact tick count of one frame, g·T / f, kept in 128
// bits with a positive divisor. `valid` is false for no rate and for rates
// whose frame is not at least one tick long.
struct FrameGrid {
  Int128 ticks = 0;  // g·T, same sign as the divisor after normalising
  Int128 divisor = 1;
  long long frame = 0;  // g·T / f rounded half away from zero, saturated
  bool valid = false;
};

// num / den rounded half away from zero, den > 0.
Int128 DivideRounded(Int128 num, Int128 den) {
  const bool negative = num < 0;
  const Int128 magnitude = negative ? -num : num;
  Int128 quotient = magnitude / den;
  if (2 * (magnitude % den) >= den) ++quotient;
  return negative ? -quotient : quotient;
}

FrameGrid GridFor(const zo::Rational& fps) {
  FrameGrid grid;
  if (!HasRate(fps)) return grid;
  grid.ticks = Int128{fps.den} * zo::kTicksPerSecond;
  grid.divisor = fps.num;
  if (grid.divisor < 0) {
    grid.divisor = -grid.divisor;
    grid.ticks = -grid.ticks;
  }
  grid.frame = Saturate(DivideRounded(grid.ticks, grid.divisor));
  grid.valid = grid.frame > 0;
  return grid;
}

// count whole frames of the grid as ticks (count·g·T / f, rounded half away
// from zero, saturated), computed from the rate rather than from the rounded
// frame length. count >= 1, grid valid.
long long WholeFrames(long long count, const FrameGrid& grid) {
  const Int128 quotient = grid.ticks / grid.divisor;
  const Int128 remainder = grid.ticks % grid.divisor;
  if (quotient > 0 && count > kInt128Max / quotient) return kMax;
  const Int128 whole = Int128{count} * quotient;
  if (whole > kMax) return kMax;
  // count < 2^63 and remainder < 2^63, so the product fits.
  const Int128 part = DivideRounded(Int128{count} * remainder, grid.divisor);
  return Saturate(whole + part);
}

const EffectParam* FindParam(const Effect& effect, std::wstring_view name) {
  for (const EffectParam& param : effect.params) {
    if (param.name == name) return &param;
  }
  return nullptr;
}

double ParamValueAt(const Effect& effect, std::wstring_view name, long long time) {
  const EffectParam* param = FindParam(effect, name);
  return param ? param->value.Evaluate(time) : 0.0;
}

template <typename Visitor>
void VisitParamCurves(std::vector<EffectParam>& params, const Visitor& visit) {
  for (EffectParam& param : params) {
    if (param.kind == EffectParamKind::Reference || param.kind == EffectParamKind::Text ||
        param.kind == EffectParamKind::Animation) {
      continue;
    }
    visit(param.value);
    Gradient& g = param.gradient;
    for (zo::Curve* curve : {&g.angle, &g.centerX, &g.centerY, &g.scale, &g.aspect}) visit(*curve);
    for (GradientColorStop& stop : g.colorStops) {
      for (zo::Curve* curve : {&stop.offset, &stop.red, &stop.green, &stop.blue, &stop.midpoint}) visit(*curve);
    }
    for (GradientOpacityStop& stop : g.opacityStops) {
      for (zo::Curve* curve : {&stop.offset, &stop.alpha, &stop.midpoint}) visit(*curve);
    }
  }
}

// Every keyed curve of the clip in clip time: motion, UV, opacity, crop,
// audio levels, masks, then effect, backdrop and particle parameters. The
// spatial position keys are not curves and are handled by the callers.
template <typename Visitor>
void VisitAnimationCurves(Clip& clip, const Visitor& visit) {
  Motion& m = clip.motion;
  UvTransform& uv = m.uv;
  for (zo::Curve* curve : {&m.positionX, &m.positionY, &m.scale, &m.scaleWidth, &m.rotation, &m.anchorX,
                           &m.anchorY, &uv.offsetU, &uv.offsetV, &uv.velocityU, &uv.velocityV, &uv.tileU,
                           &uv.tileV, &uv.rotation, &clip.opacity, &clip.crop.left, &clip.crop.top,
                           &clip.crop.right, &clip.crop.bottom, &clip.audio.gainDb, &clip.audio.pan}) {
    visit(*curve);
  }
  for (Mask& mask : clip.masks) VisitMaskCurves(mask, [&visit](zo::Curve& curve) { visit(curve); });
  for (Effect& effect : clip.effects) VisitParamCurves(effect.params, visit);
  VisitParamCurves(clip.backdrop.params, visit);
  VisitParamCurves(clip.particle.params, visit);
}

}  // namespace

// --- Mappings ---

long long Clip::SourceOffsetFor(long long timelineOffset) const {
  if (!HasRate(rate)) return timelineOffset;
  return zo::detail::MulDivRound(timelineOffset, rate.num, rate.den);
}

long long Clip::TimelineOffsetForSource(long long sourceOffset) const {
  if (!HasRate(rate)) return sourceOffset;
  return zo::detail::MulDivRound(sourceOffset, rate.den, rate.num);
}

long long Clip::SourceTicksIgnoringFreeze(long long t) const {
  if (timelineDuration <= 0) return sourceIn;
  const long long last = Add(timelineStart, timelineDuration - 1);
  t = std::clamp(t, timelineStart, last);
  long long o = SourceOffsetFor(Sub(t, timelineStart));

  const long long span = Sub(sourceOut, sourceIn);
  if (span < 1) return sourceIn;
  o = std::min(o, span - 1);
  o = std::max(o, 0LL);

  if (cycleDuration <= 0) return reverse ? Sub(Sub(sourceOut, 1), o) : Add(sourceIn, o);

  // An animated image: the range plays as loops of cycleDuration from
  // cycleStart, holding the last loop's final frame after playCount loops.
  long long s = Add(sourceIn, o);
  if (playCount >= 1) {
    const long long total = Saturate(Int128{cycleDuration} * playCount);
    long long loopsEnd = 0;
    if (!__builtin_add_overflow(cycleStart, total, &loopsEnd)) s = std::min(s, loopsEnd - 1);
  }
  const long long k = std::max(Sub(s, cycleStart), 0LL);
  const long long loop = k / cycleDuration;
  const long long r = k % cycleDuration;
  const bool backwards = reverse != (pingPong && loop % 2 == 1);
  return backwards ? Add(cycleStart, cycleDuration - 1 - r) : Add(cycleStart, r);
}

long long Clip::SourceTicksAt(long long t) const {
  if (freezeFrame) return std::max(freezeSourceTick, 0LL);
  return SourceTicksIgnoringFreeze(t);
}

long long Clip::TimelineBoundaryAtSource(long long s) const {
  long long p = s;
  if (p < sourceIn) {
    p = sourceIn;
  } else if (p > sourceOut) {
    p = sourceOut;
  }
  const long long k = reverse ? Sub(sourceOut, p) : Sub(p, sourceIn);
  return Add(timelineStart, TimelineOffsetForSource(k));
}

std::pair<long long, long long> Clip::TimelineSpanForSource(long long a, long long b) const {
  const auto at = [this](long long x) {
    const long long k = reverse ? Sub(sourceOut, x) : Sub(x, sourceIn);
    return Add(timelineStart, TimelineOffsetForSource(k));
  };
  const long long first = at(a);
  const long long second = at(b);
  return {std::min(first, second), std::max(first, second)};
}

namespace {

struct Handles {
  long long head = 0;
  long long tail = 0;
};

Handles HandlesOf(const Clip& clip, long long sourceLength) {
  const long long before = std::max(clip.sourceIn, 0LL);
  const bool known = sourceLength >= 1;
  const long long after = known ? std::max(Sub(sourceLength, clip.sourceOut), 0LL) : kMin;
  const auto convert = [&clip](long long part, bool isKnown) {
    return isKnown ? clip.TimelineOffsetForSource(part) : part;
  };
  if (clip.reverse && clip.cycleDuration <= 0) return {convert(after, known), convert(before, true)};
  return {convert(before, true), convert(after, known)};
}

}  // namespace

long long Clip::HeadHandle(long long sourceLength) const { return HandlesOf(*this, sourceLength).head; }
long long Clip::TailHandle(long long sourceLength) const { return HandlesOf(*this, sourceLength).tail; }

SourceSplit Clip::SplitSourceAt(long long offset) const {
  const long long span = Sub(sourceOut, sourceIn);
  long long k = SourceOffsetFor(offset);
  k = std::min(k, span);
  k = std::max(k, 0LL);
  if (reverse && cycleDuration <= 0) {
    const long long cut = Sub(sourceOut, k);
    return {cut, sourceOut, sourceIn, cut};
  }
  const long long cut = Add(sourceIn, k);
  return {sourceIn, cut, cut, sourceOut};
}

// --- Durations and fitting ---

long long Clip::DurationForSourceSpan(long long span, const zo::Rational& fps) const {
  if (span <= 0) return 0;
  const long long x = TimelineOffsetForSource(span);
  if (HasRate(rate) && x <= 0) return 0;
  if (kind == ClipKind::Audio) return x;
  const FrameGrid grid = GridFor(fps);
  if (!grid.valid) return x;
  // x > 0 here; whole frames, rounded up, at least one.
  const long long count = std::max(x / grid.frame + (x % grid.frame != 0 ? 1 : 0), 1LL);
  return WholeFrames(count, grid);
}

long long Clip::DurationForSource(const zo::Rational& fps) const {
  return DurationForSourceSpan(Sub(sourceOut, sourceIn), fps);
}

namespace {

// The largest s in [lo, hi) whose duration is at most `duration`; the
// duration at lo is known to be within it and the one at hi beyond it.
long long LargestSpanWithin(const Clip& clip, long long lo, long long hi, long long duration,
                            const zo::Rational& fps) {
  while (hi - lo > 1) {
    const long long mid = lo + (hi - lo) / 2;
    if (clip.DurationForSourceSpan(mid, fps) <= duration) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

long long Clip::SourceSpanForDuration(long long duration, const zo::Rational& fps) const {
  if (duration < 1) return 0;
  const long long q = SourceOffsetFor(duration);
  const long long q1 = std::max(q, 1LL);
  const long long atGuess = DurationForSourceSpan(q1, fps);
  if (atGuess == duration) return q1;

  long long candidate = 0;
  if (atGuess > duration) {
    if (q >= 2) candidate = LargestSpanWithin(*this, 0, q, duration, fps);
  } else {
    long long hi = q1;
    while (DurationForSourceSpan(hi, fps) < duration) {
      if (hi > kSpanSearchLimit) return 0;
      hi *= 2;
    }
    // The smallest span in [q1, hi] that lasts at least `duration`.
    long long lo = q1;
    while (hi - lo > 1) {
      const long long mid = lo + (hi - lo) / 2;
      if (DurationForSourceSpan(mid, fps) >= duration) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    candidate = hi;
  }
  return DurationForSourceSpan(candidate, fps) == duration ? candidate : 0;
}

bool Clip::TrimSourceToDuration(long long duration, const zo::Rational& fps) {
  const long long span = Sub(sourceOut, sourceIn);
  if (duration < 1 || span < 1) return false;
  const long long whole = DurationForSourceSpan(span, fps);
  if (whole <= duration) {
    timelineDuration = whole;
    ClampFadesToDuration();
    return true;
  }
  if (span == 1) return false;
  const long long s = LargestSpanWithin(*this, 0, span, duration, fps);
  if (s < 1) return false;
  if (reverse && cycleDuration <= 0) {
    sourceIn = Sub(sourceOut, s);
  } else {
    sourceOut = Add(sourceIn, s);
  }
  timelineDuration = DurationForSourceSpan(Sub(sourceOut, sourceIn), fps);
  ClampFadesToDuration();
  return timelineDuration > 0 && timelineDuration <= duration;
}

bool Clip::FitSourceToDuration(long long duration, Edge edge, const zo::Rational& fps) {
  if (duration < 1) return false;
  long long s = SourceSpanForDuration(duration, fps);
  if (s == 0) {
    // No span lasts exactly `duration`: take the longest that fits in it.
    const long long q = SourceOffsetFor(duration);
    const long long q1 = std::max(q, 1LL);
    if (DurationForSourceSpan(q1, fps) <= duration) {
      s = q1;
    } else if (q < 2) {
      return false;
    } else {
      s = LargestSpanWithin(*this, 0, q, duration, fps);
      if (s < 1) return false;
    }
  }

  const bool looping = cycleDuration > 0;
  const bool startFixed = (looping && edge == Edge::Tail) || (!looping && reverse == (edge == Edge::Head));
  Int128 in = 0;
  Int128 out = 0;
  if (startFixed) {
    if (sourceIn < 0) return false;
    in = sourceIn;
    out = in + s;
  } else {
    out = sourceOut;
    in = out - s;
    if (in < 0) return false;
  }
  if (out <= in || out > kMax) return false;

  sourceIn = static_cast<long long>(in);
  sourceOut = static_cast<long long>(out);
  timelineDuration = DurationForSourceSpan(sourceOut - sourceIn, fps);
  ClampFadesToDuration();
  return timelineDuration > 0;
}

long long Clip::SyncDurationToSource(const zo::Rational& fps) {
  timelineDuration = DurationForSource(fps);
  ClampFadesToDuration();
  return timelineDuration;
}

// --- Fades ---

void Clip::ClampFadesToDuration() {
  const long long length = std::max(timelineDuration, 0LL);
  const auto limit = [length](long long& fade, long long outside) {
    if (fade < 0) {
      fade = 0;
      return;
    }
    long long room = 0;
    if (!__builtin_add_overflow(length, outside, &room)) fade = std::min(fade, room);
  };
  limit(fadeIn, fadeInOffset);
  limit(fadeOut, fadeOutBeyond);

  // The parts of the ramps that lie inside the clip.
  const Int128 a = std::max(Int128{fadeIn} - fadeInOffset, Int128{0});
  const Int128 b = std::max(Int128{fadeOut} - fadeOutBeyond, Int128{0});
  if (a <= Int128{length} - b) return;
  // Overlapping ramps share the clip in proportion. The share is held in
  // [0, length] before it becomes an integer.
  const double da = static_cast<double>(a);
  const double share = da / (da + static_cast<double>(b)) * static_cast<double>(length);
  long long m = 0;
  if (share >= static_cast<double>(length)) {
    m = length;
  } else if (share > 0) {
    m = std::min(static_cast<long long>(share), length);
  }
  fadeIn = Add(fadeInOffset, m);
  fadeOut = Add(fadeOutBeyond, length - m);
}

double Clip::FadeGain(long long t) const {
  const long long c = std::clamp(t, 0LL, std::max(timelineDuration, 0LL));
  double gain = 1.0;
  if (fadeIn >= 1) {
    const Int128 position = Int128{c} + fadeInOffset;
    // A damaged negative offset must not give a negative gain.
    if (position < fadeIn) gain = std::max(static_cast<double>(position), 0.0) / static_cast<double>(fadeIn);
  }
  if (fadeOut >= 1) {
    const Int128 remaining = Int128{timelineDuration} - c + fadeOutBeyond;
    if (remaining < fadeOut) {
      gain *= std::max(static_cast<double>(remaining), 0.0) / static_cast<double>(fadeOut);
    }
  }
  return gain;
}

void Clip::AdoptFadesForRange(const Clip& source, long long a, long long b) {
  // Read everything first: `source` may be this clip.
  const long long sourceFadeIn = source.fadeIn;
  const long long sourceFadeOut = source.fadeOut;
  const long long inOffset = Add(source.fadeInOffset, a);
  const long long end = Add(source.timelineDuration, source.fadeOutBeyond);
  const long long beyond = Sub(end, std::max(a, b));

  fadeIn = sourceFadeIn;
  fadeInOffset = inOffset;
  if (sourceFadeIn < 1 || fadeInOffset >= fadeIn) fadeIn = fadeInOffset = 0;

  fadeOut = sourceFadeOut;
  fadeOutBeyond = beyond;
  if (sourceFadeOut < 1 || end <= a || fadeOutBeyond >= fadeOut) fadeOut = fadeOutBeyond = 0;
}

// --- Animation ---

void Clip::ShiftAnimation(long long delta, long long clipDuration) {
  if (delta != 0) {
    VisitAnimationCurves(*this, [delta](zo::Curve& curve) { curve.ShiftKeys(delta); });
    motion.ShiftPositionSpatialKeys(delta);
  }
  TitleAnimation& animation = title.animation;
  if (kind != ClipKind::Title || !animation.enabled) return;
  // Even without a move the window becomes explicit, so that it no longer
  // follows the clip's length.
  const auto [start, end] = ResolveTitleAnimationWindow(animation, clipDuration);
  animation.begin = Add(start, delta);
  animation.end = Add(end, delta);
  animation.entranceDuration = Sub(end, start);
  for (long long& mark : animation.marks) mark = Add(mark, delta);
}

void Clip::RetimeAnimation(long long previousDuration) {
  if (previousDuration < 1 || timelineDuration < 1 || previousDuration == timelineDuration) return;
  const long long divisor = std::gcd(timelineDuration, previousDuration);
  const zo::Rational factor{timelineDuration / divisor, previousDuration / divisor};
  // ScaleKeys merges keys that land on one tick, so no segment of a retimed
  // curve is ever zero ticks long.
  VisitAnimationCurves(*this, [&factor](zo::Curve& curve) { curve.ScaleKeys(factor); });
  motion.ScalePositionSpatialKeys(factor);

  TitleAnimation& animation = title.animation;
  if (kind != ClipKind::Title || !animation.enabled) return;
  const auto scale = [&factor](long long x) { return zo::detail::MulDivRound(x, factor.num, factor.den); };
  animation.begin = scale(animation.begin);
  animation.end = scale(animation.end);
  animation.entranceDuration = scale(animation.entranceDuration);
  for (long long& mark : animation.marks) mark = scale(mark);
}

// --- Picture and title times ---

long long ClipPictureTime(const Clip& clip, long long t, const zo::Rational& fps) {
  if (clip.freezeFrame) return t;
  long long o = Sub(t, clip.timelineStart);
  const long long p = std::clamp(o, 0LL, std::max(clip.timelineDuration, 0LL));
  for (const Effect& effect : clip.effects) {
    if (!effect.enabled) continue;
    if (effect.type == kStepRateEffect) {
      if (!HasRate(fps)) continue;
      const long long frame = GridFor(fps).frame;
      const double frameRate = static_cast<double>(fps.num) / static_cast<double>(fps.den);
      o = StepRateHeldTime(o, frame, StepRateHoldFrames(frameRate, ParamValueAt(effect, L"Rate", p)));
    } else if (effect.type == kFrameHoldEffect) {
      const EffectParam* holds = FindParam(effect, L"Holds");
      const bool holdEnd = ParamValueAt(effect, L"Mode", p) >= 0.5;
      o = FrameHoldHeldTime(o, clip.timelineDuration, holdEnd, holds ? holds->value : zo::Curve{});
    }
  }
  return Add(clip.timelineStart, o);
}

long long ExtendedSourceTime(const Clip& clip, long long t, long long sourceLength, bool clamp) {
  long long s = 0;
  const long long end = Add(clip.timelineStart, clip.timelineDuration);
  if (clip.freezeFrame) {
    s = clip.SourceTicksAt(t);
  } else if (t < clip.timelineStart) {
    const long long k = clip.SourceOffsetFor(Sub(clip.timelineStart, t));
    s = clip.reverse ? Add(clip.sourceOut, k) : Sub(clip.sourceIn, k);
  } else if (t >= end) {
    const long long k = clip.SourceOffsetFor(Sub(t, end));
    s = clip.reverse ? Sub(clip.sourceIn, k) : Add(clip.sourceOut, k);
  } else {
    s = clip.SourceTicksAt(t);
  }
  if (clamp) s = std::clamp(s, 0LL, std::max(sourceLength, 1LL) - 1);
  return s;
}

long long TitleAnimationTime(const Clip& clip, long long sourceTick) {
  return clip.TimelineOffsetForSource(Sub(sourceTick, clip.sourceIn));
}

long long TitleAnimationTimeAt(const Clip& clip, long long t, const zo::Rational& fps) {
  return TitleAnimationTime(clip, ExtendedSourceTime(clip, ClipPictureTime(clip, t, fps), 0, false));
}

}  // namespace rmt::project
