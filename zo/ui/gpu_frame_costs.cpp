#include "zo/ui/gpu_frame_costs.h"

#include <algorithm>
#include <cmath>

namespace zo::ui::render {

CostSummary Summarize(const std::vector<double>& samples) {
  CostSummary summary;
  const size_t n = samples.size();
  if (n == 0) return summary;
  std::vector<double> sorted = samples;
  std::sort(sorted.begin(), sorted.end());
  summary.median = sorted[std::min(n / 2, n - 1)];
  summary.p99 = sorted[std::min(static_cast<size_t>(std::floor(static_cast<double>(n) * 0.99)), n - 1)];
  summary.maximum = sorted[n - 1];
  summary.samples = n;
  return summary;
}

void CostRing::Add(double milliseconds) {
  if (samples_.size() < kCapacity) {
    samples_.push_back(milliseconds);
  } else {
    samples_[next_ % kCapacity] = milliseconds;
  }
  ++next_;
}

}  // namespace zo::ui::render
