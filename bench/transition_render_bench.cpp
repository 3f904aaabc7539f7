// One 1080p Smart Transition frame through TransitionRenderer on the software
// device: dissolve, wipe and the four costliest packages, each on one kernel
// thread (the dispatching thread alone) and on the device's full compute pool.
// Beside them, ffmpeg's xfade (transition=fade) of two 1080p frames, the peer
// for dissolve, with one filter thread and with ffmpeg's default threads.
//
// The ffmpeg figure is the difference between a run of 31 frames and a run
// of 1 frame, divided by 30, so process start and file opening cancel out.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/ffmpeg_frame_time.h"
#include "bench/scratch_folder.h"
#include "reelmint/gfx/transition_renderer.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/smart_transition_render.h"
#include "shaders/ui/half_float.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/gpu_write_sync.h"
#include "zo/ui/graphics_device.h"

namespace {

using namespace rmt::gfx;
using zo::platform::SoftGpuPixelFormat;
using zo::platform::SoftGpuTexture;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A premultiplied linear picture with gradients in every channel, so that no
// sample is flat.
std::vector<std::uint16_t> Picture(int seed) {
  std::vector<std::uint16_t> halves(std::size_t{kWidth} * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint16_t* p = &halves[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      p[0] = shaders::ui::FloatToHalf(static_cast<float>((x * 3 + seed * 40) & 255) / 255.0f);
      p[1] = shaders::ui::FloatToHalf(static_cast<float>((y * 5 + seed * 70) & 255) / 255.0f);
      p[2] = shaders::ui::FloatToHalf(static_cast<float>(((x ^ y) + seed * 90) & 255) / 255.0f);
      p[3] = shaders::ui::FloatToHalf(1.0f);
    }
  }
  return halves;
}

struct Scene {
  explicit Scene(int workers) {
    zo::platform::SoftGpuDeviceOptions options;
    options.computeWorkers = workers;
    native = zo::platform::SoftGpuDevice::Create(options);
    scope = std::make_unique<zo::platform::ScopedSoftGpuSystemDevice>(native);
    graphics = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
    queue = native->NewCommandQueue();
    for (int i = 0; i < 2; ++i) {
      zo::platform::SoftGpuTextureDescriptor d;
      d.pixelFormat = SoftGpuPixelFormat::kRgba16Float;
      d.width = kWidth;
      d.height = kHeight;
      pictures[i] = native->NewTexture(d);
      const std::vector<std::uint16_t> halves = Picture(i);
      pictures[i]->ReplaceRegion({0, 0, kWidth, kHeight}, halves.data(), std::size_t{kWidth} * 8);
    }
    renderer.Configure(graphics);
  }

  TransitionInputFrame Frame(TransitionInputRequest request, int index) const {
    TransitionInputFrame frame;
    frame.request = request;
    frame.texture = pictures[index]->Handle();
    frame.keeper = pictures[index];
    frame.width = kWidth;
    frame.height = kHeight;
    return frame;
  }

  // Waits on the GPU for the surface, as a consumer reading it would.
  void Await(const TransitionSurface& surface) {
    auto buffer = queue->NewCommandBuffer();
    zo::ui::EncodeMetalGpuRead(surface.texture, buffer->Handle(), surface.keeper);
    buffer->Commit();
    buffer->WaitUntilCompleted();
  }

  std::shared_ptr<zo::platform::SoftGpuDevice> native;
  std::unique_ptr<zo::platform::ScopedSoftGpuSystemDevice> scope;
  std::shared_ptr<zo::ui::GraphicsDevice> graphics;
  std::shared_ptr<zo::platform::SoftGpuCommandQueue> queue;
  std::shared_ptr<SoftGpuTexture> pictures[2];
  TransitionRenderer renderer;
};

void RenderPackage(benchmark::State& state, const char* id) {
  const rmt::project::TransitionPackage* package = rmt::project::FindRenderTransitionPackage(id);
  if (package == nullptr) {
    state.SkipWithError("unknown package");
    return;
  }
  Scene scene(static_cast<int>(state.range(0)));
  TransitionRenderRequest request;
  request.package = package;
  request.width = kWidth;
  request.height = kHeight;
  request.progress = 0.4;
  request.seed = 1234;
  request.frames = {scene.Frame(kOutgoingNow, 0), scene.Frame(kIncomingNow, 1),
                    scene.Frame({TransitionInputSide::kOutgoing, TransitionInputMoment::kBoundary, 0.0}, 0),
                    scene.Frame({TransitionInputSide::kIncoming, TransitionInputMoment::kBoundary, 0.0}, 1)};
  for (auto _ : state) {
    std::optional<TransitionSurface> surface = scene.renderer.Render(request);
    if (!surface) {
      state.SkipWithError(scene.renderer.LastError().c_str());
      return;
    }
    scene.Await(*surface);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kHeight);
}

// Arg: kernel worker threads besides the dispatcher (-1: the device default).
BENCHMARK_CAPTURE(RenderPackage, dissolve, "dissolve")->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RenderPackage, wipe, "wipe")->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RenderPackage, imageCircle, "imageCircle")
    ->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RenderPackage, anamorphicPull, "anamorphicPull")
    ->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RenderPackage, gateFlare, "gateFlare")->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RenderPackage, lensRevolver, "lensRevolver")->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: ffmpeg filter threads (0: ffmpeg's default).
void FfmpegXfade(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  bench::ScratchFolder scratch;
  for (int i = 0; i < 2; ++i) {
    std::vector<std::uint8_t> rgba(std::size_t{kWidth} * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        p[0] = static_cast<std::uint8_t>((x * 3 + i * 40) & 255);
        p[1] = static_cast<std::uint8_t>((y * 5 + i * 70) & 255);
        p[2] = static_cast<std::uint8_t>(((x ^ y) + i * 90) & 255);
        p[3] = 255;
      }
    }
    std::ofstream(scratch.path() / ("side" + std::to_string(i) + ".rgba"), std::ios::binary)
        .write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
  }
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  auto run = [&](int frames) {
    std::string command = "ffmpeg -nostdin -loglevel error";
    if (threads > 0) command += " -filter_threads " + std::to_string(threads);
    for (int i = 0; i < 2; ++i) {
      command += " -stream_loop -1 -f rawvideo -pix_fmt rgba -framerate 30 -s " + size + " -i '" +
                 (scratch.path() / ("side" + std::to_string(i) + ".rgba")).string() + "'";
    }
    command += " -filter_complex \"[0][1]xfade=transition=fade:duration=30:offset=0\"";
    command += " -frames:v " + std::to_string(frames) + " -pix_fmt rgba -f rawvideo -y /dev/null";
    return bench::TimedCommandSeconds(command);
  };
  bench::SetPerFrameTime(state, run);
}
BENCHMARK(FfmpegXfade)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
