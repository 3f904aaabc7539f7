// Export encoding of 600 frames of 1080p30 with libx264 (preset medium):
// our encoder fed from software GPU textures, side by side with the ffmpeg
// command-line tool fed the same BGRA frames through a pipe.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reelmint/media/export_encoder.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/graphics_device.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 600;

// A graphics device on a software device of its own.
struct Provider {
  Provider() : device_(zo::platform::SoftGpuDevice::Create()) {
    zo::platform::ScopedSoftGpuSystemDevice scope(device_);
    graphics_ = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  }
  std::shared_ptr<zo::platform::SoftGpuDevice> device_;
  std::shared_ptr<zo::ui::GraphicsDevice> graphics_;
};

// Frame i: diagonal gradients moving one pixel per frame with a sliding block.
void FillFrame(std::vector<uint8_t>& bytes, int index) {
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = &bytes[static_cast<size_t>(y) * kWidth * 4];
    for (int x = 0; x < kWidth; ++x) {
      const bool block = (x - index * 4) % kWidth < 200 && (x - index * 4) % kWidth >= 0 && y > 400 && y < 600;
      row[x * 4 + 0] = block ? 240 : static_cast<uint8_t>((x + index) >> 3);
      row[x * 4 + 1] = block ? 40 : static_cast<uint8_t>((y + 2 * index) >> 2);
      row[x * 4 + 2] = static_cast<uint8_t>((x + y) >> 4);
      row[x * 4 + 3] = 255;
    }
  }
}

std::filesystem::path ScratchFile(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("rmt-bench-") + std::to_string(getpid()) + name);
}

void BM_EncoderFromTextures(benchmark::State& state) {
  auto provider = std::make_shared<Provider>();
  zo::platform::SoftGpuTextureDescriptor desc;
  desc.width = kWidth;
  desc.height = kHeight;
  auto texture = provider->device_->NewTexture(desc);
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  const std::filesystem::path out = ScratchFile("-ours.mp4");
  for (auto _ : state) {
    rmt::media::EncoderSettings s;
    s.path = out;
    s.width = kWidth;
    s.height = kHeight;
    s.frameRate = {30, 1};
    s.speed = rmt::media::EncoderSpeed::Balanced;  // libx264 preset medium
    s.includeAudio = false;
    s.encoderThreads = static_cast<int>(state.range(0));
    rmt::media::Encoder encoder;
    if (!encoder.Open(s, provider->graphics_)) {
      state.SkipWithError(encoder.LastError().c_str());
      return;
    }
    for (int i = 0; i < kFrames; ++i) {
      FillFrame(pixels, i);
      texture->ReplaceRegion({0, 0, kWidth, kHeight}, pixels.data(), kWidth * 4);
      if (!encoder.WriteVideoTexture(texture->Handle(), i)) {
        state.SkipWithError(encoder.LastError().c_str());
        return;
      }
    }
    if (!encoder.Finish()) state.SkipWithError(encoder.LastError().c_str());
  }
  std::filesystem::remove(out);
  state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FfmpegCliFromRawFrames(benchmark::State& state) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  const std::filesystem::path out = ScratchFile("-cli.mp4");
  const std::string threads = state.range(0) > 0 ? " -threads " + std::to_string(state.range(0)) : "";
  const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s 1920x1080 -r 30 -i - -c:v libx264 "
                              "-preset medium -b:v 20M" + threads + " '" + out.string() + "'";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) {
      state.SkipWithError("ffmpeg could not be started");
      return;
    }
    for (int i = 0; i < kFrames; ++i) {
      FillFrame(pixels, i);
      fwrite(pixels.data(), 1, pixels.size(), pipe);
    }
    if (pclose(pipe) != 0) state.SkipWithError("ffmpeg failed");
  }
  std::filesystem::remove(out);
  state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}

// Argument: encoder threads (0 = each side's automatic choice).
BENCHMARK(BM_EncoderFromTextures)->Arg(0)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FfmpegCliFromRawFrames)->Arg(0)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
