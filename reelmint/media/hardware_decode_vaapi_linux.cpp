// VA-API through FFmpeg's hardware device contexts.

#include "reelmint/media/hardware_decode.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

namespace rmt::media {
namespace {

class VaapiDecodeBackend final : public HardwareDecodeBackend {
 public:
  // The graphics device here is the software GPU, whose textures live in
  // ordinary memory: it cannot take VA surfaces, so every picture is decoded
  // in software.
  bool DeviceDecodesVideo(const zo::ui::GraphicsDevice& /*device*/) const override { return false; }

  AVBufferRef* CreateDevice() override {
    AVBufferRef* device = nullptr;
    if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0) return nullptr;
    return device;
  }

  AVPixelFormat HardwarePixelFormat(const AVCodec* codec) const override {
    for (int i = 0;; ++i) {
      const AVCodecHWConfig* config = avcodec_get_hw_config(codec, i);
      if (config == nullptr) return AV_PIX_FMT_NONE;
      if (config->device_type == AV_HWDEVICE_TYPE_VAAPI &&
          (config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) != 0) {
        return config->pix_fmt;
      }
    }
  }
};

}  // namespace

HardwareDecodeBackend& PlatformHardwareDecodeBackend() {
  static VaapiDecodeBackend backend;
  return backend;
}

}  // namespace rmt::media
