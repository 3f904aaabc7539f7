#include "reelmint/media/gpu_video_converter.h"

#include "reelmint/media/video_surface_device.h"

namespace rmt::media {

void GpuVideoConverter::Configure(std::shared_ptr<zo::ui::GraphicsDevice> device,
                                  std::shared_ptr<VideoSurfaceDevice> surfaces) {
  device_ = std::move(device);
  surfaces_ = std::move(surfaces);
}

bool ConversionWantsMipmaps(int32_t frameWidth, int32_t frameHeight, GpuVideoConverter::Target target) {
  if (target.width <= 0 || target.height <= 0) return false;
  return 2LL * target.width < frameWidth || 2LL * target.height < frameHeight;
}

std::optional<VideoFrame> GpuVideoConverter::Convert(const VideoFrame& frame, bool wait) {
  return Convert(frame, wait, Target{});
}

std::optional<VideoFrame> GpuVideoConverter::Convert(const VideoFrame& frame, bool /*wait*/, Target target) {
  lastError_.clear();
  if (frame.storage == 1 && frame.nativeSurface != nullptr && frame.surfaceFormat == VideoSurfaceFormat::Bgra8) {
    return frame;
  }
  const bool cpuBgra = frame.storage == 0 && frame.surfaceFormat == VideoSurfaceFormat::Bgra8 && frame.pixels &&
                       frame.width > 0 && frame.height > 0 && frame.rowBytes >= 4LL * frame.width &&
                       static_cast<int64_t>(frame.pixels->size()) >= frame.height * frame.rowBytes;
  if (!cpuBgra) {
    lastError_ = "The decoded frame is not a CPU BGRA surface.";
    return std::nullopt;
  }
  // The upload is synchronous, so the wait flag changes nothing here.
  if (device_ == nullptr || surfaces_ == nullptr) {
    lastError_ = "The shared Metal device is unavailable.";
    return std::nullopt;
  }
  std::string error;
  std::optional<VideoSurfaceTexture> texture =
      surfaces_->UploadBgra8(frame, ConversionWantsMipmaps(frame.width, frame.height, target), &error);
  if (!texture || texture->texture == nullptr) {
    lastError_ = error.empty() ? "Metal could not allocate a presentation surface." : error;
    return std::nullopt;
  }
  VideoFrame out = frame;
  out.storage = 1;
  out.nativeSurface = texture->texture;
  out.surfaceIndex = 0;
  out.pixels.reset();
  out.rowBytes = 0;
  out.keepAlive = std::move(texture->owner);
  return out;
}

}  // namespace rmt::media
