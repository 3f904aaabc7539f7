#pragma once
// The two texture operations the video converter and the frame cache need
// from the shared graphics device: uploading a CPU BGRA picture and copying a
// BGRA8 texture into one of the caller's own. The device's adapter implements
// it; without one, conversions report the device as unavailable and GPU
// pictures are not cached.

#include <memory>
#include <optional>
#include <string>

namespace rmt::media {

struct VideoFrame;

/// A texture handed out by the device: `texture` stays valid while `owner`
/// lives.
struct VideoSurfaceTexture {
  void* texture = nullptr;
  std::shared_ptr<void> owner;
};

class VideoSurfaceDevice {
 public:
  virtual ~VideoSurfaceDevice() = default;
  /// Uploads `frame`'s BGRA pixels (height × rowBytes bytes) into a new
  /// texture of the frame's size, with a mipmap chain when `mipmapped`.
  /// Nothing, with `error` set, on failure.
  virtual std::optional<VideoSurfaceTexture> UploadBgra8(const VideoFrame& frame, bool mipmapped,
                                                         std::string* error) = 0;
  /// Copies the BGRA8 texture of a GPU frame into a new texture.
  virtual std::optional<VideoSurfaceTexture> CopyBgra8(const VideoFrame& frame) = 0;
};

}  // namespace rmt::media
