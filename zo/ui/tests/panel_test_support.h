#pragma once
// A leaf element of a fixed content size for panel tests: it counts its
// measures, remembers the last constraints, and can run a one-shot action from
// inside its measure or arrange (which may remove the box itself).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/element.h"

namespace zo::ui::testing {

class Box : public Element {
 public:
  Box(float width, float height) : content_{width, height} {}

  Size OnMeasure(const Constraints& c) override {
    ++measures;
    lastConstraints = c;
    Run(onMeasure);
    return content_;
  }
  void OnArrange(const Rect& content) override {
    ++arranges;
    Run(onArrange);
    Element::OnArrange(content);
  }

  int measures = 0;
  int arranges = 0;
  Constraints lastConstraints;
  std::function<void()> onMeasure;
  std::function<void()> onArrange;

 private:
  // Moved out before it runs: the action may destroy this box.
  static void Run(std::function<void()>& action) {
    if (!action) return;
    std::function<void()> once = std::move(action);
    action = nullptr;
    once();
  }

  Size content_;
};

inline std::shared_ptr<Box> MakeBox(float width, float height) {
  return std::make_shared<Box>(width, height);
}

// Sets the interface scale for one test and puts the old one back.
class ScaleGuard {
 public:
  explicit ScaleGuard(float scale) : previous_(UiScale()) { SetUiScale(scale); }
  ~ScaleGuard() { SetUiScale(previous_); }
  ScaleGuard(const ScaleGuard&) = delete;
  ScaleGuard& operator=(const ScaleGuard&) = delete;

 private:
  float previous_;
};

// Exact comparison (layout here is plain float arithmetic on small integers)
// with both rectangles in the failure message.
inline ::testing::AssertionResult RectIs(const Rect& actual, const Rect& expected) {
  if (actual.x == expected.x && actual.y == expected.y && actual.width == expected.width &&
      actual.height == expected.height) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << actual.x << ", " << actual.y << ", " << actual.width << ", " << actual.height
         << "), want (" << expected.x << ", " << expected.y << ", " << expected.width << ", "
         << expected.height << ")";
}

}  // namespace zo::ui::testing
