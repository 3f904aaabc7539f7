#pragma once
// Helpers of the encoder tests: a private temporary folder, frames on the
// software GPU device, and the ffmpeg and ffprobe command-line tools as
// oracles for what an export file holds.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/tick_time.h"
#include "zo/platform/json.h"
#include "zo/platform/soft_gpu_types.h"
#include "zo/ui/graphics_device.h"

namespace zo::platform {
class SoftGpuDevice;
class SoftGpuTexture;
}  // namespace zo::platform

namespace rmt::media::testing {

/// A fresh folder (mkdtemp) removed with everything in it at destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// True when ffmpeg and ffprobe can be run.
bool HaveFfmpegTools();

/// Runs a program (searched on PATH) with arguments; stdout and stderr
/// together. `status` receives the exit status.
std::string RunTool(const std::vector<std::string>& args, int* status = nullptr);

/// ffprobe JSON with streams, format and counted frames.
zo::platform::Json ProbeFile(const std::filesystem::path& file, const std::vector<std::string>& extra = {});

/// The average PSNR (dB) of the file's first video stream against raw BGRA
/// frames; 100 for identical pictures, -1 when it cannot be measured.
double PsnrAgainstRaw(const std::filesystem::path& encoded, const std::filesystem::path& rawBgra, int width,
                      int height);

/// The caption stream of a file written out as SubRip text.
std::string CaptionsAsSrt(const std::filesystem::path& file);

/// Raw decoded bytes of the first video frame in `pixelFormat` (ffmpeg's name).
std::vector<uint8_t> DecodeFirstFrame(const std::filesystem::path& file, const std::string& pixelFormat);

/// A deterministic BGRA picture that changes with `index`: gradients and a
/// moving block, so that encoders see motion and detail.
std::vector<uint8_t> PatternFrame(int width, int height, int index);

/// A graphics device over a software GPU device of its own.
class SoftGpuProvider final {
 public:
  SoftGpuProvider();
  ~SoftGpuProvider();
  const std::shared_ptr<zo::ui::GraphicsDevice>& Graphics() const { return graphics_; }
  const std::shared_ptr<zo::platform::SoftGpuDevice>& Device() const { return device_; }

  /// A shared texture filled with `pixels` (rows tightly packed).
  std::shared_ptr<zo::platform::SoftGpuTexture> Texture(int width, int height, const void* pixels,
                                                       zo::platform::SoftGpuPixelFormat format =
                                                           zo::platform::SoftGpuPixelFormat::kBgra8Unorm);

 private:
  std::shared_ptr<zo::platform::SoftGpuDevice> device_;
  std::shared_ptr<zo::ui::GraphicsDevice> graphics_;
};

}  // namespace rmt::media::testing
