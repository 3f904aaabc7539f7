#include "zo/core/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zo {
namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h, float tolerance = 1e-5f) {
  EXPECT_NEAR(r.x, x, tolerance);
  EXPECT_NEAR(r.y, y, tolerance);
  EXPECT_NEAR(r.width, w, tolerance);
  EXPECT_NEAR(r.height, h, tolerance);
}

TEST(GeometryTest, Intersect) {
  const Rect a{0, 0, 10, 10};
  ExpectRect(a.Intersect({10, 0, 5, 5}), 0, 0, 0, 0);  // touching edges
  ExpectRect(a.Intersect({5, 5, 10, 10}), 5, 5, 5, 5);
  ExpectRect(a.Intersect({20, 20, 1, 1}), 0, 0, 0, 0);
  ExpectRect(a.Intersect({2, -5, 3, 30}), 2, 0, 3, 10);
}

TEST(GeometryTest, ProductAppliesThisFirst) {
  const Matrix3x2 scale{2, 0, 0, 3, 0, 0};
  const Matrix3x2 move{1, 0, 0, 1, 10, 20};
  const Matrix3x2 both = scale * move;  // scale, then move
  ExpectRect(both.TransformBounds({1, 1, 0, 0}), 12, 23, 0, 0);
  const Matrix3x2 other = move * scale;  // move, then scale
  ExpectRect(other.TransformBounds({1, 1, 0, 0}), 22, 63, 0, 0);
}

TEST(GeometryTest, Invert) {
  const Matrix3x2 m{1.5f, 0.5f, -0.25f, 2, 7, -3};
  Matrix3x2 inverse;
  ASSERT_TRUE(m.Invert(inverse));
  const Matrix3x2 identity = m * inverse;
  EXPECT_NEAR(identity.m11, 1, 1e-6f);
  EXPECT_NEAR(identity.m12, 0, 1e-6f);
  EXPECT_NEAR(identity.m21, 0, 1e-6f);
  EXPECT_NEAR(identity.m22, 1, 1e-6f);
  EXPECT_NEAR(identity.dx, 0, 1e-5f);
  EXPECT_NEAR(identity.dy, 0, 1e-5f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Matrix3x2& singular : {Matrix3x2{0, 0, 0, 0, 4, 5}, Matrix3x2{1, 2, 2, 4, 0, 0},
                                    Matrix3x2{1e-7f, 0, 0, 1e-6f, 0, 0}, Matrix3x2{nan, 0, 0, 1, 0, 0}}) {
    Matrix3x2 out{9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(singular.Invert(out));
    EXPECT_EQ(out.m11, 9);
    EXPECT_EQ(out.dy, 9);
  }
}

TEST(GeometryTest, TransformBoundsOfRotatedSquare) {
  const float c = std::cos(std::acos(-1.0f) / 4), s = std::sin(std::acos(-1.0f) / 4);
  const Matrix3x2 rotate{c, s, -s, c, 0, 0};
  const Rect bounds = rotate.TransformBounds({0, 0, 1, 1});
  const float side = std::sqrt(2.0f);
  ExpectRect(bounds, -side / 2, 0, side, side);
  // Centred on the rotated square's centre, the image of (0.5, 0.5).
  EXPECT_NEAR(bounds.x + bounds.width / 2, 0.5f * c - 0.5f * s, 1e-6f);
  EXPECT_NEAR(bounds.y + bounds.height / 2, 0.5f * s + 0.5f * c, 1e-6f);
}

}  // namespace
}  // namespace zo
