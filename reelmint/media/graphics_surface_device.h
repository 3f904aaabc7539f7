#pragma once
// The video converter's and frame cache's texture operations over the shared
// graphics device: uploads of CPU BGRA pictures and copies of BGRA8 textures.

#include <memory>

#include "reelmint/media/video_surface_device.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::media {

/// A VideoSurfaceDevice over `device` (which may be null: every operation then
/// fails). Textures are single-level here, so a mipmapped upload is the plain
/// upload.
std::shared_ptr<VideoSurfaceDevice> MakeGraphicsSurfaceDevice(std::shared_ptr<zo::ui::GraphicsDevice> device);

}  // namespace rmt::media
