#pragma once
// How a paint layer is composited onto what lies beneath it. The value is
// handed through to the display list unchanged; layer compositors treat every
// value other than Normal, Multiply and Screen as Overlay.

#include <cstdint>

namespace zo {

enum class BlendMode : std::uint8_t {
  Normal = 0,
  Multiply = 1,
  Screen = 2,
  Overlay = 3,
};

}  // namespace zo
