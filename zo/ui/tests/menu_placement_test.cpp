// Popup placement: flips, clamps and the size limit.

#include "zo/ui/menu_placement.h"

#include <gtest/gtest.h>

namespace zo::ui {
namespace {

const Rect kWork{0, 0, 1000, 800};

TEST(PopupSurface, BelowOpensUnderTheAnchorAndFlipsUpOnlyWithMoreRoomAbove) {
  PopupPlacement p = PopupSurface::PlacePopup(Rect{100, 100, 50, 20}, Size{200, 300}, kWork,
                                              PopupAnchorMode::Below, Thickness{});
  EXPECT_EQ(p.rect.x, 100);
  EXPECT_EQ(p.rect.y, 120);
  EXPECT_FALSE(p.flippedY || p.clampedY);

  // 100 above the bottom, 300 high: more room above, so above the anchor.
  p = PopupSurface::PlacePopup(Rect{100, 680, 50, 20}, Size{200, 300}, kWork, PopupAnchorMode::Below,
                               Thickness{});
  EXPECT_TRUE(p.flippedY);
  EXPECT_EQ(p.rect.y, 380);

  // No room on either side: stays below and is pushed up over the anchor.
  p = PopupSurface::PlacePopup(Rect{100, 300, 50, 20}, Size{200, 700}, kWork, PopupAnchorMode::Below,
                               Thickness{});
  EXPECT_FALSE(p.flippedY);
  EXPECT_TRUE(p.clampedY);
  EXPECT_EQ(p.rect.y, 100);

  // Right edges aligned when it does not fit on the right.
  p = PopupSurface::PlacePopup(Rect{900, 100, 80, 20}, Size{300, 100}, kWork, PopupAnchorMode::Below,
                               Thickness{});
  EXPECT_TRUE(p.flippedX);
  EXPECT_EQ(p.rect.x, 680);
}

TEST(PopupSurface, BesideFlipsLeftOnlyWithMoreRoomElseClamps) {
  PopupPlacement p = PopupSurface::PlacePopup(Rect{700, 200, 250, 28}, Size{200, 100}, kWork,
                                              PopupAnchorMode::Beside, Thickness{});
  EXPECT_TRUE(p.flippedX);
  EXPECT_EQ(p.rect.x, 500);
  EXPECT_EQ(p.rect.y, 200);
  // Little room on both sides, more on the right: stays and is pushed left.
  p = PopupSurface::PlacePopup(Rect{150, 200, 700, 28}, Size{200, 100}, kWork, PopupAnchorMode::Beside,
                               Thickness{});
  EXPECT_FALSE(p.flippedX);
  EXPECT_TRUE(p.clampedX);
  EXPECT_EQ(p.rect.x, 800);
  // Beside never flips vertically; it moves up at the bottom.
  p = PopupSurface::PlacePopup(Rect{100, 750, 100, 28}, Size{200, 100}, kWork, PopupAnchorMode::Beside,
                               Thickness{});
  EXPECT_FALSE(p.flippedY);
  EXPECT_EQ(p.rect.y, 700);
}

TEST(PopupSurface, EmptyWorkAreaAndSizeLimits) {
  const PopupPlacement p = PopupSurface::PlacePopup(Rect{10, 10, 10, 10}, Size{5000, 5000}, Rect{0, 0, 0, 500},
                                                    PopupAnchorMode::Below, Thickness{});
  EXPECT_EQ(p.rect.x, 10);
  EXPECT_EQ(p.rect.y, 20);
  EXPECT_FALSE(p.clampedX || p.clampedY || p.flippedX || p.flippedY);
  // Larger than the work area: ends at its left and top edges.
  const PopupPlacement big = PopupSurface::PlacePopup(Rect{500, 500, 10, 10}, Size{2000, 2000}, kWork,
                                                      PopupAnchorMode::Below, Thickness{});
  EXPECT_EQ(big.rect.x, 0);
  EXPECT_EQ(big.rect.y, 0);

  EXPECT_EQ(PopupSurface::ConstrainSizeToWorkArea(Size{300, 900}, Size{1000, 800}, 0), (Size{300, 800}));
  EXPECT_EQ(PopupSurface::ConstrainSizeToWorkArea(Size{300, 900}, Size{1000, 800}, 2), (Size{300, 400}));
  EXPECT_EQ(PopupSurface::ConstrainSizeToWorkArea(Size{300, 900}, Size{-5, 800}, 1), (Size{0, 800}));
}

}  // namespace
}  // namespace zo::ui
