#pragma once
// What an element must redo before it is shown again. Measure implies nothing
// about the others by itself; propagation up the tree decides what the
// ancestors redo (see Element::InvalidateFrom).

#include <cstdint>

namespace zo::ui {

enum DirtyFlags : std::uint32_t {
  kDirtyNone = 0,
  kDirtyMeasure = 1,
  kDirtyArrange = 2,
  kDirtyPaint = 4,
  kDirtyAll = 7,
};

constexpr DirtyFlags operator|(DirtyFlags a, DirtyFlags b) {
  return static_cast<DirtyFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr DirtyFlags operator&(DirtyFlags a, DirtyFlags b) {
  return static_cast<DirtyFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr DirtyFlags operator~(DirtyFlags a) {
  return static_cast<DirtyFlags>(~static_cast<std::uint32_t>(a) & 7u);
}
constexpr DirtyFlags& operator|=(DirtyFlags& a, DirtyFlags b) { return a = a | b; }
constexpr DirtyFlags& operator&=(DirtyFlags& a, DirtyFlags b) { return a = a & b; }

}  // namespace zo::ui
