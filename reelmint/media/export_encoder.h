#pragma once
// Encoder writes one export file: rendered frames arrive as GPU textures
// (handles of the software GPU device), mixed audio as interleaved float
// blocks, and metadata, XMP and caption cues with the settings. FFmpeg codes
// and muxes; the device's blit engine reads each frame back.
//
// Calling order: Open, any interleaving of WriteVideoTexture (increasing
// frame numbers) and WriteAudioSamples, then Finish; Close at any time.
// An encoder is used by one thread at a time. The destination is always a
// file path: it reaches FFmpeg as a "file:" URL limited to the file protocol.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "reelmint/media/encoding_settings.h"
#include "reelmint/project/color_description.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::media {

class Encoder {
 public:
  Encoder();
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  /// Resets, validates the settings and opens the file; true when the header
  /// is written. `device` may be null for audio-only files.
  bool Open(const EncoderSettings& settings, std::shared_ptr<zo::ui::GraphicsDevice> device);
  /// Encodes frame `frameNumber` (from 0) read back from `texture`. The
  /// texture may be reused as soon as this returns.
  bool WriteVideoTexture(void* texture, int64_t frameNumber);
  /// `frames` sample frames of interleaved float samples.
  bool WriteAudioSamples(const float* samples, int64_t frames);
  /// Flushes, writes the trailer, closes the file and appends the XMP box.
  bool Finish();
  /// Discards everything; an unfinished file stays on disk as written so far.
  void Close();

  bool IsOpen() const;
  bool HardwareAccelerated() const;
  std::wstring EncoderName() const;
  int VideoEncoderThreads() const;
  /// 8 or 10: the pixel format the caller must render (BGRA8 or BGR10A2).
  int RequiredSurfaceBitDepth() const;
  std::string VideoPassStats() const;
  rmt::project::ColorInfo EncodedColorInfo() const;
  std::string LastError() const;
  int64_t LastConvertMicros() const;
  int64_t LastPacketMicros() const;
  /// The last frame's wait for its GPU work and copy out of the surface.
  int64_t LastReadbackMicros() const;
  // Always 0 or false on this platform.
  int64_t LastColorConvertMicros() const;
  int64_t LastHardwareUploadMicros() const;
  bool LastUsedGpuNv12Conversion() const;
  bool LastUsedGpuP010Conversion() const;
  bool LastUsedDirectVaapiInterop() const;
  int64_t YuvViewCreations() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// Thread count of the colour converter for every later Open; 0 (also for
/// negative values) means automatic.
void SetEncoderConversionThreadsForTest(int threads);

/// "Could not close the export" for a close failure, else "Could not finish the export".
const char* ExportFinalizeFailureMessage(bool closeFailed);

namespace detail {

/// Every rule Open checks before it creates anything.
bool ValidateEncoderSettings(const EncoderSettings& settings, bool hasGraphicsDevice);

/// Appends `xmp` to a finished MP4 or QuickTime file as a top-level "uuid"
/// box with the XMP UUID.
bool AppendXmpBox(const std::filesystem::path& file, const std::string& xmp);

}  // namespace detail
}  // namespace rmt::media
