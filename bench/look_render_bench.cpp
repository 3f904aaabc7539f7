// RenderLook on a 1080p frame: the default look (identity) and two heavy
// presets, serially and with rows split over std::threads through
// LookRenderJob. Reported as items (pixels) per second; ns/pixel is the
// inverse.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "zo/core/look_document.h"
#include "zo/core/look_image.h"
#include "zo/core/look_payload.h"
#include "zo/core/look_presets.h"
#include "zo/core/look_renderer.h"

namespace {

using zo::look::LookImage;
using zo::look::LookPayload;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

LookImage MakeFrame() {
  LookImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 3);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      float* p = &image.pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
      const float u = (x + 0.5f) / kWidth;
      const float v = (y + 0.5f) / kHeight;
      p[0] = 0.02f + 0.9f * u * u;
      p[1] = 0.03f + 0.7f * v;
      p[2] = 0.05f + 0.5f * (1.0f - u) * (0.5f + 0.5f * std::sin(v * 9.0f));
      if (((x / 40) + (y / 40)) % 17 == 0) p[0] = p[1] = p[2] = 3.0f;  // highlights
    }
  }
  return image;
}

// 0: defaults; 1: "Anamorphic Blue" (lens, diffusion, bloom, streaks,
// soften, squeeze, aberration, print); 2: "Second Run" (grade, halation,
// grain, dust, scratches, print).
LookPayload Look(int which) {
  if (which == 0) return LookPayload::Defaults();
  const wchar_t* name = which == 1 ? L"Anamorphic Blue" : L"Second Run";
  LookPayload payload =
      zo::look::ResolveLookPreset(zo::look::LookPresetCatalog()[static_cast<size_t>(zo::look::FindLookPreset(name))]);
  payload.slots[zo::look::kLookSlotFrameSeed] = 1234.0f / 65536.0f;
  payload.slots[zo::look::kLookSlotFramePhase] = 400.0f;
  return payload;
}

void BM_RenderLookSerial(benchmark::State& state) {
  const LookImage source = MakeFrame();
  const LookPayload look = Look(static_cast<int>(state.range(0)));
  LookImage image;
  for (auto _ : state) {
    state.PauseTiming();
    image = source;
    state.ResumeTiming();
    zo::look::RenderLook(image, look);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_RenderLookRowSplit(benchmark::State& state) {
  const LookImage source = MakeFrame();
  const LookPayload look = Look(static_cast<int>(state.range(0)));
  const uint32_t threads = static_cast<uint32_t>(state.range(1));
  LookImage image;
  for (auto _ : state) {
    state.PauseTiming();
    image = source;
    state.ResumeTiming();
    // The pyramid is built serially, as RenderLook does; the rows are split.
    const zo::look::LookPyramid pyramid =
        zo::look::LookNeedsPyramid(look) ? zo::look::BuildLookPyramid(image) : zo::look::LookPyramid{};
    const zo::look::LookRenderJob job(image, look, pyramid);
    std::vector<std::thread> workers;
    const uint32_t band = (kHeight + threads - 1) / threads;
    for (uint32_t t = 0; t < threads; ++t) {
      const uint32_t begin = t * band;
      const uint32_t end = std::min(kHeight, begin + band);
      workers.emplace_back([&job, &image, begin, end] { job.RenderRows(image, begin, end); });
    }
    for (std::thread& w : workers) w.join();
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_RenderLookSerial)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderLookRowSplit)
    ->Args({0, 8})
    ->Args({1, 8})
    ->Args({2, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
