#pragma once
// Test support: an off-screen renderer with one frame open, and probes on
// the captured pixels (B G R A, premultiplied).

#include <gtest/gtest.h>

#include <cstdint>

#include "zo/ui/frame_capture.h"
#include "zo/ui/renderer.h"

namespace zo::ui::testing {

struct Bgra {
  int b = 0, g = 0, r = 0, a = 0;
};

inline Bgra PixelAt(const FrameCapture& capture, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = capture.pixels.data() + (std::size_t{y} * capture.width + x) * 4;
  return Bgra{p[0], p[1], p[2], p[3]};
}

// Sum of alpha over the capture, in pixels (255 = one pixel fully covered).
inline double Coverage(const FrameCapture& capture) {
  double sum = 0;
  for (std::size_t i = 3; i < capture.pixels.size(); i += 4) sum += capture.pixels[i];
  return sum / 255.0;
}

// Covered pixels (alpha above half) counted in a column range of one row.
inline int CoveredInRow(const FrameCapture& capture, std::uint32_t y) {
  int n = 0;
  for (std::uint32_t x = 0; x < capture.width; ++x) n += PixelAt(capture, x, y).a > 127 ? 1 : 0;
  return n;
}

// Draws `paint` into a fresh transparent frame of `width` x `height` pixels
// at `dpi` (96-based) and returns the capture.
template <typename Paint>
FrameCapture RenderFrame(unsigned width, unsigned height, Paint paint, float dpi = 96.0f) {
  Renderer renderer;
  FrameCapture capture;
  EXPECT_TRUE(renderer.InitializeOffscreen(width, height, dpi));
  EXPECT_TRUE(renderer.BeginDraw());
  renderer.Clear(Color{0, 0, 0, 0});
  paint(renderer);
  EXPECT_TRUE(renderer.EndDraw(nullptr, &capture));
  return capture;
}

}  // namespace zo::ui::testing
