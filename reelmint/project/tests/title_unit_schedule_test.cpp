#include "reelmint/project/title_unit_schedule.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace rmt::project {
namespace {

using Slots = std::vector<uint32_t>;
using Intervals = std::vector<TitleUnitInterval>;

TEST(TitleUnitScheduleTest, OrderSlots) {
  EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::Forward, 4, 0), (Slots{0, 1, 2, 3}));
  EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::Reverse, 4, 0), (Slots{3, 2, 1, 0}));
  EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::CenterOut, 4, 0), (Slots{2, 0, 1, 3}));
  EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::EdgesIn, 4, 0), (Slots{0, 2, 3, 1}));
  EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 1, 9), (Slots{0}));
  EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 4, 0), (Slots{0, 3, 1, 2}));
  EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 4, 1), (Slots{0, 3, 1, 2}));
  EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 4, 2), (Slots{2, 0, 3, 1}));
  EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 4, 7), (Slots{0, 2, 1, 3}));
  Slots many = TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 50, 1234);
  std::sort(many.begin(), many.end());
  for (uint32_t i = 0; i < 50; ++i) EXPECT_EQ(many[i], i);
  EXPECT_TRUE(TitleUnitOrderSlots(TitleUnitOrder::CenterOut, 0, 0).empty());
}

TEST(TitleUnitScheduleTest, StaggerAndMarks) {
  UnitMotion m;
  EXPECT_EQ(MakeStaggerSchedule(3, m, {0, 1000}).units, (Intervals{{0, 450}, {275, 725}, {550, 1000}}));
  m.overlap = 0;
  EXPECT_EQ(MakeStaggerSchedule(3, m, {0, 1000}).units, (Intervals{{0, 1000}, {0, 1000}, {0, 1000}}));
  m.overlap = 1;
  EXPECT_EQ(MakeStaggerSchedule(3, m, {0, 1000}).units, (Intervals{{0, 0}, {500, 500}, {1000, 1000}}));
  m.overlap = 0.55;
  m.syncOffset = 5000;
  EXPECT_EQ(MakeStaggerSchedule(2, m, {0, 1000}).units, (Intervals{{1000, 1000}, {1000, 1000}}));

  UnitMotion marks;
  EXPECT_EQ(MakeMarksSchedule(4, marks, {300, 100, 200}, {0, 1000}).units,
            (Intervals{{100, 200}, {200, 300}, {300, 1000}, {300, 1000}}));
  marks.unitDuration = 50;
  EXPECT_EQ(MakeMarksSchedule(4, marks, {300, 100, 200}, {0, 1000}).units,
            (Intervals{{100, 150}, {200, 250}, {300, 350}, {300, 350}}));
  EXPECT_TRUE(MakeMarksSchedule(4, marks, {}, {0, 1000}).units.empty());

  TitleUnitSchedule negative{{{-50, -10}, {-30, -20}}};
  EXPECT_EQ(negative.LastEnd(), 0);
  EXPECT_EQ(negative.FirstBegin(), -50);
  EXPECT_EQ(TitleUnitSchedule{}.FirstBegin(), 0);
}

TEST(TitleUnitScheduleTest, FramesOfCustomMotion) {
  UnitMotion m;
  m.opacity = 0;
  const TitleUnitSchedule schedule = MakeStaggerSchedule(2, m, {100, 1100});
  const auto before = EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, schedule, m, 0);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].opacity, 0);
  EXPECT_EQ(before[1].opacity, 0);
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, schedule, m, 1100).empty());
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"ab cd ef", TitleAnimationUnit::Word, schedule, m, 0).empty());
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, schedule, UnitMotion{}, 0).empty());

  m.preState = TitleUnitPreState::Neutral;
  const TitleUnitSchedule gapped{{{0, 100}, {200, 300}}};
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, gapped, m, 150).empty());
  const auto during = EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, gapped, m, 50);
  ASSERT_EQ(during.size(), 2u);
  EXPECT_DOUBLE_EQ(during[0].opacity, 0.5);
  EXPECT_EQ(during[1], TitleUnitFrame{});

  TitleAnimation a;
  a.enabled = true;
  a.preset = TitleAnimationPreset::WordPop;
  a.unit = TitleAnimationUnit::Word;
  a.end = 1000;
  const auto pop = EvaluateTitleUnitFrames(L"ab cd", a, 0, 5000);
  ASSERT_EQ(pop.size(), 2u);
  EXPECT_DOUBLE_EQ(pop[0].scaleX, 0.3);
  a.enabled = false;
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"ab cd", a, 0, 5000).empty());
}

TEST(TitleUnitScheduleTest, PresetFramesSettle) {
  for (int p = 1; p <= 18; ++p) {
    for (size_t i = 0; i < 3; ++i) {
      TitleUnitFrame f = TitleUnitPresetFrame(static_cast<TitleAnimationPreset>(p), i, 1.0);
      EXPECT_NEAR(f.offsetX, 0, 1e-12) << p;
      EXPECT_NEAR(f.offsetY, 0, 1e-12) << p;
      EXPECT_NEAR(f.scaleX, 1, 1e-12) << p;
      EXPECT_NEAR(f.scaleY, 1, 1e-12) << p;
      EXPECT_NEAR(f.rotation, 0, 1e-12) << p;
      EXPECT_NEAR(f.skewX, 0, 1e-12) << p;
      EXPECT_NEAR(f.skewY, 0, 1e-12) << p;
      EXPECT_NEAR(f.opacity, 1, 1e-12) << p;
      EXPECT_EQ(f.colorMix, 0) << p;
      if (p < 15) {
        EXPECT_EQ(f.color, (zo::Color{1, 1, 1, 1})) << p;
      }
    }
  }
  EXPECT_DOUBLE_EQ(EaseTitleUnitProgress(TitleUnitEase::InOutCubic, 0.25), 0.0625);
  EXPECT_STREQ(TitleUnitOrderSlug(TitleUnitOrder::CenterOut), "center_out");
  EXPECT_STREQ(TitleUnitEaseSlug(static_cast<TitleUnitEase>(9)), "linear");
  EXPECT_STREQ(TitleUnitTimingSlug(TitleUnitTiming::Marks), "marks");
  EXPECT_STREQ(TitleUnitPreStateSlug(TitleUnitPreState::Neutral), "neutral");
}

TEST(TitleUnitScheduleTest, Compose) {
  TitleUnitFrame blue;
  blue.colorMix = 1;
  blue.color = {0, 0, 1, 1};
  TitleUnitFrame red;
  red.colorMix = 1;
  red.color = {1, 0, 0, 1};
  red.scaleX = 2;
  red.offsetX = 0.5;
  ComposeUnitFrame(&blue, red);
  EXPECT_EQ(blue.color, (zo::Color{1, 0, 0, 1}));
  EXPECT_EQ(blue.colorMix, 1);
  EXPECT_EQ(blue.scaleX, 2);
  EXPECT_EQ(blue.offsetX, 0.5);
  TitleUnitFrame plain;
  red.colorMix = 0.5;
  ComposeUnitFrame(&plain, red);
  EXPECT_EQ(plain.color, (zo::Color{1, 0, 0, 1}));
  EXPECT_EQ(plain.colorMix, 0.5);
  ComposeUnitFrame(nullptr, red);
}

}  // namespace
}  // namespace rmt::project
