#pragma once
// What a window hands to the renderer it owns: the pixel size of its drawable
// area and a way to show a finished frame. The window layer implements it;
// Renderer::Initialize takes a pointer to one as its view.
//
// Called on the window's UI thread only.

#include <cstddef>
#include <cstdint>

namespace zo::ui {

class RenderView {
 public:
  virtual ~RenderView() = default;

  // The drawable size in pixels.
  virtual std::uint32_t DrawableWidth() const = 0;
  virtual std::uint32_t DrawableHeight() const = 0;

  // Shows a finished frame: premultiplied B G R A rows, top first, with the
  // given pitch. The pixels are only valid during the call, so the view
  // copies what it keeps. False when the frame could not be shown.
  virtual bool PresentFrame(const std::uint8_t* pixels, std::size_t bytesPerRow, std::uint32_t width,
                            std::uint32_t height) = 0;
};

}  // namespace zo::ui
