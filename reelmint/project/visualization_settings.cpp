#include "reelmint/project/visualization_settings.h"

namespace rmt::project {

bool VisualizationSettings::NeedsPerChannel() const {
  if (channels != 1) return false;
  const auto s = static_cast<int32_t>(style);
  if (s == 0 || s == 1 || s == 3) return true;
  return s == static_cast<int32_t>(kEdgeVisualizationStyle) && symmetric;
}

int32_t VisualizationSettings::HistoryRows() const {
  const auto s = static_cast<int32_t>(style);
  return s == 5 || s == 6 ? depth : 0;
}

}  // namespace rmt::project
