#include <gtest/gtest.h>

#include <memory>

#include "zo/core/active_theme.h"
#include "zo/ui/element.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/motion_value.h"
#include "zo/ui/presentation_motion.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

class MotionSwitch {
 public:
  explicit MotionSwitch(bool on) : previous_(SystemMotionEnabled()) {
    SetSystemAccessibilityState(SystemHighContrast(), on);
  }
  ~MotionSwitch() { SetSystemAccessibilityState(SystemHighContrast(), previous_); }

 private:
  bool previous_;
};

class EnabledCounter : public Element {
 public:
  void OnEnabledChanged() override { ++changes; }
  int changes = 0;
};

TEST(MotionValueTest, AnimatesOverItsDurationAndCapsLongSteps) {
  MotionSwitch motion(true);
  MotionValue v(0);
  v.SetDuration(200);
  v.SetTarget(1);
  ASSERT_TRUE(v.IsRunning());
  EXPECT_TRUE(v.Advance(0.05));
  const float quarter = v.Value();
  EXPECT_GT(quarter, 0);
  EXPECT_LT(quarter, 0.5f);
  EXPECT_TRUE(v.Advance(5.0));  // capped at 0.1 s: 0.15 of 0.2 s so far
  EXPECT_LT(v.Value(), 1);
  EXPECT_FALSE(v.Advance(0.05));
  EXPECT_EQ(v.Value(), 1);
  EXPECT_FALSE(v.IsRunning());

  v.SetTarget(1.0005f);  // within 0.001: jumps
  EXPECT_FALSE(v.IsRunning());
  EXPECT_EQ(v.Value(), 1.0005f);
  v.SetDuration(-5);
  EXPECT_EQ(v.DurationMs(), 0);
  v.SetTarget(0);  // no duration: jumps
  EXPECT_EQ(v.Value(), 0);
}

TEST(MotionValueTest, JumpsWhenSystemMotionIsOff) {
  MotionSwitch motion(false);
  MotionValue v(0);
  v.SetDuration(200);
  v.SetTarget(1);
  EXPECT_FALSE(v.IsRunning());
  EXPECT_EQ(v.Value(), 1);
}

TEST(ElementStateTest, HidingWithPresentationMotionFadesOutInPlace) {
  MotionSwitch motion(true);
  const Theme& theme = GetTheme();
  auto e = std::make_shared<Element>();
  e->SetPresentationMotion(true);
  e->bounds = Rect{10, 10, 50, 50};
  e->SetVisible(false);
  EXPECT_TRUE(e->IsDismissing());
  EXPECT_EQ(e->presentationMotion->opacity.DurationMs(), theme.dismissDurationMs);
  EXPECT_TRUE(e->presentationMotion->InMotion());
  EXPECT_EQ(e->dirty, kDirtyAll);

  e->Arrange(Rect{0, 0, 100, 100});  // fading: keeps its bounds
  EXPECT_EQ(e->bounds.width, 50);

  AdvanceThreadMotion(0.05);
  EXPECT_TRUE(e->IsDismissing());
  const float midway = e->PresentationOpacity();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 1);

  // Showing again during the fade continues from the current opacity.
  e->SetVisible(true);
  EXPECT_FALSE(e->IsDismissing());
  EXPECT_EQ(e->PresentationOpacity(), midway);
  EXPECT_EQ(e->presentationMotion->rise.Value(), 0);  // not lowered again
  EXPECT_EQ(e->presentationMotion->opacity.DurationMs(), theme.presentDurationMs);

  e->SetVisible(false);
  for (int i = 0; i < 10 && e->IsDismissing(); ++i) AdvanceThreadMotion(0.05);
  EXPECT_FALSE(e->IsDismissing());
  EXPECT_EQ(e->PresentationOpacity(), 0);
  EXPECT_FALSE(e->presentationMotion->InMotion());
  e->Arrange(Rect{0, 0, 100, 100});
  EXPECT_EQ(e->bounds.width, 0);
}

TEST(ElementStateTest, FreshShowStartsTransparentAndLowered) {
  MotionSwitch motion(true);
  const Theme& theme = GetTheme();
  auto parent = std::make_shared<Element>();
  auto child = std::make_shared<Element>();
  parent->AddChild(child);
  parent->visible = false;
  parent->SetPresentationMotion(true);
  parent->SetVisible(true);
  EXPECT_EQ(parent->PresentationOpacity(), 0);
  EXPECT_EQ(child->PresentationOpacity(), 1);               // its own motion only
  EXPECT_EQ(child->PresentationRise(), theme.presentRise);  // the parent's, in layout units
  AdvanceThreadMotion(0.1);
  const float rise = parent->presentationMotion->rise.Value();
  EXPECT_GT(rise, 0);
  EXPECT_LT(rise, 1);
  EXPECT_FLOAT_EQ(child->PresentationRise(), rise * theme.presentRise);
  for (int i = 0; i < 10; ++i) AdvanceThreadMotion(0.1);
  EXPECT_EQ(parent->PresentationOpacity(), 1);
  EXPECT_EQ(child->PresentationRise(), 0);
  EXPECT_FALSE(parent->presentationMotion->InMotion());
}

TEST(ElementStateTest, WithoutSystemMotionHidingIsImmediate) {
  MotionSwitch motion(false);
  auto e = std::make_shared<Element>();
  e->SetPresentationMotion(true);
  e->SetVisible(false);
  EXPECT_FALSE(e->IsDismissing());
  EXPECT_EQ(e->PresentationOpacity(), 0);
  EXPECT_FALSE(e->presentationMotion->InMotion());
}

TEST(ElementStateTest, SwitchingMotionOffMidAnimationUnregistersIt) {
  MotionSwitch motion(true);
  const int before = RunningMotionCount();
  auto e = std::make_shared<Element>();
  e->SetPresentationMotion(true);
  e->SetVisible(false);
  EXPECT_EQ(RunningMotionCount(), before + 1);
  e->dirty = kDirtyNone;
  e->SetPresentationMotion(false);
  EXPECT_EQ(RunningMotionCount(), before);
  EXPECT_EQ(e->dirty, kDirtyPaint);
  EXPECT_FALSE(e->IsDismissing());
  EXPECT_EQ(e->PresentationOpacity(), 1);
  EXPECT_EQ(e->PresentationRise(), 0);
  AdvanceThreadMotion(0.1);
}

TEST(ElementStateTest, EnablingStoresTheReasonAndNotifiesOnlyOnChange) {
  auto e = std::make_shared<EnabledCounter>();
  e->dirty = kDirtyNone;
  e->SetEnabled(true, L"ignored");
  EXPECT_EQ(e->changes, 0);
  EXPECT_TRUE(e->disabledReason.empty());
  EXPECT_EQ(e->dirty, kDirtyNone);

  e->SetEnabled(false, L"No clip selected");
  EXPECT_EQ(e->changes, 1);
  EXPECT_FALSE(e->enabled);
  EXPECT_EQ(e->disabledReason, L"No clip selected");
  EXPECT_EQ(e->dirty, kDirtyPaint);

  e->SetEnabled(false, L"Still nothing selected");  // reason replaced, no notification
  EXPECT_EQ(e->changes, 1);
  EXPECT_EQ(e->disabledReason, L"Still nothing selected");

  e->SetEnabled(true, L"anything");
  EXPECT_EQ(e->changes, 2);
  EXPECT_TRUE(e->disabledReason.empty());
}

TEST(ElementStateTest, VisibilityTooltipAndTreeVisibility) {
  auto parent = std::make_shared<Element>();
  auto child = std::make_shared<Element>();
  parent->AddChild(child);
  parent->dirty = child->dirty = kDirtyNone;
  parent->SetVisible(true);
  EXPECT_EQ(parent->dirty, kDirtyNone);
  parent->SetVisible(false);
  EXPECT_EQ(parent->dirty, kDirtyAll);
  EXPECT_TRUE(child->visible);
  EXPECT_FALSE(child->IsVisibleInTree());
  parent->SetVisible(true);
  EXPECT_TRUE(child->IsVisibleInTree());

  child->dirty = kDirtyNone;
  child->SetTooltip(L"Split clip");
  EXPECT_EQ(child->tooltip, L"Split clip");
  EXPECT_EQ(child->dirty, kDirtyNone);  // tooltips are read when shown
}

}  // namespace
}  // namespace zo::ui
