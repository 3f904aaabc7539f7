#pragma once
// Size limits handed to a measure pass. A measured size is clamped into them,
// maximum first, so a minimum above the maximum wins.

namespace zo::ui {

struct Constraints {
  float minWidth = 0;
  float maxWidth = 0;
  float minHeight = 0;
  float maxHeight = 0;
};

}  // namespace zo::ui
