#include <string>

#include "zo/ui/automation_metrics.h"
#include "zo/ui/window.h"

namespace zo::ui {

void Window::SetAutomationMetric(std::string_view name, double value) {
  if (!AutomationTestMode() || name.empty()) return;
  const auto it = automationMetrics_.find(name);
  if (it != automationMetrics_.end()) {
    it->second = value;
  } else {
    automationMetrics_.emplace(std::string(name), value);
  }
}

const double* Window::AutomationMetric(std::string_view name) const {
  const auto it = automationMetrics_.find(name);
  return it == automationMetrics_.end() ? nullptr : &it->second;
}

}  // namespace zo::ui
