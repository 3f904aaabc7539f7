#pragma once
// How the video decoder reaches hardware decoding: a backend that says which
// graphics devices take hardware pictures, makes FFmpeg hardware device
// contexts and names the codec's hardware pixel format, and the process-wide
// registry that shares one hardware device among the decoders of a graphics
// device.
//
// The registry remembers a failed device creation per graphics device for
// the life of the process, so later opens decode in software at once; a new
// graphics device tries again. Guarded by its own mutex; any thread.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::media {

class HardwareDecodeBackend {
 public:
  virtual ~HardwareDecodeBackend() = default;

  // Whether pictures decoded in hardware can be handed to `device`.
  virtual bool DeviceDecodesVideo(const zo::ui::GraphicsDevice& device) const = 0;
  // A new hardware device context the caller owns, or null when none can be
  // made.
  virtual AVBufferRef* CreateDevice() = 0;
  // The pixel format `codec` decodes to on this backend's devices, or
  // AV_PIX_FMT_NONE when the codec has no such configuration.
  virtual AVPixelFormat HardwarePixelFormat(const AVCodec* codec) const = 0;
  // Receives the next picture of a codec that decodes on one of the devices.
  virtual int ReceiveFrame(AVCodecContext* codec, AVFrame* frame) { return avcodec_receive_frame(codec, frame); }
};

// The backend of this platform (VA-API).
HardwareDecodeBackend& PlatformHardwareDecodeBackend();
// The backend in use: the platform's unless a test installed another.
HardwareDecodeBackend& CurrentHardwareDecodeBackend();

// While it lives, CurrentHardwareDecodeBackend answers `backend`. For tests;
// scopes nest.
class ScopedHardwareDecodeBackend {
 public:
  explicit ScopedHardwareDecodeBackend(HardwareDecodeBackend* backend);
  ~ScopedHardwareDecodeBackend();
  ScopedHardwareDecodeBackend(const ScopedHardwareDecodeBackend&) = delete;
  ScopedHardwareDecodeBackend& operator=(const ScopedHardwareDecodeBackend&) = delete;

 private:
  HardwareDecodeBackend* previous_;
};

// A new reference to the shared hardware device of `device` (the caller
// unrefs it), creating it on first use; null when hardware decoding is not
// to be tried for that graphics device.
AVBufferRef* AcquireSharedHardwareDevice(const std::shared_ptr<zo::ui::GraphicsDevice>& device);
// Entries in the registry, after expired graphics devices were dropped.
int SharedHardwareDeviceCount();

}  // namespace rmt::media
