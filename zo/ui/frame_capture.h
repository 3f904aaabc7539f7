#pragma once
// The pixels of a finished frame, filled by Renderer::EndDraw on request.

#include <cstdint>
#include <vector>

namespace zo::ui {

struct FrameCapture {
  std::vector<std::uint8_t> pixels;  // B G R A, premultiplied, sRGB; rows of width * 4 bytes, top first
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool captured = false;  // a capture was taken
  bool valid = false;     // captured with a non-zero width and height
};

}  // namespace zo::ui
