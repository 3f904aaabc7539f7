// The compositor's output LUT pass on a 4K frame through a 33-point table,
// side by side with ffmpeg's lut3d filter (tetrahedral, planar float) on the
// same picture and table, and a memcpy of the picture's bytes (the memory
// floor). Items are pixels. The first run also compares our result with
// ffmpeg's and reports the largest difference as a counter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/scratch_folder.h"
#include "shaders/compositor/kernel_library.h"
#include "shaders/compositor/output_pass.h"
#include "zo/platform/worker_pool.h"

namespace {

namespace sc = shaders::compositor;

constexpr std::uint32_t kWidth = 3840, kHeight = 2160, kPoints = 33;
constexpr int kFfmpegFrames = 8;

std::array<float, 3> TableEntry(float r, float g, float b) {
  // A grade with crosstalk, so the tetrahedra matter.
  return {std::pow(r, 0.8f) * 0.9f + 0.1f * g, std::clamp(0.05f + 0.9f * g * g + 0.05f * b, 0.0f, 1.0f),
          std::sqrt(b) * 0.7f + 0.3f * r * g};
}

struct Fixture {
  bench::ScratchFolder folder;
  std::vector<float> picture;  // RGBA, alpha 1
  std::vector<float> table;    // n x n*n RGBA texels
  std::string cubePath, rawPath;

  Fixture() {
    picture.resize(std::size_t{kWidth} * kHeight * 4);
    for (std::uint32_t y = 0; y < kHeight; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
        const float u = (x + 0.5f) / kWidth, v = (y + 0.5f) / kHeight;
        p[0] = u;
        p[1] = v;
        p[2] = 0.5f + 0.5f * std::sin(17.0f * u + 11.0f * v);
        p[3] = 1.0f;
      }
    table.resize(std::size_t{kPoints} * kPoints * kPoints * 4);
    cubePath = (folder.path() / "grade.cube").string();
    std::ofstream cube(cubePath);
    cube << "LUT_3D_SIZE " << kPoints << "\n";
    char line[96];
    for (std::uint32_t b = 0; b < kPoints; ++b)
      for (std::uint32_t g = 0; g < kPoints; ++g)
        for (std::uint32_t r = 0; r < kPoints; ++r) {
          const auto e = TableEntry(r / float(kPoints - 1), g / float(kPoints - 1), b / float(kPoints - 1));
          float* t = &table[(std::size_t{b} * kPoints * kPoints + std::size_t{g} * kPoints + r) * 4];
          t[0] = e[0], t[1] = e[1], t[2] = e[2], t[3] = 1.0f;
          std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", e[0], e[1], e[2]);
          cube << line;
        }
    cube.close();
    // ffmpeg's planar float frame: planes G, B, R.
    rawPath = (folder.path() / "frame.gbrpf32").string();
    std::vector<float> planes(std::size_t{kWidth} * kHeight * 3);
    const std::size_t n = std::size_t{kWidth} * kHeight;
    for (std::size_t i = 0; i < n; ++i) {
      planes[i] = picture[i * 4 + 1];
      planes[n + i] = picture[i * 4 + 2];
      planes[2 * n + i] = picture[i * 4 + 0];
    }
    std::ofstream raw(rawPath, std::ios::binary);
    raw.write(reinterpret_cast<const char*>(planes.data()), static_cast<std::streamsize>(planes.size() * 4));
  }

  std::string FfmpegInput() const {
    return "ffmpeg -v error -f rawvideo -pix_fmt gbrpf32le -s " + std::to_string(kWidth) + "x" +
           std::to_string(kHeight) + " ";
  }
  std::string Filter() const { return "-vf format=gbrpf32le,lut3d=" + cubePath + ":interp=tetrahedral "; }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

sc::MetalLutConstants Constants() {
  sc::MetalLutConstants k{};
  for (int c = 0; c < 3; ++c) k.domainScale[c] = 1.0f;
  k.domainMinAndSize[3] = kPoints;
  return k;
}

// Our pass over the picture into `out`.
void RunPass(zo::platform::WorkerPool& pool, Fixture& f, std::vector<float>& out) {
  const sc::KernelEntry* entry = sc::FindKernel("outputLutPass", {});
  const sc::MetalLutConstants k = Constants();
  sc::KernelArguments a;
  a.textures[0] = {reinterpret_cast<std::uint8_t*>(f.picture.data()), kWidth, kHeight, std::size_t{kWidth} * 16,
                   zo::platform::SoftGpuPixelFormat::kRgba32Float};
  a.textures[1] = {reinterpret_cast<std::uint8_t*>(out.data()), kWidth, kHeight, std::size_t{kWidth} * 16,
                   zo::platform::SoftGpuPixelFormat::kRgba32Float};
  a.textures[2] = {reinterpret_cast<std::uint8_t*>(f.table.data()), kPoints, kPoints * kPoints,
                   std::size_t{kPoints} * 16, zo::platform::SoftGpuPixelFormat::kRgba32Float};
  a.buffers[0] = {&k, sizeof k};
  a.gridWidth = kWidth;
  a.gridHeight = kHeight;
  std::string error;
  sc::DispatchKernel(pool, *entry, a, &error);
}

// The largest difference between our pass and ffmpeg's output; negative when
// ffmpeg could not run.
double MaxDifferenceFromFfmpeg(zo::platform::WorkerPool& pool, Fixture& f) {
  std::vector<float> ours(f.picture.size());
  RunPass(pool, f, ours);
  const std::string command = f.FfmpegInput() + "-i " + f.rawPath + " " + f.Filter() + "-f rawvideo -";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  const std::size_t n = std::size_t{kWidth} * kHeight;
  std::vector<float> planes(n * 3);
  const std::size_t got = std::fread(planes.data(), 4, planes.size(), pipe);
  if (pclose(pipe) != 0 || got != planes.size()) return -1;
  double worst = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float theirs[3] = {planes[2 * n + i], planes[i], planes[n + i]};
    for (int c = 0; c < 3; ++c) worst = std::max(worst, double(std::fabs(ours[i * 4 + c] - theirs[c])));
  }
  return worst;
}

void BM_OutputLutPass(benchmark::State& state) {
  Fixture& f = Shared();
  zo::platform::WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()));
  const double difference = MaxDifferenceFromFfmpeg(pool, f);
  std::vector<float> out(f.picture.size());
  for (auto _ : state) {
    RunPass(pool, f, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kHeight);
  state.counters["maxDiffVsFfmpeg"] = difference;
}

void BM_FfmpegLut3d(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string command = f.FfmpegInput() + "-stream_loop " + std::to_string(kFfmpegFrames - 1) + " -i " +
                              f.rawPath + " " + f.Filter() + "-f null -";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kFfmpegFrames * std::int64_t{kWidth} * kHeight);
}

void BM_MemcpyFloor(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<float> out(f.picture.size());
  for (auto _ : state) {
    std::memcpy(out.data(), f.picture.data(), f.picture.size() * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kHeight);
}

}  // namespace

BENCHMARK(BM_OutputLutPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegLut3d)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
