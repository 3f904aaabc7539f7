// A three-layer composite (a full-frame picture, a half-size picture in
// picture, a full-frame Multiply layer at half opacity, then present to
// BGRA8) at 1080p and 4K, against the same chain as an ffmpeg filter graph
// (scale + overlay + blend) on the same frames, and against a memcpy of the
// output bytes, the memory floor. Times are per frame.
//
// The ffmpeg figure is the difference between a run of 31 frames and a run
// of 1 frame, divided by 30, so process start and file opening cancel out.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ffmpeg_frame_time.h"
#include "bench/scratch_folder.h"
#include "reelmint/gfx/video_compositor.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/graphics_device.h"

namespace {

using namespace rmt::gfx;

std::vector<std::uint8_t> Frame(int w, int h, int seed) {
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>((x * 3 + seed * 40) & 255);
      p[1] = static_cast<std::uint8_t>((y * 5 + seed * 70) & 255);
      p[2] = static_cast<std::uint8_t>(((x ^ y) + seed * 90) & 255);
      p[3] = 255;
    }
  }
  return bgra;
}

struct Scene {
  std::shared_ptr<zo::ui::GraphicsDevice> graphics = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  std::vector<std::shared_ptr<zo::ui::GraphicsTexture>> pictures;
  CompositeRequest request;

  Scene(int w, int h) {
    request.width = w;
    request.height = h;
    for (int i = 0; i < 3; ++i) {
      const auto bytes = Frame(w, h, i);
      pictures.push_back(graphics->CreateBgra8Texture(bytes.data(), w, h));
      CompositeLayer layer;
      layer.source = pictures.back()->NativeTexture();
      layer.sourceWidth = w;
      layer.sourceHeight = h;
      layer.sourceTransfer = CompositeTransfer::kSrgb;
      layer.anchor = {w / 2.0f, h / 2.0f};
      layer.position = {w / 2.0f, h / 2.0f};
      request.layers.push_back(layer);
    }
    CompositeLayer& pip = request.layers[1];
    pip.scale = {0.5f, 0.5f};
    pip.position = {w * 0.7f, h * 0.7f};
    CompositeLayer& multiply = request.layers[2];
    multiply.blendMode = 1;
    multiply.opacity = 0.5f;
  }
};

void BM_Composite(benchmark::State& state) {
  const int h = static_cast<int>(state.range(0));
  const int w = h * 16 / 9;
  Scene scene(w, h);
  VideoCompositor compositor;
  compositor.Configure(scene.graphics);
  for (auto _ : state) {
    auto surface = compositor.Composite(scene.request, true);
    if (!surface) {
      state.SkipWithError(compositor.LastError().c_str());
      return;
    }
    benchmark::DoNotOptimize(surface->texture);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t{w} * h);
}
BENCHMARK(BM_Composite)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OutputMemcpy(benchmark::State& state) {
  const int h = static_cast<int>(state.range(0));
  const std::size_t bytes = static_cast<std::size_t>(h * 16 / 9) * h * 4;
  std::vector<std::uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OutputMemcpy)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

void BM_FfmpegFilterGraph(benchmark::State& state) {
  const int h = static_cast<int>(state.range(0));
  const int w = h * 16 / 9;
  bench::ScratchFolder scratch;
  for (int i = 0; i < 3; ++i) {
    const auto bytes = Frame(w, h, i);
    std::ofstream(scratch.path() / ("layer" + std::to_string(i) + ".bgra"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  auto run = [&](int frames) {
    std::string command = "ffmpeg -nostdin -loglevel error -threads 0";
    for (int i = 0; i < 3; ++i) {
      command += " -stream_loop -1 -f rawvideo -pix_fmt bgra -s " + size + " -i '" +
                 (scratch.path() / ("layer" + std::to_string(i) + ".bgra")).string() + "'";
    }
    command += " -filter_complex \"[1]scale=iw/2:ih/2[pip];[0][pip]overlay=x=" + std::to_string(w * 7 / 10 - w / 4) +
               ":y=" + std::to_string(h * 7 / 10 - h / 4) + "[base];[base][2]blend=all_mode=multiply:all_opacity=0.5\"";
    command += " -frames:v " + std::to_string(frames) + " -pix_fmt bgra -f rawvideo -y /dev/null";
    return bench::TimedCommandSeconds(command);
  };
  bench::SetPerFrameTime(state, run);
}
BENCHMARK(BM_FfmpegFilterGraph)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
