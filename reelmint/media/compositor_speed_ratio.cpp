#include "reelmint/media/compositor_speed_ratio.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace rmt::media {

namespace {

std::atomic<double> g_ratio{1.0};

}  // namespace

bool SetCompositorSpeedRatio(double ratio) {
  if (std::isnan(ratio) || ratio < kMinCompositorSpeedRatio) return false;
  // A measurement far beyond the range still says "very slow": keep the
  // slowest ratio rather than dropping it, which would leave the compositor
  // counted as fast as the reference.
  g_ratio.store(std::min(ratio, kMaxCompositorSpeedRatio), std::memory_order_relaxed);
  return true;
}

double CompositorSpeedRatio() { return g_ratio.load(std::memory_order_relaxed); }

void ResetCompositorSpeedRatioForTesting() { g_ratio.store(1.0, std::memory_order_relaxed); }

}  // namespace rmt::media
