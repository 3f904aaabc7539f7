#pragma once
// The main axis of a panel that lines its children up.

#include <cstdint>

namespace zo::ui {

enum class Orientation : std::int32_t {
  Horizontal = 0,
  Vertical = 1,
};

}  // namespace zo::ui
