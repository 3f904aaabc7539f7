#include "reelmint/media/follow_camera.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rmt::media {
namespace {

void ApplyDeadZone(std::vector<double>& values, double deadZone) {
  if (values.empty()) return;
  const double d = std::max(deadZone, 0.0);
  double aim = values.front();
  for (double& v : values) {
    if (v - aim > d) {
      aim = v - d;
    } else if (v - aim < -d) {
      aim = v + d;
    }
    v = aim;
  }
}

std::vector<double> SmoothAxis(const std::vector<double>& values, double smoothing) {
  const double s = std::clamp(smoothing, 0.0, 1.0);
  const long r = std::lround(s * s * 45.0);
  if (r == 0 || values.empty()) return values;
  const double sigma = std::max(static_cast<double>(r) / 2.5, 0.5);
  std::vector<double> weights(static_cast<std::size_t>(r) + 1);
  for (long k = 0; k <= r; ++k) {
    weights[static_cast<std::size_t>(k)] = std::exp(-static_cast<double>(k * k) / (2.0 * sigma * sigma));
  }
  const long n = static_cast<long>(values.size());
  std::vector<double> out(values.size());
  for (long j = 0; j < n; ++j) {
    double sum = 0.0;
    double weightSum = 0.0;
    for (long k = -r; k <= r; ++k) {
      const long index = std::clamp(j + k, 0L, n - 1);
      const double w = weights[static_cast<std::size_t>(k < 0 ? -k : k)];
      sum += w * values[static_cast<std::size_t>(index)];
      weightSum += w;
    }
    out[static_cast<std::size_t>(j)] =
        weightSum > 0.0 ? sum / weightSum : values[static_cast<std::size_t>(j)];
  }
  return out;
}

}  // namespace

void BuildFollowAim(const std::vector<FollowInputSample>& inputs, double deadZone, double smoothing,
                    std::vector<FollowAimSample>& out) {
  out.clear();
  if (inputs.empty()) return;
  const auto firstValid =
      std::find_if(inputs.begin(), inputs.end(), [](const FollowInputSample& s) { return s.valid; });
  if (firstValid == inputs.end()) {
    out.assign(inputs.size(), FollowAimSample{0.5, 0.5});
    return;
  }
  std::vector<double> xs(inputs.size());
  std::vector<double> ys(inputs.size());
  // Leading gaps take the first valid position, later gaps hold the last one.
  double heldX = firstValid->x;
  double heldY = firstValid->y;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i].valid) {
      heldX = inputs[i].x;
      heldY = inputs[i].y;
    }
    xs[i] = heldX;
    ys[i] = heldY;
  }
  ApplyDeadZone(xs, deadZone);
  ApplyDeadZone(ys, deadZone);
  const std::vector<double> sx = SmoothAxis(xs, smoothing);
  const std::vector<double> sy = SmoothAxis(ys, smoothing);
  out.resize(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) out[i] = FollowAimSample{sx[i], sy[i]};
}

FollowCameraSample FinishFollowCamera(const FollowAimSample& aim, double zoom, double subjectOffsetX,
                                      double subjectOffsetY) {
  const double half = 0.5 / std::max(zoom, 1.0);
  const double hi = 1.0 - half;
  // A NaN zoom gives NaN bounds; the comparison is written so it falls back too.
  if (!(half <= hi)) return FollowCameraSample{0.5, 0.5};
  auto axis = [&](double a, double offset) {
    const double centre = a - 2.0 * std::clamp(offset, -0.5, 0.5) * half;
    return std::clamp(centre, half, hi);
  };
  return FollowCameraSample{axis(aim.x, subjectOffsetX), axis(aim.y, subjectOffsetY)};
}

}  // namespace rmt::media
