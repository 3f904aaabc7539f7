#include "zo/core/ui_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace zo {
namespace {

constexpr std::array<float, 12> kTextSizePoints = {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53};

}  // namespace

std::wstring UiScaleLabel(float scale) {
  const double percent = static_cast<double>(scale) * 100.0 + 0.5;
  // Truncation toward zero; held inside the 64-bit range so the conversion
  // is always defined.
  std::int64_t whole = 0;
  if (!std::isnan(percent)) whole = static_cast<std::int64_t>(std::clamp(percent, -9.0e18, 9.0e18));
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
  std::wstring label(digits, end);
  label += L'%';
  return label;
}

float SteppedUiScale(float scale, int steps) {
  std::size_t nearest = 0;
  float nearestDistance = std::fabs(kUiScaleSteps[0] - scale);
  for (std::size_t i = 1; i < kUiScaleSteps.size(); ++i) {
    const float distance = std::fabs(kUiScaleSteps[i] - scale);
    if (distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  const std::int64_t last = static_cast<std::int64_t>(kUiScaleSteps.size()) - 1;
  const std::int64_t index = std::clamp<std::int64_t>(static_cast<std::int64_t>(nearest) + steps, 0, last);
  return kUiScaleSteps[static_cast<std::size_t>(index)];
}

float UiScaleForTextSizeCategory(TextSizeCategory category) {
  const int value = static_cast<int>(category);
  if (value < 0 || value >= static_cast<int>(kTextSizePoints.size())) return 1.0f;
  return std::clamp(kTextSizePoints[static_cast<std::size_t>(value)] / 17.0f, 0.75f, 2.0f);
}

bool IsAccessibilityTextSize(TextSizeCategory category) { return static_cast<int>(category) > 6; }

}  // namespace zo
