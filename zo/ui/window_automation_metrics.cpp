#include <string>

#include "zo/ui/window.h"

namespace zo::ui {

bool& Window::AutomationTestModeStorage() {
  static bool mode = false;
  return mode;
}

void Window::SetAutomationMetric(std::string_view name, double value) {
  if (!AutomationTestModeStorage() || name.empty()) return;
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
