#include "reelmint/project/uv_transform.h"

#include <array>
#include <cmath>

#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

constexpr std::array<const wchar_t*, 4> kWrapNames = {L"Repeat", L"Mirror", L"Edge", L"Transparent"};
constexpr int kSimpsonIntervals = 32;
constexpr double kPi = 3.14159265358979323846;

bool KeylessAt(const zo::Curve& curve, double value) { return curve.keys.empty() && curve.constant == value; }

// b - a for a <= b, exact even when the difference exceeds the signed range.
unsigned long long Span(long long a, long long b) {
  return static_cast<unsigned long long>(b) - static_cast<unsigned long long>(a);
}

// Simpson's rule over one piece [p, q] between keys; sample times are rounded
// to the nearest tick in integer arithmetic so that no tick overflows.
double IntegratePiece(const zo::Curve& curve, long long p, long long q) {
  const unsigned long long span = Span(p, q);
  double sum = curve.Evaluate(p) + curve.Evaluate(q);
  for (int j = 1; j < kSimpsonIntervals; ++j) {
    // round(j * span / 32) as (2 * j * span + 32) / 64, in 128 bits.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(span) * static_cast<unsigned>(2 * j);
    const auto offset =
        static_cast<unsigned long long>((scaled + kSimpsonIntervals) / (2 * kSimpsonIntervals));
    const auto time = static_cast<long long>(static_cast<unsigned long long>(p) + offset);
    sum += curve.Evaluate(time) * (j % 2 == 1 ? 4.0 : 2.0);
  }
  const double h = static_cast<double>(span) / kSimpsonIntervals;
  return h * sum / 3.0 / static_cast<double>(zo::kTicksPerSecond);
}

double Repeat(double x) {
  if (!std::isfinite(x)) return 0.0;
  return x - std::floor(x);
}

double Mirror(double x) {
  if (!std::isfinite(x)) return 0.0;
  return 1.0 - std::fabs(x - 2.0 * std::floor(x / 2.0) - 1.0);
}

double ClampEdge(double x) {
  if (!(x > 0.0)) return 0.0;  // NaN too
  return x < 1.0 ? x : 1.0;
}

bool InsideUnit(double x) { return x >= 0.0 && x <= 1.0; }

}  // namespace

bool UvTransform::IsDefault() const {
  return !enabled && wrap == UvWrap::Repeat && KeylessAt(offsetU, 0) && KeylessAt(offsetV, 0) &&
         KeylessAt(velocityU, 0) && KeylessAt(velocityV, 0) && KeylessAt(tileU, 1) && KeylessAt(tileV, 1) &&
         KeylessAt(rotation, 0);
}

const wchar_t* UvWrapName(UvWrap wrap) {
  const auto index = static_cast<int32_t>(wrap);
  if (index < 0 || index >= static_cast<int32_t>(kWrapNames.size())) return kWrapNames[0];
  return kWrapNames[static_cast<size_t>(index)];
}

UvWrap UvWrapFromName(std::wstring_view name) {
  for (size_t i = 0; i < kWrapNames.size(); ++i) {
    if (name == kWrapNames[i]) return static_cast<UvWrap>(i);
  }
  return UvWrap::Repeat;
}

UvSample EvaluateUvTransform(const UvTransform& uv, long long time) {
  UvSample sample;
  sample.wrap = uv.wrap;
  if (!uv.enabled) return sample;
  const long long t = time > 0 ? time : 0;
  sample.uOffset = (uv.offsetU.Evaluate(t) + IntegrateCurve(uv.velocityU, 0, t)) / 100.0;
  sample.vOffset = (uv.offsetV.Evaluate(t) + IntegrateCurve(uv.velocityV, 0, t)) / 100.0;
  sample.tileU = uv.tileU.Evaluate(t);
  sample.tileV = uv.tileV.Evaluate(t);
  sample.rotation = uv.rotation.Evaluate(t);
  return sample;
}

double IntegrateCurve(const zo::Curve& curve, long long a, long long b) {
  if (a >= b) return 0.0;
  if (curve.keys.empty()) {
    return curve.constant * static_cast<double>(Span(a, b)) / static_cast<double>(zo::kTicksPerSecond);
  }
  double total = 0.0;
  long long start = a;
  for (const zo::Keyframe& key : curve.keys) {
    if (key.time <= start) continue;
    if (key.time >= b) break;
    total += IntegratePiece(curve, start, key.time);
    start = key.time;
  }
  return total + IntegratePiece(curve, start, b);
}

UvCoordinate ApplyUvTransform(const UvSample& sample, double aspect, double u, double v) {
  double du = u - 0.5 - sample.uOffset;
  double dv = v - 0.5 - sample.vOffset;
  if (sample.rotation != 0.0) {
    const double a = aspect > 0.0 && std::isfinite(aspect) ? aspect : 1.0;
    const double theta = sample.rotation * kPi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double ru = (a * du * c + dv * s) / a;
    const double rv = dv * c - a * du * s;
    du = ru;
    dv = rv;
  }
  UvCoordinate out;
  out.u = du * sample.tileU + 0.5;
  out.v = dv * sample.tileV + 0.5;
  switch (sample.wrap) {
    case UvWrap::Mirror:
      out.u = Mirror(out.u);
      out.v = Mirror(out.v);
      break;
    case UvWrap::Edge:
      out.u = ClampEdge(out.u);
      out.v = ClampEdge(out.v);
      break;
    case UvWrap::Transparent:
      out.outside = !InsideUnit(out.u) || !InsideUnit(out.v);
      break;
    case UvWrap::Repeat:
    default:
      out.u = Repeat(out.u);
      out.v = Repeat(out.v);
      break;
  }
  return out;
}

}  // namespace rmt::project
