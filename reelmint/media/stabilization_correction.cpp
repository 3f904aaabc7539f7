#include "reelmint/media/stabilization_correction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rmt::media {

std::pair<float, float> SampleStabilizationSeries(std::span<const float> x, std::span<const float> y,
                                                  zo::Rational frameRate, long long sourceTicks,
                                                  double strength) {
  const std::size_t n = x.size();
  if (n < 2 || y.size() != n || frameRate.num == 0 || frameRate.den == 0) return {0.0f, 0.0f};
  // Written so that a NaN strength also gives no correction.
  if (!(strength > 0.0)) return {0.0f, 0.0f};
  const double s = std::min(strength, 1.0);
  const long long frame = zo::detail::MulDivRound(frameRate.den, zo::kTicksPerSecond, frameRate.num);
  if (frame < 1) return {0.0f, 0.0f};
  const double last = static_cast<double>(n - 1);
  const double position =
      std::clamp(static_cast<double>(sourceTicks) / static_cast<double>(frame), 0.0, last);
  const std::size_t i = static_cast<std::size_t>(std::floor(position));
  const std::size_t j = std::min(i + 1, n - 1);
  const double f = position - static_cast<double>(i);
  const double dx = s * (x[i] + (static_cast<double>(x[j]) - x[i]) * f);
  const double dy = s * (y[i] + (static_cast<double>(y[j]) - y[i]) * f);
  return {static_cast<float>(dx), static_cast<float>(dy)};
}

}  // namespace rmt::media
