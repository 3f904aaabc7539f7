#include "reelmint/project/kinetic_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "reelmint/project/effect_factory.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

constexpr long long kSecond = zo::kTicksPerSecond;
using zo::KineticEase;

const EffectParam& Param(const std::vector<EffectParam>& list, const wchar_t* name) {
  return *std::find_if(list.begin(), list.end(), [name](const EffectParam& p) { return p.name == name; });
}
const zo::Curve& Curve(const std::vector<EffectParam>& list, const wchar_t* name) {
  return Param(list, name).value;
}

KineticAnimationParams Settings(double amount, double direction, KineticEase ease, double coverage) {
  KineticAnimationParams p;
  p.amount = amount;
  p.directionDegrees = direction;
  p.ease = ease;
  p.coveragePercent = coverage;
  return p;
}

TEST(KineticMoves, NamesKeysAccentsAndDefaults) {
  ASSERT_EQ(KineticMoveCatalog().size(), 8u);
  for (KineticMove move : KineticMoveCatalog()) {
    KineticMove found{-1};
    EXPECT_TRUE(KineticMoveFromKey(KineticMoveKey(move), &found));
    EXPECT_EQ(found, move);
  }
  KineticMove found{2};
  EXPECT_FALSE(KineticMoveFromKey("Punch_In", &found));
  EXPECT_FALSE(KineticMoveFromKey("", &found));
  EXPECT_EQ(found, KineticMove{2});
  EXPECT_TRUE(KineticMoveFromKey("float", &found));
  EXPECT_EQ(found, KineticMove::Float);
  EXPECT_EQ(std::wstring(KineticMoveName(KineticMove::SlideOut)), L"Slide Out");
  EXPECT_EQ(std::wstring(KineticMoveName(KineticMove{8})), L"Kinetic Move");
  EXPECT_EQ(std::string(KineticMoveKey(KineticMove{8})), "");
  EXPECT_EQ(std::wstring(KineticMoveDescription(KineticMove{-3})), L"");
  for (int i = -1; i <= 8; ++i) EXPECT_EQ(KineticMoveAccent(KineticMove{i}), i == 2 || i == 5) << i;

  const struct {
    int move;
    double amount, direction;
    KineticEase ease;
    double coverage;
  } rows[] = {{0, 14, 0, KineticEase::EaseOut, 22},      {1, 12, 0, KineticEase::Linear, 100},
              {2, 12, 0, KineticEase::Linear, 100},      {3, 14, 0, KineticEase::Linear, 100},
              {4, 100, 180, KineticEase::Overshoot, 28}, {5, 100, 0, KineticEase::EaseIn, 28},
              {6, 10, 0, KineticEase::Smooth, 30},       {7, 8, 20, KineticEase::Smooth, 100},
              {42, 12, 0, KineticEase::Smooth, 100}};
  for (const auto& row : rows) {
    const KineticAnimationParams p = DefaultKineticParams(KineticMove{row.move});
    EXPECT_EQ(p.amount, row.amount) << row.move;
    EXPECT_EQ(p.directionDegrees, row.direction) << row.move;
    EXPECT_EQ(p.ease, row.ease) << row.move;
    EXPECT_EQ(p.coveragePercent, row.coverage) << row.move;
    EXPECT_TRUE(p.soundId.empty());
  }
}

TEST(KineticMoves, PunchInKeys) {
  auto list = BuildKineticTransform(KineticMove::PunchIn, Settings(12, 0, KineticEase::Linear, 50), kSecond,
                                    1920, 1080);
  const zo::Curve& scale = Curve(list, L"Scale");
  ASSERT_EQ(scale.keys.size(), 2u);
  EXPECT_EQ(scale.keys[0].time, 0);
  EXPECT_EQ(scale.keys[0].value, 100);
  EXPECT_EQ(scale.keys[1].time, kSecond / 2);
  EXPECT_EQ(scale.keys[1].value, 112);
  EXPECT_TRUE(Curve(list, L"Position X").keys.empty());

  list = BuildKineticTransform(KineticMove::PunchIn, Settings(12, 0, KineticEase::EaseOut, 50), kSecond, 1920,
                               1080);
  const double expected[] = {100, 105.06, 108.44, 110.5, 111.56, 111.94, 112};
  const zo::Curve& eased = Curve(list, L"Scale");
  ASSERT_EQ(eased.keys.size(), 7u);
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(eased.keys[k].time, std::llround(k / 6.0 * (kSecond / 2))) << k;
    EXPECT_NEAR(eased.keys[k].value, expected[k], 0.01) << k;
    EXPECT_EQ(eased.keys[k].interpolation, zo::Interpolation::Linear);
  }
}

TEST(KineticMoves, TravelKeys) {
  auto drift = BuildKineticTransform(KineticMove::Drift, Settings(12, 30, KineticEase::Linear, 100), kSecond,
                                     1920, 1080);
  const zo::Curve& x = Curve(drift, L"Position X");
  const zo::Curve& y = Curve(drift, L"Position Y");
  ASSERT_EQ(x.keys.size(), 2u);
  ASSERT_EQ(y.keys.size(), 2u);
  EXPECT_NEAR(x.keys[0].value, -99.77, 0.01);
  EXPECT_NEAR(x.keys[1].value, 99.77, 0.01);
  EXPECT_NEAR(y.keys[0].value, 32.4, 0.01);
  EXPECT_NEAR(y.keys[1].value, -32.4, 0.01);
  EXPECT_EQ(x.keys[1].time, kSecond);
  EXPECT_TRUE(Curve(drift, L"Scale").keys.empty());
  EXPECT_EQ(Curve(drift, L"Scale").constant, 112);

  auto slideOut = BuildKineticTransform(KineticMove::SlideOut, Settings(100, 0, KineticEase::EaseIn, 50),
                                        kSecond, 1920, 1080);
  const zo::Curve& sx = Curve(slideOut, L"Position X");
  const zo::Curve& sy = Curve(slideOut, L"Position Y");
  ASSERT_EQ(sx.keys.size(), 7u);
  ASSERT_EQ(sy.keys.size(), 7u);
  EXPECT_EQ(sx.keys.front().time, kSecond / 2);
  EXPECT_EQ(sx.keys.back().time, kSecond);
  EXPECT_EQ(sx.keys.front().value, 0);
  EXPECT_DOUBLE_EQ(sx.keys.back().value, 1920);
  EXPECT_NEAR(sy.keys.back().value, 0, 1e-9);
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(sx.keys[k].time, sy.keys[k].time);

  // Slide In arrives from the offset (direction 180: from the left).
  auto slideIn = BuildKineticTransform(KineticMove::SlideIn, DefaultKineticParams(KineticMove::SlideIn),
                                       kSecond, 100, 50);
  EXPECT_NEAR(Curve(slideIn, L"Position X").keys.front().value, -100, 1e-9);
  EXPECT_NEAR(Curve(slideIn, L"Position X").keys.back().value, 0, 1e-9);
}

TEST(KineticMoves, PopAndFloatAlwaysSevenSamples) {
  auto pop =
      BuildKineticTransform(KineticMove::Pop, Settings(10, 0, KineticEase::Linear, 30), kSecond, 1920, 1080);
  const zo::Curve& scale = Curve(pop, L"Scale");
  ASSERT_EQ(scale.keys.size(), 7u);
  EXPECT_EQ(scale.keys.back().value, 110);
  EXPECT_GT(std::max_element(scale.keys.begin(), scale.keys.end(),
                             [](const zo::Keyframe& a, const zo::Keyframe& b) { return a.value < b.value; })
                ->value,
            110);
  auto floating = BuildKineticTransform(KineticMove::Float, Settings(8, 20, KineticEase::Linear, 100),
                                        kSecond, 1920, 1080);
  EXPECT_EQ(Curve(floating, L"Position X").keys.size(), 7u);
  EXPECT_EQ(Curve(floating, L"Position Y").keys.size(), 7u);
  EXPECT_EQ(Curve(floating, L"Scale").constant, 108);
}

TEST(KineticMoves, ConstantsForEmptyClipsAndOddSettings) {
  const double w = 1000, h = 500;
  struct Row {
    KineticMove move;
    double x, y, scale;
  };
  // Amount 12, direction 0: dx 120, dy 0.
  const Row rows[] = {{KineticMove::SlowZoomIn, 0, 0, 112}, {KineticMove::SlowZoomOut, 0, 0, 100},
                      {KineticMove::Drift, 60, 0, 112},     {KineticMove::Float, 60, 0, 112},
                      {KineticMove::SlideIn, 0, 0, 100},    {KineticMove::SlideOut, 120, 0, 100},
                      {KineticMove::PunchIn, 0, 0, 112},    {KineticMove::Pop, 0, 0, 112}};
  for (const Row& row : rows) {
    SCOPED_TRACE(KineticMoveKey(row.move));
    auto list = BuildKineticTransform(row.move, Settings(12, 0, KineticEase::Smooth, 50), 0, w, h);
    for (const EffectParam& p : list) EXPECT_TRUE(p.value.keys.empty()) << p.name;
    EXPECT_EQ(Curve(list, L"Position X").constant, row.x);
    EXPECT_NEAR(Curve(list, L"Position Y").constant, row.y, 1e-12);
    EXPECT_EQ(Curve(list, L"Scale").constant, row.scale);
  }
  // A negative amount is no move; an unknown move is the plain table.
  auto still =
      BuildKineticTransform(KineticMove::Drift, Settings(-40, 0, KineticEase::Linear, 100), kSecond, w, h);
  EXPECT_EQ(Curve(still, L"Scale").constant, 100);
  EXPECT_EQ(Curve(still, L"Position X").keys.back().value, 0);
  EXPECT_EQ(BuildKineticTransform(KineticMove{9}, Settings(12, 0, KineticEase::Linear, 100), kSecond, w, h),
            MakeEffect(EffectType{0}, 0).params);
  // Coverage below 1 acts as 1 percent, above 100 as 100 percent.
  auto narrow =
      BuildKineticTransform(KineticMove::PunchIn, Settings(12, 0, KineticEase::Linear, 0), kSecond, w, h);
  EXPECT_EQ(Curve(narrow, L"Scale").keys.back().time, kSecond / 100);
  auto wide =
      BuildKineticTransform(KineticMove::PunchIn, Settings(12, 0, KineticEase::Linear, 250), kSecond, w, h);
  EXPECT_EQ(Curve(wide, L"Scale").keys.back().time, kSecond);
}

}  // namespace
}  // namespace rmt::project
