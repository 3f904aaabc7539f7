#include "reelmint/project/aperture_moves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

constexpr long long kSecond = zo::kTicksPerSecond;
using zo::KineticEase;

TEST(ApertureMoves, NamesKeysAndDefaults) {
  ASSERT_EQ(ApertureMoveCatalog().size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    const ApertureMove move = ApertureMoveCatalog()[i];
    EXPECT_EQ(static_cast<size_t>(move), i);
    ApertureMove found{-1};
    EXPECT_TRUE(ApertureMoveFromKey(ApertureMoveKey(move), &found));
    EXPECT_EQ(found, move);
    EXPECT_NE(std::wstring(ApertureMoveDescription(move)), L"");
  }
  ApertureMove found{3};
  EXPECT_FALSE(ApertureMoveFromKey("", &found));
  EXPECT_FALSE(ApertureMoveFromKey("Slit_Close_Tall", &found));
  EXPECT_EQ(found, ApertureMove{3});
  EXPECT_TRUE(ApertureMoveFromKey("slit_close_tall", nullptr));
  EXPECT_TRUE(ApertureMoveFromKey("slit_close_tall", &found));
  EXPECT_EQ(found, ApertureMove::SlitCloseTall);

  EXPECT_EQ(std::wstring(ApertureMoveName(ApertureMove::CinemaBarsIn)), L"Cinema Bars In");
  EXPECT_EQ(std::wstring(ApertureMoveName(ApertureMove{8})), L"Aperture Move");
  EXPECT_EQ(std::string(ApertureMoveKey(ApertureMove{-1})), "");
  EXPECT_EQ(std::wstring(ApertureMoveDescription(ApertureMove{8})), L"");

  const struct {
    int move, shape;
    double start, end;
    int edge;
    long long duration;
    double aspect;
    KineticEase ease;
  } rows[] = {
      {0, 0, 0, 100, 0, 190'512'000'000, 2.39, KineticEase::EaseOut},
      {1, 0, 100, 0, 1, 190'512'000'000, 2.39, KineticEase::EaseIn},
      {2, 1, 0, 100, 0, 190'512'000'000, 1.375, KineticEase::EaseOut},
      {3, 1, 100, 0, 1, 190'512'000'000, 1.375, KineticEase::EaseIn},
      {4, 2, 0, 100, 0, 127'008'000'000, 2.39, KineticEase::EaseOut},
      {5, 3, 0, 100, 0, 127'008'000'000, 2.39, KineticEase::EaseOut},
      {6, 2, 100, 0, 1, 101'606'400'000, 2.39, KineticEase::EaseIn},
      {7, 3, 100, 0, 1, 101'606'400'000, 2.39, KineticEase::EaseIn},
      {9, 0, 0, 100, 0, 0, 2.39, KineticEase::EaseOut},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.move);
    const ApertureMove move{row.move};
    EXPECT_EQ(ApertureMoveShape(move), row.shape);
    EXPECT_EQ(ApertureMoveStartAmount(move), row.start);
    EXPECT_EQ(ApertureMoveEndAmount(move), row.end);
    EXPECT_EQ(ApertureMoveEdgeOf(move), row.edge);
    const ApertureMoveParams params = DefaultApertureMoveParams(move);
    EXPECT_EQ(params.duration, row.duration);
    EXPECT_EQ(params.aspect, row.aspect);
    EXPECT_EQ(params.ease, row.ease);
    EXPECT_EQ(params.softness, 0);
    EXPECT_EQ(params.center, 50);
    EXPECT_FALSE(params.cutBars);
  }
}

double Value(const Effect& effect, const wchar_t* name) { return effect.Find(name)->value.constant; }

TEST(ApertureMoves, StampedAmountKeys) {
  const long long bars = 190'512'000'000;
  struct Row {
    const char* name;
    ApertureMove move;
    long long clip;
    std::function<void(ApertureMoveParams&)> tweak;
    size_t keys;
    long long firstTime, lastTime;
    double firstValue, lastValue;
  };
  const Row rows[] = {
      {"bars in at the head", ApertureMove::CinemaBarsIn, 2 * kSecond, nullptr, 7, 0, bars, 0, 100},
      {"bars out at the tail", ApertureMove::CinemaBarsOut, 2 * kSecond, nullptr, 7, 2 * kSecond - bars,
       2 * kSecond, 100, 0},
      {"a tail move longer than the clip starts at 0", ApertureMove::SlitCloseWide, kSecond / 4, nullptr, 7,
       0, kSecond / 4, 100, 0},
      {"linear gives two keys", ApertureMove::SlitOpenTall, 2 * kSecond,
       [](ApertureMoveParams& p) { p.ease = KineticEase::Linear; }, 2, 0, kSecond / 2, 0, 100},
      {"an own duration wins", ApertureMove::AcademyFrameIn, 2 * kSecond,
       [](ApertureMoveParams& p) { p.duration = kSecond; }, 7, 0, kSecond, 0, 100},
      {"no length falls back to 0.75 s", ApertureMove{12}, 2 * kSecond,
       [](ApertureMoveParams& p) { p.duration = 0; }, 7, 0, bars, 0, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ApertureMoveParams params = DefaultApertureMoveParams(row.move);
    if (row.tweak) row.tweak(params);
    const Effect effect = StampApertureMove(row.move, params, row.clip, 77);
    EXPECT_EQ(effect.id, 77u);
    EXPECT_EQ(effect.type, EffectType{123});
    const zo::Curve& amount = effect.Find(L"Amount")->value;
    ASSERT_EQ(amount.keys.size(), row.keys);
    EXPECT_EQ(amount.keys.front().time, row.firstTime);
    EXPECT_EQ(amount.keys.back().time, row.lastTime);
    EXPECT_EQ(amount.keys.front().value, row.firstValue);
    EXPECT_EQ(amount.keys.back().value, row.lastValue);
    for (const zo::Keyframe& key : amount.keys) EXPECT_EQ(key.interpolation, zo::Interpolation::Linear);
  }

  // The eased samples of Cinema Bars In: at k/6 of 0.75 s, 100 x ease-out(k/6).
  const Effect in = StampApertureMove(ApertureMove::CinemaBarsIn,
                                      DefaultApertureMoveParams(ApertureMove::CinemaBarsIn), 2 * kSecond, 1);
  const zo::Curve& amount = in.Find(L"Amount")->value;
  for (int k = 0; k <= 6; ++k) {
    EXPECT_EQ(amount.keys[k].time, std::llround(k / 6.0 * bars)) << k;
    EXPECT_DOUBLE_EQ(amount.keys[k].value, 100 * zo::ApplyKineticEase(k / 6.0, KineticEase::EaseOut)) << k;
  }
  EXPECT_EQ(Value(in, L"Shape"), 0);
  EXPECT_EQ(Value(in, L"Aspect"), 2.39);
  EXPECT_EQ(Value(in, L"Softness"), 0);
  EXPECT_EQ(Value(in, L"Bars"), 0);
}

TEST(ApertureMoves, ConstantsAndClamping) {
  // A clip of no length gets no keys and the end amount.
  for (const auto& [move, end] : {std::pair{ApertureMove::CinemaBarsIn, 100.0},
                                  {ApertureMove::SlitOpenWide, 100.0},
                                  {ApertureMove::AcademyFrameOut, 0.0},
                                  {ApertureMove::SlitCloseTall, 0.0}}) {
    const Effect effect = StampApertureMove(move, DefaultApertureMoveParams(move), 0, 1);
    EXPECT_TRUE(effect.Find(L"Amount")->value.keys.empty());
    EXPECT_EQ(Value(effect, L"Amount"), end);
  }
  const Effect slit = StampApertureMove(ApertureMove::SlitOpenWide,
                                        DefaultApertureMoveParams(ApertureMove::SlitOpenWide), kSecond, 1);
  EXPECT_EQ(Value(slit, L"Shape"), 2);
  EXPECT_EQ(Value(slit, L"Center"), 50);
  EXPECT_EQ(Value(slit, L"Aspect"), 2.39);
  const Effect academy = StampApertureMove(
      ApertureMove::AcademyFrameIn, DefaultApertureMoveParams(ApertureMove::AcademyFrameIn), kSecond, 1);
  EXPECT_EQ(Value(academy, L"Shape"), 1);
  EXPECT_EQ(Value(academy, L"Aspect"), 1.375);

  ApertureMoveParams params = DefaultApertureMoveParams(ApertureMove::CinemaBarsIn);
  params.aspect = 10;
  params.softness = -5;
  params.cutBars = true;
  const Effect cut = StampApertureMove(ApertureMove::CinemaBarsIn, params, kSecond, 1);
  EXPECT_EQ(Value(cut, L"Aspect"), 4);
  EXPECT_EQ(Value(cut, L"Softness"), 0);
  EXPECT_EQ(Value(cut, L"Bars"), 1);
  params = DefaultApertureMoveParams(ApertureMove::SlitOpenTall);
  params.center = 130;
  EXPECT_EQ(Value(StampApertureMove(ApertureMove::SlitOpenTall, params, kSecond, 1), L"Center"), 100);
}

}  // namespace
}  // namespace rmt::project
