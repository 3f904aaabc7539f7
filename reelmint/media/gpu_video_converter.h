#pragma once
// GpuVideoConverter: turns a decoded picture into one the compositor can
// sample. A picture that is already a BGRA8 texture passes through; a CPU
// BGRA picture is uploaded into a texture. One thread converts with a given
// converter; failures leave one sentence in LastError().

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "reelmint/media/video_frame.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::media {

class VideoSurfaceDevice;

class GpuVideoConverter {
 public:
  /// The size the result will be shown at; 0 × 0 for none.
  struct Target {
    int32_t width = 0;
    int32_t height = 0;
  };

  GpuVideoConverter() = default;

  /// The shared graphics device and its texture adapter (either may be null).
  void Configure(std::shared_ptr<zo::ui::GraphicsDevice> device,
                 std::shared_ptr<VideoSurfaceDevice> surfaces = nullptr);
  bool Configured() const { return device_ != nullptr; }

  std::optional<VideoFrame> Convert(const VideoFrame& frame, bool wait);
  std::optional<VideoFrame> Convert(const VideoFrame& frame, bool wait, Target target);

  const std::string& LastError() const { return lastError_; }

 private:
  std::shared_ptr<zo::ui::GraphicsDevice> device_;
  std::shared_ptr<VideoSurfaceDevice> surfaces_;
  std::string lastError_;
};

/// Whether a picture of `frameWidth` × `frameHeight` shown at `target` gets a
/// mipmap chain: when it is shown at less than half its size on either side.
bool ConversionWantsMipmaps(int32_t frameWidth, int32_t frameHeight, GpuVideoConverter::Target target);

}  // namespace rmt::media
