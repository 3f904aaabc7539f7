#include "reelmint/media/stabilization_path.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rmt::media {

void BuildStabilizationCorrectionPath(const StabilizationAbsolutePath& absolute, double smoothness,
                                      StabilizationCorrectionPath& out) {
  const std::size_t n = absolute.x.size();
  out.x.assign(n, 0.0f);
  out.y.assign(n, 0.0f);
  // Written so that a NaN smoothness also leaves the path at rest.
  if (n < 2 || absolute.y.size() != n || !(smoothness >= 0.0) || !(std::min(smoothness, 1.0) > 0.0)) return;
  const double a = std::min(smoothness, 1.0);
  long radius = std::lround(30.0 * a + 1.0);
  if (radius < 2) radius = 1;
  const std::size_t r = static_cast<std::size_t>(radius);
  std::vector<double> px(n + 1, 0.0);
  std::vector<double> py(n + 1, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    px[k + 1] = px[k] + absolute.x[k];
    py[k + 1] = py[k] + absolute.y[k];
  }
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t lo = j - std::min(j, r);
    const std::size_t hi = std::min(n, j + r + 1);
    const double m = static_cast<double>(hi - lo);
    out.x[j] = static_cast<float>(absolute.x[j] - (px[hi] - px[lo]) / m);
    out.y[j] = static_cast<float>(absolute.y[j] - (py[hi] - py[lo]) / m);
  }
}

}  // namespace rmt::media
