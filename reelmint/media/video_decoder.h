#pragma once
// VideoDecoder: opens one media item of the project and hands out its
// pictures one after another from a requested time. Ordinary media goes
// through FFmpeg, in hardware when the graphics device takes hardware
// pictures and in software otherwise (and after a hardware failure); Lottie
// files and SVG files are served by their own sources, still images as one
// held picture.
//
// Calling order: Open, then any number of Seek and DecodeNext; Open again
// reopens. One thread at a time. Failures leave one sentence in LastError().

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "reelmint/media/video_frame.h"

namespace zo::ui {
class GraphicsDevice;
}
namespace rmt::project {
struct MediaItem;
}

namespace rmt::media {

class IntermediateCache;

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(VideoDecoder&&) noexcept;
  VideoDecoder& operator=(VideoDecoder&&) noexcept;
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Closes first. The graphics device may be null (software only), the cache
  // may be null (read from disk).
  bool Open(const rmt::project::MediaItem& item, std::shared_ptr<zo::ui::GraphicsDevice> device,
            IntermediateCache* cache);
  void Close();

  // Seeks to the key picture at or before `ticks` (negative counts as 0); the
  // caller decodes forward to the picture that covers the time.
  bool Seek(int64_t ticks);
  std::optional<VideoFrame> DecodeNext();

  bool IsOpen() const;
  bool HardwareAccelerated() const;
  bool OpenedFromCachedParameters() const;
  const std::string& LastError() const;

  // Drops both recycled pixel buffers.
  void ReleaseRecycledPictures();
  // How often a recycled pixel buffer was reused.
  int64_t RecycledPicturesForTest() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Process-wide switches and counters.
void SetVideoDecoderCachedParametersEnabled(bool enabled);
bool VideoDecoderCachedParametersEnabled();
// Codec threads when decoding in hardware (slice threading only); negative
// is stored as 0, and 0 keeps the software settings.
void SetVideoDecoderHardwareThreadCount(int count);
int VideoDecoderHardwareThreadCount();
// Fixed thread count of the software scaler; negative is stored as 0
// (automatic: the machine's threads clamped to 1..4).
void SetVideoDecoderSoftwareScalerThreadsForTest(int count);
int64_t VideoDecoderCachedParameterOpenCount();
int64_t VideoDecoderAnalyzedOpenCount();
void ResetVideoDecoderOpenCounts();
int VideoDecoderSharedHardwareDeviceCount();

// Another platform's accelerator switch, kept for callers that set it.
enum class VaapiDecodePolicy : int32_t { Auto = 0, Prefer = 1, Off = 2 };
void SetVideoDecoderVaapiPolicy(VaapiDecodePolicy policy);  // does nothing
VaapiDecodePolicy VideoDecoderVaapiPolicy();                 // always Off
bool VaapiZeroCopyCanImport(bool first, bool second, bool third);

}  // namespace rmt::media
