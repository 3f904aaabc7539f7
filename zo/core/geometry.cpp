#include "zo/core/geometry.h"

#include <algorithm>
#include <cmath>

namespace zo {

Rect Rect::Intersect(const Rect& other) const {
  const float left = std::max(x, other.x);
  const float top = std::max(y, other.y);
  const float right = std::min(x + width, other.x + other.width);
  const float bottom = std::min(y + height, other.y + other.height);
  if (left < right && top < bottom) return {left, top, right - left, bottom - top};
  return {};
}

Matrix3x2 Matrix3x2::operator*(const Matrix3x2& o) const {
  return {m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22, m21 * o.m11 + m22 * o.m21,
          m21 * o.m12 + m22 * o.m22, dx * o.m11 + dy * o.m21 + o.dx, dx * o.m12 + dy * o.m22 + o.dy};
}

bool Matrix3x2::Invert(Matrix3x2& out) const {
  const float det = m11 * m22 - m12 * m21;
  // Written so that a NaN determinant fails too instead of spreading NaN.
  if (!(std::fabs(det) > 1e-12f)) return false;
  out = {m22 / det, -m12 / det, -m21 / det, m11 / det, (m21 * dy - m22 * dx) / det, (m12 * dx - m11 * dy) / det};
  return true;
}

Rect Matrix3x2::TransformBounds(const Rect& r) const {
  const float xs[4] = {r.x, r.x + r.width, r.x, r.x + r.width};
  const float ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    const float tx = xs[i] * m11 + ys[i] * m21 + dx;
    const float ty = xs[i] * m12 + ys[i] * m22 + dy;
    if (i == 0) {
      minX = maxX = tx;
      minY = maxY = ty;
    } else {
      minX = std::min(minX, tx);
      maxX = std::max(maxX, tx);
      minY = std::min(minY, ty);
      maxY = std::max(maxY, ty);
    }
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace zo
