#pragma once
// Cost series of the GPU frame loop: rings of the last 4,096 samples in
// milliseconds and their summary (median, 99th percentile, maximum, count).
// Used on the render path's thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zo::ui::render {

struct CostSummary {
  double median = 0;
  double p99 = 0;
  double maximum = 0;
  uint64_t samples = 0;
};

/// Median v[min(n/2, n-1)], 99th percentile v[min(floor(n*0.99), n-1)] and
/// maximum of the sorted samples; all zero without samples.
CostSummary Summarize(const std::vector<double>& samples);

class CostRing {
 public:
  static constexpr size_t kCapacity = 4096;

  /// Appends until the ring is full; afterwards sample number n (counting every
  /// sample since creation) overwrites entry n modulo the capacity.
  void Add(double milliseconds);
  /// Empties the ring; the sample number keeps counting.
  void Reset() { samples_.clear(); }
  CostSummary Summary() const { return Summarize(samples_); }

 private:
  std::vector<double> samples_;
  uint64_t next_ = 0;
};

}  // namespace zo::ui::render
