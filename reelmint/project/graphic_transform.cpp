#include "reelmint/project/graphic_transform.h"

#include <cmath>
#include <numbers>

#include "reelmint/project/graphic_node.h"

namespace rmt::project {

namespace {

constexpr double kRadians = std::numbers::pi / 180;

}  // namespace

GraphicAffine GraphicTransformAt(const GraphicTransform& transform, long long time) {
  const double anchorX = transform.anchorX.Evaluate(time);
  const double anchorY = transform.anchorY.Evaluate(time);
  const double positionX = transform.positionX.Evaluate(time);
  const double positionY = transform.positionY.Evaluate(time);
  const double scaleX = transform.scaleX.Evaluate(time) / 100;
  const double scaleY = transform.scaleY.Evaluate(time) / 100;
  const double rotation = transform.rotation.Evaluate(time) * kRadians;
  const double skewX = std::tan(transform.skewX.Evaluate(time) * kRadians);
  const double skewY = std::tan(transform.skewY.Evaluate(time) * kRadians);
  const double skewAxis = transform.skewAxis.Evaluate(time) * kRadians;

  // K0 = [[1, skewX], [skewY, 1]]: skewX shears x by y, skewY shears y by x.
  double ka = 1, kb = skewY, kc = skewX, kd = 1;
  if (skewAxis != 0 && (skewX != 0 || skewY != 0)) {
    // Skew along the turned axis: K = R(axis) · K0 · R(−axis).
    const double cs = std::cos(skewAxis);
    const double sn = std::sin(skewAxis);
    // M = K0 · R(−axis), R(−axis) = [[cs, sn], [−sn, cs]].
    const double ma = ka * cs - kc * sn, mc = ka * sn + kc * cs;
    const double mb = kb * cs - kd * sn, md = kb * sn + kd * cs;
    // K = R(axis) · M, R(axis) = [[cs, −sn], [sn, cs]].
    ka = cs * ma - sn * mb;
    kc = cs * mc - sn * md;
    kb = sn * ma + cs * mb;
    kd = sn * mc + cs * md;
  }
  // L = R(rotation) · K · S.
  const double cr = std::cos(rotation);
  const double sr = std::sin(rotation);
  const double ra = cr * ka - sr * kb, rc = cr * kc - sr * kd;
  const double rb = sr * ka + cr * kb, rd = sr * kc + cr * kd;
  GraphicAffine m;
  m.a = ra * scaleX;
  m.b = rb * scaleX;
  m.c = rc * scaleY;
  m.d = rd * scaleY;
  m.tx = positionX - (m.a * anchorX + m.c * anchorY);
  m.ty = positionY - (m.b * anchorX + m.d * anchorY);
  return m;
}

GraphicTransform GraphicTransformFromAffine(const GraphicAffine& m) {
  const double sx = std::hypot(m.a, m.b);
  const double theta = sx > 0 ? std::atan2(m.b, m.a) : 0;
  const double cs = std::cos(theta);
  const double sn = std::sin(theta);
  const double sy = m.d * cs - m.c * sn;
  const double skew = sy == 0 ? 0 : std::atan((m.c * cs + m.d * sn) / sy);
  GraphicTransform t;
  t.anchorX = zo::Curve{0, {}};
  t.anchorY = zo::Curve{0, {}};
  t.positionX = zo::Curve{m.tx, {}};
  t.positionY = zo::Curve{m.ty, {}};
  t.scaleX = zo::Curve{sx * 100, {}};
  t.scaleY = zo::Curve{sy * 100, {}};
  t.rotation = zo::Curve{theta / kRadians, {}};
  t.skewX = zo::Curve{skew / kRadians, {}};
  t.skewY = zo::Curve{0, {}};
  t.skewAxis = zo::Curve{0, {}};
  return t;
}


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
