#include "zo/ui/scroll_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

using Orientation = ScrollBar::Orientation;

// A vertical bar 12 x 300 at the origin with a range and a notification log.
struct Bar {
  explicit Bar(float content, float viewport, Orientation o = Orientation::Vertical)
      : bar(std::make_shared<ScrollBar>(o)) {
    bar->bounds = o == Orientation::Vertical ? Rect{0, 0, 12, 300} : Rect{0, 0, 300, 12};
    bar->SetRange(content, viewport);
    bar->onScroll = [this](float v) { notified.push_back(v); };
  }
  PointerEvent At(float along) const {
    PointerEvent e;
    e.button = kPointerButtonLeft;
    e.position = bar->GetOrientation() == Orientation::Vertical ? Point{6, along} : Point{along, 6};
    return e;
  }
  std::shared_ptr<ScrollBar> bar;
  std::vector<float> notified;
};

class ThemeStepperGuard {
 public:
  explicit ThemeStepperGuard(float stepper) : saved_(BaseTheme()) {
    Theme t = saved_;
    t.scrollBarStepperSize = stepper;
    SetBaseTheme(t);
  }
  ~ThemeStepperGuard() { SetBaseTheme(saved_); }

 private:
  Theme saved_;
};

TEST(ScrollBarTest, RangeAndOffsetClampWithoutSpuriousNotifications) {
  Bar b(1000, 100);
  b.bar->SetOffset(800, false);
  b.bar->SetRange(500, 100);
  EXPECT_EQ(b.bar->Offset(), 400);
  EXPECT_TRUE(b.notified.empty());

  b.bar->SetOffset(0, false);
  b.bar->SetOffset(-5, true);
  EXPECT_TRUE(b.notified.empty());

  Bar zeroViewport(1000, 0);
  zeroViewport.bar->ScrollPage(1, true);
  EXPECT_EQ(zeroViewport.bar->Offset(), 1);
  EXPECT_EQ(zeroViewport.notified, std::vector<float>{1});
}

TEST(ScrollBarTest, NothingToScrollIgnoresInputButPaintsTheTrack) {
  Bar b(100, 100);
  EXPECT_FALSE(b.bar->Scrollable());
  EXPECT_EQ(b.bar->ThumbRect().height, 0);
  EXPECT_FALSE(b.bar->OnPointerDown(b.At(50)));
  PointerEvent wheel;
  wheel.wheelY = -1;
  EXPECT_FALSE(b.bar->OnPointerWheel(wheel));
  EXPECT_FALSE(b.bar->OnKeyDown(KeyEvent{0x22}));
  testing::RecordingRenderer r;
  b.bar->OnPaint(r);
  EXPECT_EQ(r.Matching("FillRect").size(), 1u);  // the track only
}

TEST(ScrollBarTest, ThumbHasAMinimumLengthAndFollowsTheOffset) {
  Bar b(3000, 100);
  EXPECT_FLOAT_EQ(b.bar->ThumbRect().height, GetTheme().controlHeight);
  b.bar->SetOffset(2900, false);
  const Rect thumb = b.bar->ThumbRect();
  EXPECT_FLOAT_EQ(thumb.y + thumb.height, 300);
  EXPECT_FLOAT_EQ(thumb.x, GetTheme().spacingXXS);
  EXPECT_FLOAT_EQ(thumb.width, 12 - GetTheme().spacingXS);
}

TEST(ScrollBarTest, TrackPressPagesTowardThePointerAndThumbDragCancelRestores) {
  Bar b(1000, 100);
  EXPECT_TRUE(b.bar->OnPointerDown(b.At(250)));  // below the thumb
  EXPECT_EQ(b.bar->Offset(), 100);
  EXPECT_FALSE(b.bar->pressed);

  const Rect thumb = b.bar->ThumbRect();
  EXPECT_TRUE(b.bar->OnPointerDown(b.At(thumb.y + 5)));
  EXPECT_TRUE(b.bar->Dragging());
  EXPECT_TRUE(b.bar->OnPointerMove(b.At(thumb.y + 5 + 60)));
  EXPECT_GT(b.bar->Offset(), 100);
  b.notified.clear();
  EXPECT_TRUE(b.bar->OnKeyDown(KeyEvent{0x1B}));
  EXPECT_EQ(b.bar->Offset(), 100);
  EXPECT_EQ(b.notified, std::vector<float>{100});
  EXPECT_FALSE(b.bar->OnKeyDown(KeyEvent{0x1B}));  // no drag now
}

TEST(ScrollBarTest, HeldStepperRepeatsAfterFourTenthsThenEveryFiftyMilliseconds) {
  ThemeStepperGuard steppers(16);
  Bar b(10000, 100);
  b.bar->lineStep = 10;
  const Rect end = b.bar->StepperRect(1);
  ASSERT_GT(end.height, 0);
  EXPECT_TRUE(b.bar->OnPointerDown(b.At(end.y + 2)));
  EXPECT_TRUE(b.bar->InMotion());
  for (int i = 0; i < 31; ++i) b.bar->AdvanceMotion(0.02);  // 0.62 s
  EXPECT_EQ(b.notified.size(), 6u);
  EXPECT_FLOAT_EQ(b.bar->Offset(), 60);
  EXPECT_TRUE(b.bar->OnPointerUp(b.At(end.y + 2)));
  EXPECT_FALSE(b.bar->InMotion());
}

TEST(ScrollBarTest, WheelAndKeys) {
  Bar h(1000, 100, Orientation::Horizontal);
  PointerEvent notch;
  notch.wheelY = -1;
  EXPECT_TRUE(h.bar->OnPointerWheel(notch));
  EXPECT_EQ(h.bar->Offset(), 24 * 3);

  Bar v(1000, 100);
  EXPECT_FALSE(v.bar->OnKeyDown(KeyEvent{0x22, 0, kKeyModShift}));
  EXPECT_TRUE(v.bar->OnKeyDown(KeyEvent{0x22}));
  EXPECT_EQ(v.bar->Offset(), 100);
  EXPECT_TRUE(v.bar->OnKeyDown(KeyEvent{0x23}));
  EXPECT_EQ(v.bar->Offset(), 900);
  EXPECT_TRUE(v.bar->OnKeyDown(KeyEvent{0x28}));  // handled even at the end
  EXPECT_FALSE(v.bar->OnKeyDown(KeyEvent{0x27}));  // other axis

  v.bar->SetEnabled(false);
  EXPECT_FALSE(v.bar->OnPointerDown(v.At(10)));
  EXPECT_FALSE(v.bar->OnKeyDown(KeyEvent{0x24}));
  PointerEvent up;
  up.wheelY = 1;
  EXPECT_TRUE(v.bar->OnPointerWheel(up));
  EXPECT_EQ(v.bar->Offset(), 900 - 72);
}

}  // namespace
}  // namespace zo::ui
