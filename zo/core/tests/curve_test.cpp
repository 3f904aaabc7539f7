#include "zo/core/curve.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "zo/core/tick_time.h"

// Counts every allocation of this test program so a test can prove that a
// stretch of code allocates nothing. Only this one file of the program may
// replace the global allocation functions.
namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// GCC cannot see that these functions pair malloc with free themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace zo {
namespace {

constexpr long long kSecond = kTicksPerSecond;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Curve TwoKeys(Interpolation first, double a = 0, double b = 10) {
  Curve c;
  c.SetKey(0, a, first);
  c.SetKey(100, b, Interpolation::Linear);
  return c;
}

std::vector<long long> Times(const Curve& c) {
  std::vector<long long> times;
  for (const Keyframe& k : c.keys) times.push_back(k.time);
  return times;
}

TEST(CurveTest, EvaluateConstantAndSingleKey) {
  Curve c;
  c.constant = 4.5;
  for (long long t : {LLONG_MIN, -1LL, 0LL, LLONG_MAX}) EXPECT_EQ(c.Evaluate(t), 4.5);
  c.SetKey(7, 3, Interpolation::Bezier);
  for (long long t : {LLONG_MIN, 6LL, 7LL, 8LL, LLONG_MAX}) EXPECT_EQ(c.Evaluate(t), 3.0);
  EXPECT_EQ(c.EvaluateVelocity(7), 0.0);
}

TEST(CurveTest, EvaluateSegments) {
  const Curve linear = TwoKeys(Interpolation::Linear);
  EXPECT_EQ(linear.Evaluate(50), 5.0);
  EXPECT_EQ(linear.Evaluate(-5), 0.0);
  EXPECT_EQ(linear.Evaluate(200), 10.0);

  const Curve hold = TwoKeys(Interpolation::Hold);
  EXPECT_EQ(hold.Evaluate(99), 0.0);
  EXPECT_EQ(hold.Evaluate(100), 10.0);

  Curve unknown = TwoKeys(Interpolation::Linear);
  unknown.keys[0].interpolation = static_cast<Interpolation>(9);  // read from a newer file
  EXPECT_EQ(unknown.Evaluate(50), 0.0);
  EXPECT_EQ(unknown.EvaluateVelocity(50), 0.0);

  const Curve bezier = TwoKeys(Interpolation::Bezier);
  EXPECT_NEAR(bezier.Evaluate(50), 5.0, 1e-6);
  EXPECT_NEAR(bezier.Evaluate(25), 1.573, 1e-3);
  EXPECT_NEAR(bezier.Evaluate(75), 10 - 1.573, 1e-3);

  Curve overshoot = TwoKeys(Interpolation::Bezier);
  overshoot.keys[0].outHandleY = 1.5;
  EXPECT_GT(overshoot.Evaluate(50), 10.0);

  // A time exactly on an inner key returns that key's value.
  Curve three = TwoKeys(Interpolation::Bezier);
  three.SetKey(200, -4, Interpolation::Linear);
  EXPECT_EQ(three.Evaluate(100), 10.0);
  EXPECT_EQ(three.Evaluate(150), 3.0);
}

TEST(CurveTest, EvaluateSpansTheWholeTimeLine) {
  // A segment longer than the signed range, with times too far apart for
  // double subtraction to keep the low ticks.
  Curve c;
  c.SetKey(LLONG_MIN, 0, Interpolation::Linear);
  c.SetKey(LLONG_MAX, 1, Interpolation::Linear);
  EXPECT_NEAR(c.Evaluate(0), 0.5, 1e-12);
  EXPECT_GT(c.EvaluateVelocity(0), 0.0);

  Curve fine;
  fine.SetKey((1LL << 60), 0, Interpolation::Linear);
  fine.SetKey((1LL << 60) + 4, 4, Interpolation::Linear);
  EXPECT_EQ(fine.Evaluate((1LL << 60) + 1), 1.0);
}

TEST(CurveTest, NaNHandlesKeepTheSegmentDefined) {
  Curve c = TwoKeys(Interpolation::Bezier);
  c.keys[0].outHandleX = kNaN;
  c.keys[1].inHandleX = kNaN;
  // Control points whose x is NaN are clamped to x = 0: the segment stays a
  // monotonic curve from the first value to the second.
  double last = -1;
  for (long long t = 1; t < 100; t += 7) {
    const double v = c.Evaluate(t);
    ASSERT_FALSE(std::isnan(v)) << t;
    ASSERT_GE(v, last);
    last = v;
    ASSERT_FALSE(std::isnan(c.EvaluateVelocity(t))) << t;
  }
}

TEST(CurveTest, Velocity) {
  Curve c;
  c.SetKey(0, 0, Interpolation::Linear);
  c.SetKey(kSecond, 10, Interpolation::Linear);
  for (long long t : {0LL, 1LL, kSecond / 2, kSecond}) EXPECT_DOUBLE_EQ(c.EvaluateVelocity(t), 10.0);
  EXPECT_EQ(c.EvaluateVelocity(-1), 0.0);
  EXPECT_EQ(c.EvaluateVelocity(kSecond + 1), 0.0);

  c.keys[0].interpolation = Interpolation::Hold;
  EXPECT_EQ(c.EvaluateVelocity(kSecond / 2), 0.0);

  // Bezier: the mean slope times dy/dx, which is 1.5 in the middle of the
  // default ease and 0 at both ends.
  c.keys[0].interpolation = Interpolation::Bezier;
  const double mid = c.EvaluateVelocity(kSecond / 2);
  const double h = kSecond / 1000.0;
  const double numeric = (c.Evaluate(kSecond / 2 + 254'016'000) - c.Evaluate(kSecond / 2 - 254'016'000)) /
                         (2 * h / kSecond);
  EXPECT_NEAR(mid, numeric, 1e-3);
  EXPECT_NEAR(c.EvaluateVelocity(0), 0.0, 1e-5);
  EXPECT_NEAR(c.EvaluateVelocity(kSecond), 0.0, 1e-5);

  // At a key shared by two segments, the later segment's slope applies; at the
  // last key, the last segment's.
  Curve three;
  three.SetKey(0, 0, Interpolation::Linear);
  three.SetKey(kSecond, 10, Interpolation::Linear);
  three.SetKey(2 * kSecond, 30, Interpolation::Linear);
  EXPECT_DOUBLE_EQ(three.EvaluateVelocity(kSecond), 20.0);
  EXPECT_DOUBLE_EQ(three.EvaluateVelocity(2 * kSecond), 20.0);
}

TEST(CurveTest, EvaluateAllocatesNothing) {
  Curve c;
  for (int i = 0; i < 1000; ++i) {
    c.SetKey(i * 1000LL, i % 7, i % 3 == 0 ? Interpolation::Bezier : Interpolation::Linear);
  }
  c.keys[5].interpolation = Interpolation::Hold;
  const Curve copy = c;  // evaluation of a snapshot, as the renderers do
  double sum = 0;
  const long before = gAllocations.load();
  for (long long t = -5000; t < 1'005'000; t += 333) {
    sum += copy.Evaluate(t) + copy.EvaluateVelocity(t);
    if (copy.KeyAt(t) != nullptr) sum += 1;
  }
  EXPECT_EQ(gAllocations.load(), before);
  EXPECT_TRUE(std::isfinite(sum));
  // The counter does see allocations.
  const Curve another = copy;
  EXPECT_GT(gAllocations.load(), before);
}

TEST(CurveTest, SetKeyReplacesWholeKeyAndSetKeyValueKeepsHandles) {
  Curve c;
  EXPECT_EQ(c.SetKey(10, 1, Interpolation::Bezier), 0u);
  EXPECT_EQ(c.SetKey(30, 3, Interpolation::Linear), 1u);
  EXPECT_EQ(c.SetKey(20, 2, Interpolation::Hold), 1u);
  EXPECT_EQ(Times(c), (std::vector<long long>{10, 20, 30}));

  c.keys[1].outHandleX = 0.9;
  c.keys[1].inHandleY = 0.2;
  EXPECT_EQ(c.SetKeyValue(20, 5), 1u);
  EXPECT_EQ(c.keys[1].value, 5.0);
  EXPECT_EQ(c.keys[1].interpolation, Interpolation::Hold);
  EXPECT_EQ(c.keys[1].outHandleX, 0.9);
  EXPECT_EQ(c.keys[1].inHandleY, 0.2);

  EXPECT_EQ(c.SetKey(20, 6, Interpolation::Bezier), 1u);
  EXPECT_EQ(c.keys[1].outHandleX, 0.33);
  EXPECT_EQ(c.keys[1].inHandleY, 0.0);
  EXPECT_EQ(c.keys.size(), 3u);

  EXPECT_EQ(c.SetKeyValue(5, 7), 0u);
  EXPECT_EQ(c.keys[0].interpolation, Interpolation::Linear);
  EXPECT_EQ(c.keys[0].outHandleX, 0.33);

  Keyframe k;
  k.time = 30;
  k.value = 9;
  k.interpolation = Interpolation::Hold;
  k.outHandleY = 0.7;
  EXPECT_EQ(c.SetKey(k), 3u);
  EXPECT_EQ(c.keys[3].outHandleY, 0.7);
  EXPECT_EQ(c.keys.size(), 4u);

  ASSERT_NE(c.KeyAt(20), nullptr);
  EXPECT_EQ(c.KeyAt(20)->value, 6.0);
  EXPECT_EQ(c.KeyAt(21), nullptr);
  EXPECT_EQ(c.KeyAt(1000), nullptr);
}

TEST(CurveTest, RemovingKeysAndAnimationState) {
  Curve c;
  c.constant = 1;
  c.SetKey(7, 3, Interpolation::Linear);
  Curve atCopy = c;
  EXPECT_TRUE(c.RemoveKeyHolding(7));
  EXPECT_TRUE(c.keys.empty());
  EXPECT_EQ(c.constant, 3.0);
  EXPECT_TRUE(atCopy.RemoveKeyAt(7));
  EXPECT_EQ(atCopy.constant, 1.0);
  EXPECT_FALSE(atCopy.RemoveKeyAt(7));
  EXPECT_FALSE(atCopy.RemoveKeyHolding(7));

  // Removing one of several keys keeps the constant and the order.
  Curve many = TwoKeys(Interpolation::Linear);
  many.SetKey(50, 1, Interpolation::Hold);
  many.constant = 2;
  EXPECT_TRUE(many.RemoveKeyHolding(50));
  EXPECT_EQ(many.constant, 2.0);
  EXPECT_FALSE(many.RemoveKeyIndex(2));
  EXPECT_TRUE(many.RemoveKeyIndex(0));
  EXPECT_EQ(Times(many), (std::vector<long long>{100}));

  Curve anim;
  anim.constant = 8;
  anim.EnableAnimation(40);
  ASSERT_EQ(anim.keys.size(), 1u);
  EXPECT_EQ(anim.keys[0].time, 40);
  EXPECT_EQ(anim.keys[0].value, 8.0);
  EXPECT_EQ(anim.keys[0].interpolation, Interpolation::Linear);
  anim.EnableAnimation(90);
  EXPECT_EQ(anim.keys.size(), 1u);
  anim.SetKey(140, 18, Interpolation::Linear);
  anim.DisableAnimation(90);
  EXPECT_TRUE(anim.keys.empty());
  EXPECT_EQ(anim.constant, 13.0);
  anim.DisableAnimation(0);
  EXPECT_EQ(anim.constant, 13.0);
}

TEST(CurveTest, ScaleValuesAndShiftKeys) {
  Curve c = TwoKeys(Interpolation::Bezier, 2, 4);
  c.constant = 3;
  c.keys[0].outHandleY = 0.5;
  c.ScaleValues(-2);
  EXPECT_EQ(c.constant, -6.0);
  EXPECT_EQ(c.keys[0].value, -4.0);
  EXPECT_EQ(c.keys[1].value, -8.0);
  EXPECT_EQ(c.keys[0].outHandleY, 0.5);

  c.ShiftKeys(-150);
  EXPECT_EQ(Times(c), (std::vector<long long>{-150, -50}));

  // Keys pushed past a limit stop there; of keys that meet, the first stays.
  Curve edge;
  edge.SetKey(LLONG_MAX - 10, 1, Interpolation::Linear);
  edge.SetKey(LLONG_MAX - 5, 2, Interpolation::Linear);
  edge.SetKey(LLONG_MAX, 3, Interpolation::Linear);
  edge.ShiftKeys(8);
  EXPECT_EQ(Times(edge), (std::vector<long long>{LLONG_MAX - 2, LLONG_MAX}));
  EXPECT_EQ(edge.keys[1].value, 2.0);
  edge.ShiftKeys(LLONG_MIN);
  EXPECT_EQ(Times(edge), (std::vector<long long>{-3, -1}));
}

TEST(CurveTest, ScaleKeysRoundsAndSaturates) {
  Curve c;
  c.SetKey(-3, 1, Interpolation::Linear);
  c.SetKey(3, 2, Interpolation::Linear);
  c.SetKey(10, 3, Interpolation::Linear);
  c.ScaleKeys(Rational{1, 2});
  EXPECT_EQ(Times(c), (std::vector<long long>{-2, 2, 5}));
  const Curve before = c;
  c.ScaleKeys(Rational{0, 1});
  c.ScaleKeys(Rational{5, 0});
  EXPECT_EQ(c, before);

  // Keys that round onto one time keep only the first.
  c.ScaleKeys(Rational{1, 100});
  EXPECT_EQ(Times(c), (std::vector<long long>{0}));
  EXPECT_EQ(c.keys[0].value, 1.0);

  Curve big;
  big.SetKey(1LL << 62, 1, Interpolation::Linear);
  big.SetKey((1LL << 62) + 1, 2, Interpolation::Linear);
  big.ScaleKeys(Rational{4, 1});
  EXPECT_EQ(Times(big), (std::vector<long long>{LLONG_MAX}));
}

TEST(CurveTest, ScaleKeysReversesSegments) {
  Curve c;
  c.SetKey(0, 1, Interpolation::Hold);  // a
  c.SetKey(10, 2, Interpolation::Linear);  // b
  c.ScaleKeys(Rational{-1, 1});
  ASSERT_EQ(c.keys.size(), 3u);
  EXPECT_EQ(Times(c), (std::vector<long long>{-10, -9, 0}));
  EXPECT_EQ(c.keys[0].value, 2.0);
  EXPECT_EQ(c.keys[0].interpolation, Interpolation::Hold);
  EXPECT_EQ(c.keys[1].value, 1.0);
  EXPECT_EQ(c.keys[1].interpolation, Interpolation::Hold);
  EXPECT_EQ(c.keys[2].value, 1.0);
  EXPECT_EQ(c.keys[2].interpolation, Interpolation::Linear);

  // A reversed Bezier segment mirrors the original: handles swap ends and the
  // segment's interpolation moves to its new start key.
  Curve b;
  Keyframe k0;
  k0.time = 0;
  k0.value = 0;
  k0.interpolation = Interpolation::Bezier;
  k0.outHandleX = 0.1;
  k0.outHandleY = 0.4;
  Keyframe k1 = k0;
  k1.time = 1000;
  k1.value = 10;
  k1.interpolation = Interpolation::Hold;
  k1.inHandleX = 0.6;
  k1.inHandleY = -0.2;
  b.SetKey(k0);
  b.SetKey(k1);
  Curve reversed = b;
  reversed.ScaleKeys(Rational{1, -1});
  ASSERT_EQ(reversed.keys.size(), 2u);
  EXPECT_EQ(reversed.keys[0].interpolation, Interpolation::Bezier);
  EXPECT_EQ(reversed.keys[0].outHandleX, 0.6);
  EXPECT_EQ(reversed.keys[1].inHandleX, 0.1);
  EXPECT_EQ(reversed.keys[1].interpolation, Interpolation::Linear);
  for (long long t = 0; t <= 1000; t += 50) {
    EXPECT_NEAR(reversed.Evaluate(-t), b.Evaluate(t), 1e-5) << t;
  }

  // Reversing twice gives back the timing of hold segments too.
  Curve holds;
  holds.SetKey(0, 1, Interpolation::Hold);
  holds.SetKey(100, 2, Interpolation::Hold);
  holds.SetKey(200, 3, Interpolation::Linear);
  Curve twice = holds;
  twice.ScaleKeys(Rational{-1, 1});
  twice.ScaleKeys(Rational{-1, 1});
  for (long long t = -10; t <= 210; ++t) EXPECT_EQ(twice.Evaluate(t), holds.Evaluate(t)) << t;
}

TEST(CurveTest, CanMoveKeys) {
  Curve c;
  c.SetKey(0, 0, Interpolation::Linear);
  c.SetKey(10, 1, Interpolation::Linear);
  const long long first[] = {0};
  const long long both[] = {0, 10};
  const long long missing[] = {0, 5};
  EXPECT_FALSE(c.CanMoveKeys(first, 10, false));
  EXPECT_TRUE(c.CanMoveKeys(both, 10, false));
  EXPECT_FALSE(c.CanMoveKeys(both, 10, true));
  EXPECT_TRUE(c.CanMoveKeys(both, 5, true));
  EXPECT_TRUE(c.CanMoveKeys(first, -100, false));
  EXPECT_FALSE(c.CanMoveKeys(first, 0, true));
  EXPECT_TRUE(c.CanMoveKeys(first, 0, false));
  EXPECT_FALSE(c.CanMoveKeys(missing, 1, false));
  EXPECT_FALSE(c.CanMoveKeys({}, 1, false));
  EXPECT_FALSE(Curve{}.CanMoveKeys(first, 1, false));
  EXPECT_TRUE(c.CanMoveKeys(both, LLONG_MAX - 10, false));
  EXPECT_FALSE(c.CanMoveKeys(both, LLONG_MAX - 9, false));
  EXPECT_TRUE(c.CanMoveKeys(first, LLONG_MIN, false));

  Curve low;
  low.SetKey(-1, 0, Interpolation::Linear);
  const long long minusOne[] = {-1};
  EXPECT_TRUE(low.CanMoveKeys(minusOne, LLONG_MIN + 1, false));
  EXPECT_FALSE(low.CanMoveKeys(minusOne, LLONG_MIN, false));
}

TEST(CurveTest, Equality) {
  Curve a;
  Curve b;
  a.constant = b.constant = 2;
  EXPECT_EQ(a, b);
  b.constant = 3;
  EXPECT_NE(a, b);

  a.SetKey(5, 1, Interpolation::Linear);
  EXPECT_NE(a, b);
  EXPECT_NE(b, a);
  b.SetKey(5, 1, Interpolation::Linear);
  EXPECT_EQ(a, b);  // constants differ but are not compared

  Curve c = a;
  c.keys[0].inHandleY = 0.1;
  EXPECT_NE(a, c);
  c = a;
  c.keys[0].interpolation = Interpolation::Hold;
  EXPECT_NE(a, c);
  c = a;
  c.SetKey(6, 1, Interpolation::Linear);
  EXPECT_NE(a, c);
}

}  // namespace
}  // namespace zo
