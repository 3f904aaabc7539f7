#include "reelmint/project/graphic_transform.h"

#include <cmath>

namespace rmt::project {

GraphicAffine ComposeAffine(const GraphicAffine& outer, const GraphicAffine& inner) {
  const GraphicAffine& A = outer;
  const GraphicAffine& B = inner;
  GraphicAffine m;
  m.a = A.a * B.a + A.c * B.b;
  m.b = A.b * B.a + A.d * B.b;
  m.c = A.a * B.c + A.c * B.d;
  m.d = A.b * B.c + A.d * B.d;
  m.tx = A.a * B.tx + A.c * B.ty + A.tx;
  m.ty = A.b * B.tx + A.d * B.ty + A.ty;
  return m;
}

std::optional<GraphicAffine> InvertAffine(const GraphicAffine& m) {
  const double det = m.a * m.d - m.c * m.b;
  // Absolute threshold: tiny but regular matrices count as singular too, so a
  // shape shrunk to nothing never inverts into astronomically large geometry.
  if (!std::isfinite(det) || std::fabs(det) < 1e-7) return std::nullopt;
  const double k = 1.0 / det;
  GraphicAffine r;
  r.a = m.d * k;
  r.b = -m.b * k;
  r.c = -m.c * k;
  r.d = m.a * k;
  r.tx = -(r.a * m.tx + r.c * m.ty);
  r.ty = -(r.b * m.tx + r.d * m.ty);
  return r;
}

bool AffineIsFinite(const GraphicAffine& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

}  // namespace rmt::project
