#pragma once
// Points, axis-aligned rectangles and 2x3 affine matrices: plain float values
// in the caller's unit, without invariants beyond their fields. Pure, any
// thread.

namespace zo {

struct Point {
  float x = 0;
  float y = 0;

  bool operator==(const Point&) const = default;
};

// The empty rectangle is (0, 0, 0, 0).
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  // The overlap, or the empty rectangle when they only touch or are apart.
  Rect Intersect(const Rect& other) const;
};

// A point (x, y) maps to (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy): row
// vectors, translation last.
struct Matrix3x2 {
  float m11 = 1;
  float m12 = 0;
  float m21 = 0;
  float m22 = 1;
  float dx = 0;
  float dy = 0;

  // This transform followed by `other`.
  Matrix3x2 operator*(const Matrix3x2& other) const;
  // False (and `out` untouched) when the matrix is singular or not finite.
  bool Invert(Matrix3x2& out) const;
  // The bounds of the four transformed corners.
  Rect TransformBounds(const Rect& rect) const;
};

}  // namespace zo
