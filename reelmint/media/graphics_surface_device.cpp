#include "reelmint/media/graphics_surface_device.h"

#include <cstring>
#include <vector>

#include "reelmint/media/video_frame.h"
#include "zo/ui/graphics_device.h"

namespace rmt::media {
namespace {

class GraphicsSurfaceDevice final : public VideoSurfaceDevice {
 public:
  explicit GraphicsSurfaceDevice(std::shared_ptr<zo::ui::GraphicsDevice> device) : device_(std::move(device)) {}

  std::optional<VideoSurfaceTexture> UploadBgra8(const VideoFrame& frame, bool /*mipmapped*/,
                                                 std::string* error) override {
    const int64_t packed = 4LL * frame.width;
    if (device_ == nullptr || !frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.rowBytes < packed ||
        static_cast<int64_t>(frame.pixels->size()) < frame.rowBytes * frame.height) {
      if (error != nullptr) *error = "Metal could not allocate a presentation surface.";
      return std::nullopt;
    }
    const uint8_t* pixels = frame.pixels->data();
    std::vector<uint8_t> rows;
    if (frame.rowBytes != packed) {  // the device takes tightly packed rows
      rows.resize(static_cast<size_t>(packed * frame.height));
      for (int32_t y = 0; y < frame.height; ++y) {
        std::memcpy(rows.data() + packed * y, pixels + frame.rowBytes * y, static_cast<size_t>(packed));
      }
      pixels = rows.data();
    }
    std::shared_ptr<zo::ui::GraphicsTexture> texture = device_->CreateBgra8Texture(pixels, frame.width, frame.height);
    if (!texture) {
      if (error != nullptr) *error = "Metal could not allocate a presentation surface.";
      return std::nullopt;
    }
    return VideoSurfaceTexture{texture->NativeTexture(), texture};
  }

  std::optional<VideoSurfaceTexture> CopyBgra8(const VideoFrame& frame) override {
    if (device_ == nullptr || frame.nativeSurface == nullptr) return std::nullopt;
    std::shared_ptr<zo::ui::GraphicsTexture> copy =
        device_->CopyBgra8Texture(frame.nativeSurface, frame.width, frame.height);
    if (!copy) return std::nullopt;
    return VideoSurfaceTexture{copy->NativeTexture(), copy};
  }

 private:
  std::shared_ptr<zo::ui::GraphicsDevice> device_;
};

}  // namespace

std::shared_ptr<VideoSurfaceDevice> MakeGraphicsSurfaceDevice(std::shared_ptr<zo::ui::GraphicsDevice> device) {
  return std::make_shared<GraphicsSurfaceDevice>(std::move(device));
}

}  // namespace rmt::media
