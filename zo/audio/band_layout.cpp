#include "zo/audio/band_layout.h"

#include <algorithm>
#include <cmath>

namespace zo::audio {

bool BandLayout::Valid() const {
  return count >= 1 && count <= 4096 && std::isfinite(lowHz) && lowHz > 0 && std::isfinite(highHz) &&
         lowHz < highHz;
}

double BandLayout::EdgeHz(uint32_t edge) const {
  if (!Valid() || edge > count) return 0.0;
  if (edge == 0) return lowHz;
  if (edge == count) return highHz;
  return lowHz * std::pow(static_cast<double>(highHz) / lowHz, static_cast<double>(edge) / count);
}

double BandLayout::PositionOf(double hz) const {
  if (!Valid() || !(hz > 0)) return 0.0;
  return std::log(hz / lowHz) * count / std::log(static_cast<double>(highHz) / lowHz);
}

bool ResampleBands(std::span<const float> source, const BandLayout& sourceLayout, const BandLayout& targetLayout,
                   std::span<float> target) {
  if (!sourceLayout.Valid() || !targetLayout.Valid()) return false;
  if (source.size() != sourceLayout.count || target.size() != targetLayout.count) return false;
  const double sourceCount = sourceLayout.count;
  for (uint32_t t = 0; t < targetLayout.count; ++t) {
    const double low = std::max(0.0, sourceLayout.PositionOf(targetLayout.EdgeHz(t)));
    const double high = std::min(sourceCount, sourceLayout.PositionOf(targetLayout.EdgeHz(t + 1)));
    if (!(high > low)) {
      target[t] = 0.0f;
      continue;
    }
    double sum = 0.0, weights = 0.0;
    const auto first = static_cast<int64_t>(std::floor(low));
    const auto last = std::min(static_cast<int64_t>(std::ceil(high)), static_cast<int64_t>(sourceLayout.count));
    for (int64_t j = first; j < last; ++j) {
      const double w = std::min(static_cast<double>(j + 1), high) - std::max(static_cast<double>(j), low);
      if (w <= 0.0) continue;
      sum += w * source[static_cast<size_t>(j)];
      weights += w;
    }
    target[t] = weights == 0.0 ? 0.0f : static_cast<float>(sum / weights);
  }
  return true;
}

void SmoothBands(std::span<float> values, float amount, std::span<float> scratch) {
  const size_t n = values.size();
  if (n < 3 || !(amount > 0) || scratch.size() < n) return;
  amount = std::min(amount, 1.0f);
  const int passes = static_cast<int>(2.0f * amount + 0.0001f) + 1;
  const float s = amount * 0.25f;
  const float c = 1.0f - 2.0f * s;
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t k = 0; k < n; ++k) {
      const float left = values[k == 0 ? 0 : k - 1];
      const float right = values[k + 1 == n ? k : k + 1];
      scratch[k] = s * left + c * values[k] + s * right;
    }
    std::copy_n(scratch.begin(), n, values.begin());
  }
}

}  // namespace zo::audio
