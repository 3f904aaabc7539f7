// What the first use of the built-in preset list costs against one 16.7 ms
// frame of a 60 Hz UI: the gallery's first paint pays for the whole build.
//
// FirstCall: the one GraphicPresetCatalog() call that builds the list (one
// iteration; every later call returns at once).
// Build: the same build (builders, category sort, text completion) run again
// and again, for a steadier figure.
// LaterCall: a call once the list exists.
#include <benchmark/benchmark.h>

#include "reelmint/project/graphic_preset_catalog.h"

namespace {

using rmt::project::BuildGraphicPresetCatalog;
using rmt::project::CatalogFontLookup;
using rmt::project::GraphicPresetBuildSteps;
using rmt::project::GraphicPresetCatalog;

void BM_FirstCall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GraphicPresetCatalog().data());
}
BENCHMARK(BM_FirstCall)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_Build(benchmark::State& state) {
  for (auto _ : state) {
    auto list = BuildGraphicPresetCatalog(GraphicPresetBuildSteps(), nullptr, CatalogFontLookup());
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_Build)->Unit(benchmark::kMicrosecond);

void BM_LaterCall(benchmark::State& state) {
  GraphicPresetCatalog();
  for (auto _ : state) benchmark::DoNotOptimize(GraphicPresetCatalog().data());
}
BENCHMARK(BM_LaterCall);

}  // namespace
