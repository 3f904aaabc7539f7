// Applying a 3D .cube table to a 1080p frame of 16-bit RGB in place.
// Reported as items (pixels) per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "zo/core/cube_lut.h"

namespace {

constexpr size_t kWidth = 1920;
constexpr size_t kHeight = 1080;

// A smooth, non-trivial grade: a gentle S-curve with a warm cross-talk.
zo::color::CubeLut MakeTable(uint32_t n) {
  zo::color::CubeLut lut;
  lut.is3d = 1;
  lut.size = n;
  lut.values.reserve(static_cast<size_t>(n) * n * n);
  for (uint32_t b = 0; b < n; ++b) {
    for (uint32_t g = 0; g < n; ++g) {
      for (uint32_t r = 0; r < n; ++r) {
        const float d = static_cast<float>(n - 1);
        const float rf = r / d, gf = g / d, bf = b / d;
        auto s = [](float x) { return x * x * (3.0f - 2.0f * x); };
        lut.values.push_back({s(0.9f * rf + 0.1f * gf), s(gf), s(0.8f * bf + 0.2f * rf)});
      }
    }
  }
  return lut;
}

std::vector<uint16_t> MakeFrame() {
  std::vector<uint16_t> frame(kWidth * kHeight * 3);
  for (size_t y = 0; y < kHeight; ++y) {
    for (size_t x = 0; x < kWidth; ++x) {
      uint16_t* p = &frame[(y * kWidth + x) * 3];
      p[0] = static_cast<uint16_t>(x * 65535 / (kWidth - 1));
      p[1] = static_cast<uint16_t>(y * 65535 / (kHeight - 1));
      p[2] = static_cast<uint16_t>(((x ^ y) * 97) & 0xffff);
    }
  }
  return frame;
}

void BM_ApplyCubeLutRgb16(benchmark::State& state) {
  const zo::color::CubeLut lut = MakeTable(static_cast<uint32_t>(state.range(0)));
  const std::vector<uint16_t> source = MakeFrame();
  std::vector<uint16_t> frame = source;
  for (auto _ : state) {
    state.PauseTiming();
    frame = source;
    state.ResumeTiming();
    zo::color::ApplyCubeLutRgb16(lut, frame.data(), kWidth * kHeight, 1.0f);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kWidth * kHeight));
}
BENCHMARK(BM_ApplyCubeLutRgb16)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);

}  // namespace
