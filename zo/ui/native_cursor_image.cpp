#include "zo/ui/native_cursor_image.h"

#include "zo/ui/frame_capture.h"
#include "zo/ui/renderer.h"

namespace zo::ui {

CursorImage RasterizeCursorImage(CursorStyle style, float scale) {
  CursorImage image = BuildCursorImage(style, scale);
  if (image.width <= 0 || image.height <= 0) return {};
  Renderer renderer;
  // 96 dots per inch: one point is one pixel.
  if (!renderer.InitializeOffscreen(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), 96) ||
      !renderer.BeginDraw()) {
    return {};
  }
  renderer.Clear(Color{0, 0, 0, 0});
  PaintOverlayCursor(renderer, style,
                     Point{static_cast<float>(image.hotX), static_cast<float>(image.hotY)},
                     static_cast<float>(image.width));
  FrameCapture capture;
  if (!renderer.EndDraw(nullptr, &capture) || !capture.valid) return {};
  // A drawing that painted nothing (icons the renderer cannot draw) is no
  // cursor: the caller shows the arrow and tries again later.
  bool visible = false;
  for (std::size_t i = 3; i < capture.pixels.size() && !visible; i += 4) visible = capture.pixels[i] != 0;
  if (!visible) return {};
  image.pixels = std::move(capture.pixels);
  return image;
}

}  // namespace zo::ui
