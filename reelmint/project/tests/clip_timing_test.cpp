#include "reelmint/project/clip_timing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "reelmint/project/clip.h"
#include "reelmint/project/title_animation_window.h"

namespace rmt::project {
namespace {

constexpr long long T = zo::kTicksPerSecond;
constexpr long long kFrame30 = 8'467'200'000;  // one frame at 30/1
constexpr zo::Rational kNoRate{0, 1};
constexpr zo::Rational k30{30, 1};

Clip Ranged(long long start, long long in, long long out, long long duration, zo::Rational rate = {1, 1}) {
  Clip c;
  c.timelineStart = start;
  c.sourceIn = in;
  c.sourceOut = out;
  c.timelineDuration = duration;
  c.rate = rate;
  return c;
}

std::vector<long long> KeyTimes(const zo::Curve& curve) {
  std::vector<long long> times;
  for (const zo::Keyframe& key : curve.keys) times.push_back(key.time);
  return times;
}

zo::Curve Keyed(std::initializer_list<long long> times) {
  zo::Curve curve;
  double value = 0;
  for (const long long t : times) curve.SetKey(t, value += 10, zo::Interpolation::Linear);
  return curve;
}

// --- Mappings ---

TEST(ClipTimingTest, OffsetsConvertAtTheClipsSpeed) {
  Clip c;
  c.rate = {2, 1};
  EXPECT_EQ(c.SourceOffsetFor(T), 2 * T);
  EXPECT_EQ(c.TimelineOffsetForSource(T), T / 2);
  c.rate = {1, 3};
  EXPECT_EQ(c.SourceOffsetFor(2), 1);  // 0.667 rounds half away from zero
  EXPECT_EQ(c.SourceOffsetFor(-2), -1);
  for (const zo::Rational none : {zo::Rational{0, 1}, zo::Rational{1, 0}, zo::Rational{0, 0}}) {
    c.rate = none;
    EXPECT_EQ(c.SourceOffsetFor(12345), 12345);
    EXPECT_EQ(c.TimelineOffsetForSource(-777), -777);
  }
  c.rate = {LLONG_MAX, 1};  // products saturate instead of wrapping
  EXPECT_EQ(c.SourceOffsetFor(T), LLONG_MAX);
  EXPECT_EQ(c.SourceOffsetFor(-T), LLONG_MIN);
  EXPECT_EQ(c.TimelineOffsetForSource(T), 0);
}

TEST(ClipTimingTest, SourceTickAtTimelineTimeForwardReversedAndAtSpeed) {
  struct Case {
    const char* what;
    zo::Rational rate;
    bool reverse;
    long long sourceOut;
    long long t;
    long long expected;
  };
  // Clip at sequence 1000 lasting 100 ticks, source from 0.
  const Case cases[] = {
      {"forward first tick", {1, 1}, false, 100, 1000, 0},
      {"forward last tick", {1, 1}, false, 100, 1099, 99},
      {"before the clip holds its first tick", {1, 1}, false, 100, 0, 0},
      {"after the clip holds its last tick", {1, 1}, false, 100, 5000, 99},
      {"reversed first tick", {1, 1}, true, 100, 1000, 99},
      {"reversed last tick", {1, 1}, true, 100, 1099, 0},
      {"double speed", {2, 1}, false, 200, 1050, 100},
      {"double speed reversed", {2, 1}, true, 200, 1050, 99},
      {"half speed", {1, 2}, false, 50, 1051, 26},
      {"offset beyond a short source range", {4, 1}, false, 100, 1050, 99},
      {"negative speed stays in range", {-1, 1}, false, 100, 1050, 0},
      {"negative speed reversed stays in range", {-1, 1}, true, 100, 1050, 99},
      {"huge speed saturates into range", {LLONG_MAX, 1}, false, 100, 1099, 99},
      {"tiny speed holds the first tick", {1, LLONG_MAX}, false, 100, 1099, 0},
  };
  for (const Case& k : cases) {
    Clip c = Ranged(1000, 0, k.sourceOut, 100, k.rate);
    c.reverse = k.reverse;
    EXPECT_EQ(c.SourceTicksIgnoringFreeze(k.t), k.expected) << k.what;
    EXPECT_EQ(c.SourceTicksAt(k.t), k.expected) << k.what;
  }
}

TEST(ClipTimingTest, EmptyClipsAndFreezeFrames) {
  Clip c = Ranged(1000, 40, 140, 0);
  EXPECT_EQ(c.SourceTicksIgnoringFreeze(1050), 40);  // no duration
  c.timelineDuration = 100;
  c.sourceOut = 40;
  EXPECT_EQ(c.SourceTicksIgnoringFreeze(1050), 40);  // empty source range
  c.sourceOut = 10;
  EXPECT_EQ(c.SourceTicksIgnoringFreeze(1050), 40);  // inverted source range

  c = Ranged(1000, 0, 100, 100);
  c.freezeFrame = true;
  c.freezeSourceTick = 33;
  EXPECT_EQ(c.SourceTicksAt(1000), 33);
  EXPECT_EQ(c.SourceTicksAt(1099), 33);
  EXPECT_EQ(c.SourceTicksIgnoringFreeze(1099), 99);
  c.freezeSourceTick = -5;
  EXPECT_EQ(c.SourceTicksAt(1050), 0);

  // Extreme placements saturate rather than overflow.
  c = Ranged(LLONG_MAX - 10, LLONG_MIN, LLONG_MAX, LLONG_MAX);
  EXPECT_EQ(c.SourceTicksIgnoringFreeze(LLONG_MAX), LLONG_MIN + 10);
  c.reverse = true;
  EXPECT_EQ(c.SourceTicksIgnoringFreeze(LLONG_MIN), LLONG_MAX - 1);
}

TEST(ClipTimingTest, AnimatedImageLoopsHoldAndPingPong) {
  Clip c = Ranged(0, 0, 1000, 1000);
  c.cycleStart = 0;
  c.cycleDuration = 10;
  c.playCount = 2;
  std::vector<long long> frames;
  for (long long t = 0; t < 30; ++t) frames.push_back(c.SourceTicksAt(t));
  const std::vector<long long> twoLoopsThenHold = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4,
                                                   5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(frames, twoLoopsThenHold);
  EXPECT_EQ(c.SourceTicksAt(999), 9);

  c.pingPong = true;
  frames.clear();
  for (long long t = 0; t < 25; ++t) frames.push_back(c.SourceTicksAt(t));
  const std::vector<long long> pingPong = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(frames, pingPong);

  c.pingPong = false;
  c.playCount = 0;  // for ever
  EXPECT_EQ(c.SourceTicksAt(25), 5);
  EXPECT_EQ(c.SourceTicksAt(999), 9);
  c.reverse = true;  // each loop plays backwards
  EXPECT_EQ(c.SourceTicksAt(0), 9);
  EXPECT_EQ(c.SourceTicksAt(12), 7);

  // Loop boundaries with a loop that starts inside the range.
  c = Ranged(0, 0, 1000, 1000);
  c.cycleStart = 100;
  c.cycleDuration = 50;
  c.playCount = 1;
  EXPECT_EQ(c.SourceTicksAt(0), 100);  // before the loop start counts as its start
  EXPECT_EQ(c.SourceTicksAt(149), 149);
  EXPECT_EQ(c.SourceTicksAt(150), 149);  // one loop, then hold
  EXPECT_EQ(c.SourceTicksAt(900), 149);
}

TEST(ClipTimingTest, LoopArithmeticSaturatesAtTheLimits) {
  Clip c = Ranged(0, 0, 1000, 1000);
  c.cycleStart = 5;
  c.cycleDuration = LLONG_MAX;
  c.playCount = 3;  // the loop total overflows, so no hold
  EXPECT_EQ(c.SourceTicksAt(700), 700);
  c.pingPong = true;
  c.reverse = true;
  EXPECT_EQ(c.SourceTicksAt(700), LLONG_MAX - 691);  // 5 + (MAX - 1 - 695), no wrap

  c = Ranged(0, 0, 1000, 1000);
  c.cycleStart = LLONG_MIN;
  c.cycleDuration = 7;
  EXPECT_EQ(c.SourceTicksAt(3), LLONG_MIN + LLONG_MAX % 7);
}

TEST(ClipTimingTest, TimelineBoundariesAndSpansOfSourceTicks) {
  Clip c = Ranged(1000, 100, 300, 100, {2, 1});
  EXPECT_EQ(c.TimelineBoundaryAtSource(200), 1050);
  EXPECT_EQ(c.TimelineBoundaryAtSource(50), 1000);   // held at sourceIn
  EXPECT_EQ(c.TimelineBoundaryAtSource(500), 1100);  // held at sourceOut
  EXPECT_EQ(c.TimelineSpanForSource(250, 150), (std::pair<long long, long long>{1025, 1075}));
  EXPECT_EQ(c.TimelineSpanForSource(0, 500), (std::pair<long long, long long>{950, 1200}));  // unclamped
  c.reverse = true;
  EXPECT_EQ(c.TimelineBoundaryAtSource(300), 1000);
  EXPECT_EQ(c.TimelineBoundaryAtSource(100), 1100);
  EXPECT_EQ(c.TimelineSpanForSource(250, 150), (std::pair<long long, long long>{1025, 1075}));
  // Source offsets saturate before they are converted.
  EXPECT_EQ(c.TimelineSpanForSource(LLONG_MIN, LLONG_MAX).second, 1000 + (1LL << 62));
}

TEST(ClipTimingTest, HandlesFollowDirectionAndSpeed) {
  struct Case {
    const char* what;
    bool reverse;
    bool looping;
    long long length;
    long long head;
    long long tail;
  };
  const Case cases[] = {
      {"forward", false, false, 1000, 50, 350},
      {"reversed", true, false, 1000, 350, 50},
      {"reversed loop keeps forward handles", true, true, 1000, 50, 350},
      {"unknown length", false, false, 0, 50, LLONG_MIN},
      {"unknown length reversed", true, false, 0, LLONG_MIN, 50},
      {"source range past the media", false, false, 200, 50, 0},
  };
  for (const Case& k : cases) {
    Clip c = Ranged(0, 100, 300, 100, {2, 1});
    c.reverse = k.reverse;
    c.cycleDuration = k.looping ? 10 : 0;
    EXPECT_EQ(c.HeadHandle(k.length), k.head) << k.what;
    EXPECT_EQ(c.TailHandle(k.length), k.tail) << k.what;
  }
  Clip c = Ranged(0, -40, 300, 100);
  EXPECT_EQ(c.HeadHandle(1000), 0);
}

TEST(ClipTimingTest, SplitSourceRanges) {
  Clip c = Ranged(0, 100, 300, 100, {2, 1});
  EXPECT_EQ(c.SplitSourceAt(30), (SourceSplit{100, 160, 160, 300}));
  EXPECT_EQ(c.SplitSourceAt(500), (SourceSplit{100, 300, 300, 300}));
  EXPECT_EQ(c.SplitSourceAt(-5), (SourceSplit{100, 100, 100, 300}));
  c.reverse = true;
  EXPECT_EQ(c.SplitSourceAt(30), (SourceSplit{240, 300, 100, 240}));
  c.cycleDuration = 20;  // a loop splits linearly
  EXPECT_EQ(c.SplitSourceAt(30), (SourceSplit{100, 160, 160, 300}));
}

// --- Durations and fitting ---

TEST(ClipTimingTest, DurationOfASourceSpanInWholeFrames) {
  Clip video;
  Clip audio;
  audio.kind = ClipKind::Audio;
  EXPECT_EQ(video.DurationForSourceSpan(1, k30), kFrame30);
  EXPECT_EQ(audio.DurationForSourceSpan(1, k30), 1);
  EXPECT_EQ(video.DurationForSourceSpan(0, k30), 0);
  EXPECT_EQ(video.DurationForSourceSpan(-5, k30), 0);
  EXPECT_EQ(video.DurationForSourceSpan(kFrame30, k30), kFrame30);
  EXPECT_EQ(video.DurationForSourceSpan(kFrame30 + 1, k30), 2 * kFrame30);
  EXPECT_EQ(video.DurationForSourceSpan(12345, kNoRate), 12345);
  EXPECT_EQ(video.DurationForSourceSpan(12345, zo::Rational{30, 0}), 12345);
  EXPECT_EQ(video.DurationForSourceSpan(12345, zo::Rational{-30, 1}), 12345);  // frame not positive
  EXPECT_EQ(video.DurationForSourceSpan(1, zo::Rational{-30, -1}), kFrame30);
  EXPECT_EQ(video.DurationForSourceSpan(12345, zo::Rational{LLONG_MAX, 1}), 12345);  // frame rounds to 0

  // Frames are counted from the rate, not from the rounded frame length: at
  // 11/1 a frame is 23092363636.36 ticks, three frames 69277090909.
  const long long frame11 = 23'092'363'636;
  EXPECT_EQ(video.DurationForSourceSpan(2 * frame11 + 1, zo::Rational{11, 1}), 69'277'090'909);
  EXPECT_EQ(video.DurationForSourceSpan(5 * kFrame30 - 1, zo::Rational{30000, 1001}), 5 * 8'475'667'200);

  // A frame rate whose frame is longer than the tick range saturates.
  EXPECT_EQ(video.DurationForSourceSpan(1, zo::Rational{1, LLONG_MAX}), LLONG_MAX);
  EXPECT_EQ(video.DurationForSourceSpan(LLONG_MAX, k30), LLONG_MAX);

  video.rate = {2, 1};
  EXPECT_EQ(video.DurationForSourceSpan(T, k30), T / 2);
  video.rate = {-1, 1};
  EXPECT_EQ(video.DurationForSourceSpan(T, k30), 0);
  video.rate = {LLONG_MAX, 1};
  EXPECT_EQ(video.DurationForSourceSpan(T, k30), 0);

  Clip c = Ranged(0, 10, 10 + 3 * kFrame30, 0);
  EXPECT_EQ(c.DurationForSource(k30), 3 * kFrame30);
  EXPECT_EQ(c.SyncDurationToSource(k30), 3 * kFrame30);
  EXPECT_EQ(c.timelineDuration, 3 * kFrame30);
}

TEST(ClipTimingTest, SourceSpanForADurationIsExactOrNothing) {
  // Without a frame rate every answer can be checked against all spans.
  const zo::Rational rates[] = {{1, 1}, {2, 1}, {1, 3}, {2, 3}, {3, 5}, {7, 4}, {1000, 1}};
  for (const zo::Rational rate : rates) {
    Clip c;
    c.rate = rate;
    for (long long duration = 1; duration <= 40; ++duration) {
      const long long span = c.SourceSpanForDuration(duration, kNoRate);
      bool exists = false;
      // Spans beyond twice the guess last longer than `duration`.
      const long long bound = 2 * duration * rate.num / rate.den + 2;
      for (long long s = 1; s <= bound && !exists; ++s) {
        exists = c.DurationForSourceSpan(s, kNoRate) == duration;
      }
      if (exists) {
        ASSERT_GT(span, 0) << rate.num << "/" << rate.den << " " << duration;
        EXPECT_EQ(c.DurationForSourceSpan(span, kNoRate), duration) << rate.num << "/" << rate.den;
      } else {
        EXPECT_EQ(span, 0) << rate.num << "/" << rate.den << " " << duration;
      }
    }
  }
  Clip c;
  EXPECT_EQ(c.SourceSpanForDuration(0, k30), 0);
  EXPECT_EQ(c.SourceSpanForDuration(4 * kFrame30, k30), 4 * kFrame30);
  EXPECT_EQ(c.SourceSpanForDuration(100, k30), 0);  // not a whole frame
  c.rate = {1, 2};
  EXPECT_EQ(c.SourceSpanForDuration(4 * kFrame30, k30), 2 * kFrame30);
  c.rate = {-1, 1};  // no span lasts anything: the search gives up
  EXPECT_EQ(c.SourceSpanForDuration(4 * kFrame30, k30), 0);
}

TEST(ClipTimingTest, TrimSourceToDurationShortensTheRightEnd) {
  Clip c = Ranged(0, 0, 10 * kFrame30, 10 * kFrame30);
  c.fadeIn = 8 * kFrame30;
  ASSERT_TRUE(c.TrimSourceToDuration(4 * kFrame30 + kFrame30 / 2, k30));
  EXPECT_EQ(c.sourceIn, 0);
  EXPECT_EQ(c.sourceOut, 4 * kFrame30);
  EXPECT_EQ(c.timelineDuration, 4 * kFrame30);
  EXPECT_EQ(c.fadeIn, 4 * kFrame30);  // clamped to the new length

  c = Ranged(0, 0, 10 * kFrame30, 10 * kFrame30);
  c.reverse = true;
  ASSERT_TRUE(c.TrimSourceToDuration(4 * kFrame30, k30));
  EXPECT_EQ(c.sourceIn, 6 * kFrame30);
  EXPECT_EQ(c.sourceOut, 10 * kFrame30);
  c.cycleDuration = 100;  // a loop keeps its start even when reversed
  ASSERT_TRUE(c.TrimSourceToDuration(2 * kFrame30, k30));
  EXPECT_EQ(c.sourceIn, 6 * kFrame30);
  EXPECT_EQ(c.sourceOut, 8 * kFrame30);

  // Already short enough: only the duration follows the source.
  c = Ranged(0, 0, 3 * kFrame30, 7);
  ASSERT_TRUE(c.TrimSourceToDuration(5 * kFrame30, k30));
  EXPECT_EQ(c.sourceOut, 3 * kFrame30);
  EXPECT_EQ(c.timelineDuration, 3 * kFrame30);

  const Clip untouched = Ranged(0, 0, 1, 1);
  for (const long long duration : {0LL, -5LL, 100LL}) {  // 100 ticks is less than the one frame
    c = untouched;
    EXPECT_FALSE(c.TrimSourceToDuration(duration, k30)) << duration;
    EXPECT_TRUE(c == untouched);
  }
  c = Ranged(0, 0, 10 * kFrame30, 10 * kFrame30);
  const Clip before = c;
  EXPECT_FALSE(c.TrimSourceToDuration(kFrame30 / 2, k30));  // no span fits half a frame
  EXPECT_TRUE(c == before);
}

TEST(ClipTimingTest, FitSourceToDurationMovesTheNamedEnd) {
  struct Case {
    const char* what;
    bool reverse;
    bool looping;
    Clip::Edge edge;
    long long in;
    long long out;
  };
  // Source [100, 200) fitted to 50 ticks.
  const Case cases[] = {
      {"forward head moves sourceIn", false, false, Clip::Edge::Head, 150, 200},
      {"forward tail moves sourceOut", false, false, Clip::Edge::Tail, 100, 150},
      {"reversed head moves sourceOut", true, false, Clip::Edge::Head, 100, 150},
      {"reversed tail moves sourceIn", true, false, Clip::Edge::Tail, 150, 200},
      {"loop head moves sourceIn", true, true, Clip::Edge::Head, 150, 200},
      {"loop tail moves sourceOut", true, true, Clip::Edge::Tail, 100, 150},
  };
  for (const Case& k : cases) {
    Clip c = Ranged(0, 100, 200, 100);
    c.reverse = k.reverse;
    c.cycleDuration = k.looping ? 10 : 0;
    ASSERT_TRUE(c.FitSourceToDuration(50, k.edge, kNoRate)) << k.what;
    EXPECT_EQ(c.sourceIn, k.in) << k.what;
    EXPECT_EQ(c.sourceOut, k.out) << k.what;
    EXPECT_EQ(c.timelineDuration, 50) << k.what;
  }

  Clip c = Ranged(0, 100, 200, 100);
  ASSERT_TRUE(c.FitSourceToDuration(300, Clip::Edge::Tail, kNoRate));  // growing
  EXPECT_EQ(c.sourceOut, 400);

  c = Ranged(0, 100, 200, 100, {2, 3});  // no span lasts 4: the longest that fits (3)
  ASSERT_TRUE(c.FitSourceToDuration(4, Clip::Edge::Tail, kNoRate));
  EXPECT_EQ(c.sourceOut, 102);
  EXPECT_EQ(c.timelineDuration, 3);

  // Refusals change nothing.
  const Clip refused[] = {Ranged(0, 10, 20, 10), Ranged(0, -5, 20, 25), Ranged(0, LLONG_MAX - 5, LLONG_MAX, 5)};
  const Clip::Edge edges[] = {Clip::Edge::Head, Clip::Edge::Tail, Clip::Edge::Tail};
  for (int i = 0; i < 3; ++i) {
    c = refused[i];
    EXPECT_FALSE(c.FitSourceToDuration(50, edges[i], kNoRate)) << i;
    EXPECT_TRUE(c == refused[i]) << i;
  }
  c = Ranged(0, 100, 200, 100);
  EXPECT_FALSE(c.FitSourceToDuration(0, Clip::Edge::Tail, kNoRate));
  EXPECT_FALSE(c.FitSourceToDuration(100, Clip::Edge::Tail, k30));  // under one frame
  EXPECT_TRUE(c == Ranged(0, 100, 200, 100));
}

// --- Fades ---

TEST(ClipTimingTest, ClampFadesSharesOverlappingRamps) {
  struct Case {
    long long duration, fadeIn, fadeOut, inOffset, outBeyond;
    long long expectedIn, expectedOut;
  };
  const Case cases[] = {
      {10, 8, 8, 0, 0, 5, 5},
      {10, 9, 3, 0, 0, 7, 3},       // 7.5 truncated
      {10, 30, 0, 0, 0, 10, 0},     // longer than the clip
      {10, -4, -1, 0, 0, 0, 0},     // negative fades
      {10, 20, 0, 15, 0, 20, 0},    // mostly before the clip: fits
      {10, 20, 8, 12, 0, 17, 5},    // visible 8 + 8 overlap in a 10-tick clip
      {10, 4, 12, 0, 6, 4, 12},     // the fade-out lies partly beyond
      {-5, 4, 4, 0, 0, 0, 0},       // a negative duration counts as 0
  };
  for (const Case& k : cases) {
    Clip c;
    c.timelineDuration = k.duration;
    c.fadeIn = k.fadeIn;
    c.fadeOut = k.fadeOut;
    c.fadeInOffset = k.inOffset;
    c.fadeOutBeyond = k.outBeyond;
    c.ClampFadesToDuration();
    EXPECT_EQ(c.fadeIn, k.expectedIn) << k.duration << " " << k.fadeIn << " " << k.fadeOut;
    EXPECT_EQ(c.fadeOut, k.expectedOut) << k.duration << " " << k.fadeIn << " " << k.fadeOut;
  }
}

TEST(ClipTimingTest, ClampFadesAtTheTickLimits) {
  Clip c;
  c.timelineDuration = LLONG_MAX;
  c.fadeIn = LLONG_MAX;
  c.fadeOut = 2;  // the share rounds to the whole clip in doubles
  c.ClampFadesToDuration();
  EXPECT_EQ(c.fadeIn, LLONG_MAX);
  EXPECT_EQ(c.fadeOut, 0);

  c.fadeIn = LLONG_MAX;
  c.fadeOut = LLONG_MAX;
  c.ClampFadesToDuration();
  EXPECT_EQ(c.fadeIn, 1LL << 62);
  EXPECT_EQ(c.fadeOut, LLONG_MAX - (1LL << 62));

  c.timelineDuration = 10;
  c.fadeIn = 50;
  c.fadeInOffset = LLONG_MAX;  // the room overflows: the fade stays
  c.fadeOut = 0;
  c.ClampFadesToDuration();
  EXPECT_EQ(c.fadeIn, 50);
}

TEST(ClipTimingTest, FadeGainRamps) {
  Clip c;
  c.timelineDuration = 10;
  c.fadeIn = 10;
  EXPECT_EQ(c.FadeGain(0), 0.0);
  EXPECT_EQ(c.FadeGain(5), 0.5);
  EXPECT_EQ(c.FadeGain(10), 1.0);
  EXPECT_EQ(c.FadeGain(-100), 0.0);
  c.fadeOut = 10;
  EXPECT_EQ(c.FadeGain(5), 0.25);
  EXPECT_EQ(c.FadeGain(10), 0.0);
  EXPECT_EQ(c.FadeGain(500), 0.0);

  c.fadeOut = 0;
  c.fadeInOffset = 4;  // the ramp started before the clip
  EXPECT_DOUBLE_EQ(c.FadeGain(0), 0.4);
  c.fadeInOffset = -20;  // damaged: still no negative gain
  EXPECT_EQ(c.FadeGain(3), 0.0);

  c = Clip{};
  c.timelineDuration = 10;
  c.fadeOut = 20;
  c.fadeOutBeyond = 10;  // ends half way down the ramp
  EXPECT_EQ(c.FadeGain(10), 0.5);
  EXPECT_EQ(c.FadeGain(0), 1.0);

  c.timelineDuration = LLONG_MAX;
  c.fadeIn = LLONG_MAX;
  c.fadeInOffset = LLONG_MAX;
  c.fadeOutBeyond = LLONG_MAX;
  EXPECT_EQ(c.FadeGain(LLONG_MAX), 1.0);
}

TEST(ClipTimingTest, SplitPiecesAdoptTheFadesAndKeepTheGain) {
  Clip source;
  source.timelineDuration = 20;
  source.fadeIn = 10;
  source.fadeOut = 6;

  Clip right;
  right.AdoptFadesForRange(source, 4, 20);
  EXPECT_EQ(right.fadeIn, 10);
  EXPECT_EQ(right.fadeInOffset, 4);
  EXPECT_EQ(right.fadeOut, 6);
  EXPECT_EQ(right.fadeOutBeyond, 0);

  right.AdoptFadesForRange(source, 12, 20);
  EXPECT_EQ(right.fadeIn, 0);
  EXPECT_EQ(right.fadeInOffset, 0);

  Clip left;
  left.AdoptFadesForRange(source, 0, 15);
  EXPECT_EQ(left.fadeOut, 6);
  EXPECT_EQ(left.fadeOutBeyond, 5);
  left.AdoptFadesForRange(source, 0, 8);
  EXPECT_EQ(left.fadeOut, 0);
  EXPECT_EQ(left.fadeOutBeyond, 0);
  left.AdoptFadesForRange(source, 20, 25);  // starts where the source ends
  EXPECT_EQ(left.fadeOut, 0);

  // Every piece plays the gain the source had over the same pictures.
  for (const long long cut : {1LL, 7LL, 12LL, 16LL}) {
    Clip a;
    a.timelineDuration = cut;
    a.AdoptFadesForRange(source, 0, cut);
    Clip b;
    b.timelineDuration = 20 - cut;
    b.AdoptFadesForRange(source, cut, 20);
    for (long long t = 0; t < 20; ++t) {
      const double expected = source.FadeGain(t);
      const double got = t < cut ? a.FadeGain(t) : b.FadeGain(t - cut);
      EXPECT_DOUBLE_EQ(got, expected) << "cut " << cut << " t " << t;
    }
  }

  Clip self = source;  // adopting from itself reads before it writes
  self.AdoptFadesForRange(self, 4, 20);
  EXPECT_EQ(self.fadeInOffset, 4);
  EXPECT_EQ(self.fadeIn, 10);
  EXPECT_EQ(self.fadeOut, 6);
}

// --- Animation ---

EffectParam NumberParam(const wchar_t* name, zo::Curve value, EffectParamKind kind = EffectParamKind::Number) {
  EffectParam param;
  param.name = name;
  param.kind = kind;
  param.value = std::move(value);
  return param;
}

// A clip with keys at `times` on one curve of every kind the clip holds.
Clip AnimatedClip(std::initializer_list<long long> times) {
  Clip c;
  c.timelineDuration = 100;
  c.motion.positionX = Keyed(times);
  c.motion.uv.tileV = Keyed(times);
  c.opacity = Keyed(times);
  c.crop.bottom = Keyed(times);
  c.audio.pan = Keyed(times);
  for (const long long t : times) c.motion.positionSpatial.push_back({t, SpatialInterpolation::Bezier, 1, 1, 1, 1});
  Mask mask = MakeMask(MaskShape::Rectangle, 1, 2);
  mask.contours[0].width = Keyed(times);
  c.masks.push_back(mask);
  Effect effect;
  effect.params.push_back(NumberParam(L"Amount", Keyed(times)));
  EffectParam gradient;
  gradient.kind = EffectParamKind::Gradient;
  gradient.gradient.colorStops.push_back(GradientColorStop{});
  gradient.gradient.colorStops[0].blue = Keyed(times);
  effect.params.push_back(gradient);
  c.effects.push_back(effect);
  c.backdrop.params.push_back(NumberParam(L"Speed", Keyed(times)));
  c.particle.params.push_back(NumberParam(L"Count", Keyed(times)));
  return c;
}

std::vector<std::vector<long long>> AllKeyTimes(const Clip& c) {
  std::vector<long long> spatial;
  for (const SpatialPositionKey& key : c.motion.positionSpatial) spatial.push_back(key.time);
  return {KeyTimes(c.motion.positionX),
          KeyTimes(c.motion.uv.tileV),
          KeyTimes(c.opacity),
          KeyTimes(c.crop.bottom),
          KeyTimes(c.audio.pan),
          spatial,
          KeyTimes(c.masks[0].contours[0].width),
          KeyTimes(c.effects[0].params[0].value),
          KeyTimes(c.effects[0].params[1].gradient.colorStops[0].blue),
          KeyTimes(c.backdrop.params[0].value),
          KeyTimes(c.particle.params[0].value)};
}

TEST(ClipTimingTest, ShiftAnimationMovesEveryKey) {
  Clip c = AnimatedClip({10, 20});
  c.effects[0].params.push_back(NumberParam(L"Target", Keyed({10}), EffectParamKind::Reference));
  c.ShiftAnimation(-5);
  for (const auto& times : AllKeyTimes(c)) EXPECT_EQ(times, (std::vector<long long>{5, 15}));
  EXPECT_EQ(KeyTimes(c.effects[0].params[2].value), std::vector<long long>{10});  // not animatable

  c.ShiftAnimation(LLONG_MAX);  // saturates; keys meeting at the limit merge
  EXPECT_EQ(KeyTimes(c.opacity), std::vector<long long>{LLONG_MAX});
}

TEST(ClipTimingTest, TitleAnimationWindowFallsBackToTheClip) {
  struct Case {
    long long begin, end, entrance, clipDuration, expectedEnd;
  };
  const Case cases[] = {
      {10, 40, 5, 100, 40},             // an end after the begin wins
      {10, 10, 5, 100, 15},             // else the entrance length
      {10, 0, 0, 100, 100},             // else the whole clip
      {10, 0, 0, 5, 11},                // at least one tick
      {10, 0, -3, 100, 100},            // a negative length counts as none
      {LLONG_MAX, 0, 0, 0, LLONG_MAX},  // saturates
  };
  for (const Case& k : cases) {
    TitleAnimation a;
    a.begin = k.begin;
    a.end = k.end;
    a.entranceDuration = k.entrance;
    const auto [start, end] = ResolveTitleAnimationWindow(a, k.clipDuration);
    EXPECT_EQ(start, k.begin);
    EXPECT_EQ(end, k.expectedEnd) << k.begin << " " << k.end << " " << k.entrance;
  }
}

TEST(ClipTimingTest, ShiftAnimationMakesTheTitleWindowExplicit) {
  Clip c;
  c.kind = ClipKind::Title;
  c.timelineDuration = 90;
  c.title.animation.enabled = true;
  c.ShiftAnimation(0);
  EXPECT_EQ(c.title.animation.begin, 0);
  EXPECT_EQ(c.title.animation.end, 90);
  EXPECT_EQ(c.title.animation.entranceDuration, 90);

  c.title.animation = {};
  c.title.animation.enabled = true;
  c.ShiftAnimation(0, 0);
  EXPECT_EQ(c.title.animation.end, 1);  // at least one tick
  EXPECT_EQ(c.title.animation.entranceDuration, 1);

  c.title.animation.begin = 40;
  c.title.animation.end = 60;
  c.title.animation.marks = {45, 50};
  c.ShiftAnimation(-30);
  EXPECT_EQ(c.title.animation.begin, 10);
  EXPECT_EQ(c.title.animation.end, 30);
  EXPECT_EQ(c.title.animation.entranceDuration, 20);
  EXPECT_EQ(c.title.animation.marks, (std::vector<long long>{15, 20}));

  c.title.animation.begin = 40;
  c.title.animation.end = 0;
  c.title.animation.entranceDuration = LLONG_MAX;  // resolving saturates
  c.ShiftAnimation(5);
  EXPECT_EQ(c.title.animation.begin, 45);
  EXPECT_EQ(c.title.animation.end, LLONG_MAX);
  EXPECT_EQ(c.title.animation.entranceDuration, LLONG_MAX - 40);

  Clip notTitle;
  notTitle.title.animation.enabled = true;
  notTitle.ShiftAnimation(0);
  TitleAnimation enabledOnly;
  enabledOnly.enabled = true;
  EXPECT_EQ(notTitle.title.animation, enabledOnly);
  Clip disabled;
  disabled.kind = ClipKind::Title;
  disabled.ShiftAnimation(7);
  EXPECT_EQ(disabled.title.animation, TitleAnimation{});
}

TEST(ClipTimingTest, RetimeAnimationScalesKeysAndTheTitleWindow) {
  Clip c = AnimatedClip({30});
  c.timelineDuration = 200;
  c.RetimeAnimation(100);
  for (const auto& times : AllKeyTimes(c)) EXPECT_EQ(times, std::vector<long long>{60});

  c = AnimatedClip({1});
  c.timelineDuration = 2;
  c.RetimeAnimation(3);
  for (const auto& times : AllKeyTimes(c)) EXPECT_EQ(times, std::vector<long long>{1});  // 0.667 rounds to 1

  c = Clip{};
  c.kind = ClipKind::Title;
  c.title.animation.enabled = true;
  c.title.animation.begin = 30;
  c.title.animation.end = 60;
  c.title.animation.entranceDuration = 30;
  c.title.animation.marks = {30, 45};
  c.timelineDuration = 200;
  c.RetimeAnimation(100);
  EXPECT_EQ(c.title.animation.begin, 60);
  EXPECT_EQ(c.title.animation.end, 120);
  EXPECT_EQ(c.title.animation.entranceDuration, 60);
  EXPECT_EQ(c.title.animation.marks, (std::vector<long long>{60, 90}));
}

TEST(ClipTimingTest, RetimeMergesKeysThatLandOnOneTick) {
  Clip c = AnimatedClip({0, 1, 2, 3, 90});
  c.timelineDuration = 1;
  c.RetimeAnimation(100);  // every key but the last lands on tick 0
  for (const auto& times : AllKeyTimes(c)) EXPECT_EQ(times, (std::vector<long long>{0, 1}));
  for (long long t = -2; t <= 3; ++t) {
    EXPECT_TRUE(std::isfinite(c.opacity.Evaluate(t))) << t;
    EXPECT_TRUE(std::isfinite(c.masks[0].contours[0].width.Evaluate(t))) << t;
    const auto [x, y] = c.motion.EvaluatePosition(t);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << t;
  }
  EXPECT_EQ(c.opacity.Evaluate(0), 10.0);  // the first of the merged keys stays
  EXPECT_EQ(c.opacity.Evaluate(1), 50.0);
}

TEST(ClipTimingTest, RetimeDoesNothingWithoutTwoLengths) {
  const Clip base = AnimatedClip({10, 20});
  for (const auto& [previous, current] : std::vector<std::pair<long long, long long>>{
           {0, 100}, {-5, 100}, {100, 0}, {100, 100}}) {
    Clip c = base;
    c.timelineDuration = current;
    c.RetimeAnimation(previous);
    Clip expected = base;
    expected.timelineDuration = current;
    EXPECT_TRUE(c == expected) << previous << " -> " << current;
  }
  Clip c = base;  // large co-prime lengths scale through 128 bits
  c.timelineDuration = LLONG_MAX;
  c.RetimeAnimation(LLONG_MAX - 1);
  EXPECT_EQ(KeyTimes(c.opacity), (std::vector<long long>{10, 20}));
}

// --- Picture and title times ---

Effect TimeEffect(int type, std::vector<EffectParam> params, bool enabled = true) {
  Effect effect;
  effect.type = EffectType{type};
  effect.enabled = enabled;
  effect.params = std::move(params);
  return effect;
}

TEST(ClipTimingTest, PictureTimeFollowsTimeEffectsInStackOrder) {
  const long long start = 1000;
  Clip c = Ranged(start, 0, 30 * kFrame30, 30 * kFrame30);
  EXPECT_EQ(ClipPictureTime(c, start + 5, k30), start + 5);

  // Step Rate at 10 fps on a 30 fps sequence holds each picture 3 frames.
  c.effects.push_back(TimeEffect(10, {NumberParam(L"Rate", zo::Curve{10.0, {}})}));
  EXPECT_EQ(ClipPictureTime(c, start + 4 * kFrame30 + 5, k30), start + 3 * kFrame30);
  EXPECT_EQ(ClipPictureTime(c, start + 4 * kFrame30 + 5, kNoRate), start + 4 * kFrame30 + 5);
  c.effects[0].enabled = false;
  EXPECT_EQ(ClipPictureTime(c, start + 4 * kFrame30 + 5, k30), start + 4 * kFrame30 + 5);

  // Frame Hold: keys at frames 2 and 5 of the clip.
  zo::Curve holds = Keyed({2 * kFrame30, 5 * kFrame30});
  c.effects = {TimeEffect(11, {NumberParam(L"Mode", zo::Curve{0.0, {}}), NumberParam(L"Holds", holds)})};
  EXPECT_EQ(ClipPictureTime(c, start + 3 * kFrame30, k30), start + 2 * kFrame30);
  c.effects[0].params[0].value.constant = 1.0;  // "Hold End"
  EXPECT_EQ(ClipPictureTime(c, start + 3 * kFrame30, k30), start + 5 * kFrame30);
  c.effects[0].params.pop_back();  // no "Holds": the whole clip shows its last picture
  EXPECT_EQ(ClipPictureTime(c, start + 3 * kFrame30, k30), start + 30 * kFrame30 - 1);

  // Stacked: the step rate's output feeds the hold.
  c.effects = {TimeEffect(10, {NumberParam(L"Rate", zo::Curve{10.0, {}})}),
               TimeEffect(11, {NumberParam(L"Mode", zo::Curve{0.0, {}}), NumberParam(L"Holds", holds)})};
  EXPECT_EQ(ClipPictureTime(c, start + 5 * kFrame30 + 1, k30), start + 2 * kFrame30);

  c.freezeFrame = true;
  EXPECT_EQ(ClipPictureTime(c, start + 5 * kFrame30 + 1, k30), start + 5 * kFrame30 + 1);
}

TEST(ClipTimingTest, ExtendedSourceTimeRunsPastTheEnds) {
  Clip c = Ranged(1000, 500, 600, 100);
  EXPECT_EQ(ExtendedSourceTime(c, 990, 0, false), 490);
  EXPECT_EQ(ExtendedSourceTime(c, 1050, 0, false), 550);
  EXPECT_EQ(ExtendedSourceTime(c, 1100, 0, false), 600);
  EXPECT_EQ(ExtendedSourceTime(c, 1110, 0, false), 610);
  EXPECT_EQ(ExtendedSourceTime(c, 1110, 550, true), 549);
  EXPECT_EQ(ExtendedSourceTime(c, -100000, 550, true), 0);
  EXPECT_EQ(ExtendedSourceTime(c, 1110, 0, true), 0);
  EXPECT_EQ(ExtendedSourceTime(c, LLONG_MIN, 0, false), 500 - LLONG_MAX);  // saturated offset
  c.reverse = true;
  EXPECT_EQ(ExtendedSourceTime(c, 990, 0, false), 610);
  EXPECT_EQ(ExtendedSourceTime(c, 1110, 0, false), 490);
  c.freezeFrame = true;
  c.freezeSourceTick = 520;
  EXPECT_EQ(ExtendedSourceTime(c, 5000, 0, false), 520);
}

TEST(ClipTimingTest, TitleAnimationTimeFollowsSpeedAndRunsOn) {
  Clip c = Ranged(1000, 500, 700, 100, {2, 1});
  EXPECT_EQ(TitleAnimationTime(c, 520), 10);
  EXPECT_EQ(TitleAnimationTimeAt(c, 1010, k30), 10);
  EXPECT_EQ(TitleAnimationTimeAt(c, 990, k30), -10);
  EXPECT_EQ(TitleAnimationTimeAt(c, 1120, k30), 120);
  c.freezeFrame = true;
  c.freezeSourceTick = 600;
  EXPECT_EQ(TitleAnimationTimeAt(c, 1010, k30), 50);
}

}  // namespace
}  // namespace rmt::project
