// TrimOutlines on one long curved path (10,000 cubic segments) against cairo
// flattening the same curve with its default tolerance. Both sides rebuild
// their input each iteration: the trim copies the outline, cairo replays the
// path into its context before cairo_copy_path_flat.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "reelmint/project/graphic_node.h"
#include "reelmint/project/graphic_outline_measure.h"

namespace {

using rmt::project::Outline;
using rmt::project::OutlineContour;
using rmt::project::OutlinePoint;

constexpr int kSegments = 10'000;

// A wave across a 1920-pixel canvas: each segment bends up or down.
Outline MakeWave() {
  OutlineContour contour;
  contour.vertices.reserve(kSegments + 1);
  const double step = 1920.0 / kSegments;
  for (int i = 0; i <= kSegments; ++i) {
    const double x = i * step;
    const double y = 540 + 200 * std::sin(i * 0.01);
    const double bend = (i % 2 ? 1 : -1) * 30;
    contour.vertices.push_back({{x, y}, {x - step / 3, y + bend}, {x + step / 3, y - bend}});
  }
  contour.vertices.front().in = contour.vertices.front().point;
  contour.vertices.back().out = contour.vertices.back().point;
  return {contour};
}

void BM_TrimOutlines(benchmark::State& state) {
  const Outline wave = MakeWave();
  for (auto _ : state) {
    Outline copy = wave;
    Outline* list[] = {&copy};
    rmt::project::TrimOutlines(list, 10, 90, 0, rmt::project::GraphicTrimMode::Simultaneous);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kSegments);
}

void BM_CairoCopyPathFlat(benchmark::State& state) {
  const Outline wave = MakeWave();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(surface);
  const auto& v = wave[0].vertices;
  for (auto _ : state) {
    cairo_new_path(cr);
    cairo_move_to(cr, v[0].point.x, v[0].point.y);
    for (size_t i = 1; i < v.size(); ++i) {
      cairo_curve_to(cr, v[i - 1].out.x, v[i - 1].out.y, v[i].in.x, v[i].in.y, v[i].point.x, v[i].point.y);
    }
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    benchmark::DoNotOptimize(flat->num_data);
    cairo_path_destroy(flat);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * kSegments);
}

BENCHMARK(BM_TrimOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoCopyPathFlat)->Unit(benchmark::kMillisecond);

}  // namespace
