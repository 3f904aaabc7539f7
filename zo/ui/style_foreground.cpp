#include "zo/ui/style.h"

#include <algorithm>
#include <cmath>

#include "zo/core/active_theme.h"

namespace zo::ui {
namespace {

constexpr double kMinimumContrast = 4.5;

double Linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double RelativeLuminance(const Color& c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

}  // namespace

Color Style::ResolvedForeground(Color fallback) const {
  const Theme& theme = GetTheme();
  Color base = fallback;
  if (foregroundRole != nullptr) {
    base = theme.*foregroundRole;
  } else if (foreground.a >= 0) {
    base = foreground;
  }
  if (contrastRole == nullptr) return base;
  const double a = RelativeLuminance(base);
  const double b = RelativeLuminance(theme.*contrastRole);
  const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
  return ratio < kMinimumContrast ? theme.text : base;
}

}  // namespace zo::ui
