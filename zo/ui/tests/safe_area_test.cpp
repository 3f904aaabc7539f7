#include "zo/ui/safe_area.h"

#include <gtest/gtest.h>

#include "zo/ui/tests/panel_test_support.h"

namespace zo::ui {
namespace {

using testing::RectIs;

TEST(SafeAreaTest, SafeRectangleNeverGoesNegative) {
  EXPECT_TRUE(RectIs(SafeAreaRect(Size{200, 100}, Thickness{10, 20, 30, 40}), Rect{10, 20, 160, 40}));
  EXPECT_TRUE(RectIs(SafeAreaRect(Size{30, 50}, Thickness{20, 30, 20, 30}), Rect{20, 30, 0, 0}));
  EXPECT_TRUE(RectIs(SafeAreaRect(Size{30, 50}, Thickness{}), Rect{0, 0, 30, 50}));
}

TEST(SafeAreaTest, KeyboardRaisesTheBottomInsetOnlyWhereItCoversMore) {
  const Thickness insets{1, 2, 3, 20};
  struct Case {
    const char* what;
    float keyboardTop;
    float expectedBottom;
  } cases[] = {
      {"covers 150", 350, 150},
      {"top at the bottom edge", 500, 20},
      {"below the area", 600, 20},
      {"overlap smaller than the inset", 490, 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InsetsWithKeyboard(insets, 500, c.keyboardTop), (Thickness{1, 2, 3, c.expectedBottom}))
        << c.what;
  }
}

TEST(SafeAreaTest, InsetsOfARectangleNeverAddUpToMoreThanItsExtent) {
  // Safe area of the 100 x 100 root: x from 30 to 80, y from 10 to 90.
  const Size root{100, 100};
  const Thickness window{30, 10, 20, 10};
  struct Case {
    const char* what;
    Rect rect;
    Thickness expected;
  } cases[] = {
      {"inside", {40, 20, 10, 10}, {}},
      {"past both sides, wide enough", {10, 40, 80, 20}, {20, 0, 10, 0}},
      {"inside the left inset: 28 over a 5-wide rectangle", {2, 40, 5, 20}, {5, 0, 0, 0}},
      {"past the top and the bottom", {40, 5, 10, 100}, {0, 5, 0, 15}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeAreaInsetFor(c.rect, root, window), c.expected) << c.what;
  }
  // Insets wider than the root leave no safe width: a rectangle across it
  // gets insets that add up exactly to its width.
  const Thickness across = SafeAreaInsetFor(Rect{10, 0, 15, 10}, Size{30, 10}, Thickness{20, 0, 15, 0});
  EXPECT_EQ(across.left + across.right, 15);
}

}  // namespace
}  // namespace zo::ui
