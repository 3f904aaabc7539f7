#pragma once
// The pointer shape an element asks for: 0 (no preference; the host asks the
// parent) to 30. 1 is the arrow.

#include <cstdint>

namespace zo::ui {

enum CursorStyle : std::int32_t {
  kCursorNoPreference = 0,
  kCursorArrow = 1,
};

}  // namespace zo::ui
