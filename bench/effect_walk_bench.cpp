// The layer effect walk over 1080p rows: a colour segment (Brightness
// Contrast, Color Adjust), a reading segment (Sharpen, Luma Key with choke)
// and a post-processing one (Vignette), each walked point by point and in
// spans. Reported as items (pixels) per second.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "shaders/compositor/effect_walk.h"

namespace {

using namespace shaders::compositor;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr std::uint32_t kRows = 16;

struct Fixture {
  std::vector<float> texels;
  LayerConstants constants{};
  std::vector<MetalEffect> records;
  EffectWalkInputs inputs;
  std::vector<Float2> uv;
  std::vector<Float4> out;

  explicit Fixture(int segment) : texels(std::size_t{kWidth} * kHeight * 4) {
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        float* p = &texels[(std::size_t{y} * kWidth + x) * 4];
        p[0] = 0.1f + 0.8f * x / kWidth;
        p[1] = 0.2f + 0.6f * y / kHeight;
        p[2] = ((x / 32 + y / 32) % 2) * 0.5f;
        p[3] = 1.0f;
      }
    }
    constants.sourceSize[0] = constants.outputSize[0] = kWidth;
    constants.sourceSize[1] = constants.outputSize[1] = kHeight;
    constants.sourcePremultiplied = 1;
    constants.sourceTransfer = 3;
    auto effect = [](std::uint32_t kind, std::initializer_list<std::pair<int, float>> slots) {
      MetalEffect e{};
      e.header[0] = kind;
      e.parameters[kEffectMixSlot / 4][kEffectMixSlot % 4] = 80.0f;
      for (const auto& [slot, value] : slots) e.parameters[slot / 4][slot % 4] = value;
      return e;
    };
    if (segment == 0) {
      records = {effect(kEffectBrightnessContrast, {{0, 5.0f}, {1, 20.0f}}),
                 effect(kEffectColorAdjust, {{0, 0.3f}, {1, 10.0f}, {2, 120.0f}, {3, 20.0f}})};
    } else if (segment == 1) {
      records = {effect(kEffectSharpen, {{0, 80.0f}}),
                 effect(kEffectLumaKey, {{0, 30.0f}, {1, 10.0f}, {4, 20.0f}})};
    } else {
      records = {effect(kEffectPostFirst + 2, {{0, 100.0f}, {1, 60.0f}, {2, 30.0f}, {3, 50.0f}, {4, 50.0f}})};
    }
    constants.effectCount = static_cast<std::uint32_t>(records.size());
    inputs.textures.source.texels = reinterpret_cast<std::uint8_t*>(texels.data());
    inputs.textures.source.width = kWidth;
    inputs.textures.source.height = kHeight;
    inputs.textures.source.rowBytes = std::size_t{kWidth} * 16;
    inputs.textures.source.format = zo::platform::SoftGpuPixelFormat::kRgba32Float;
    inputs.constants = &constants;
    inputs.effects = records.data();
    inputs.recordCount = constants.effectCount;
    for (std::uint32_t y = 0; y < kRows; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x)
        uv.push_back({(x + 0.5f) / kWidth, (y * 37 + 0.5f) / kHeight});
    out.resize(uv.size());
  }
};

void BM_WalkPointByPoint(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (std::size_t i = 0; i < f.uv.size(); ++i) f.out[i] = ApplyLayerEffects(f.inputs, f.uv[i]);
    benchmark::DoNotOptimize(f.out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.uv.size()));
}
BENCHMARK(BM_WalkPointByPoint)->Arg(0)->Arg(1)->Arg(2);

void BM_WalkSpans(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ApplyLayerEffectsSpan(f.inputs, false, f.uv.data(), static_cast<std::uint32_t>(f.uv.size()),
                          f.out.data());
    benchmark::DoNotOptimize(f.out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.uv.size()));
}
BENCHMARK(BM_WalkSpans)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
