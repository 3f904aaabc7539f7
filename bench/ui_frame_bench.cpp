// Cost of one representative interface frame on both drawing paths: a
// browser-like window of panels, about 1,000 text runs, 120 icons, 24 image
// thumbnails, separators and shapes, at 1920 x 1080 (scale 1) and
// 3840 x 2160 (scale 2, the same layout in dip).
//
//   - Bitmap: the renderer draws with cairo (one thread). The thumbnails are
//     drawn with the bitmap context's image draw on a second bitmap of the
//     same size, as the renderer has no image call of its own yet.
//   - Gpu: the same calls recorded into a display list, sealed, batched
//     through the glyph atlas (warm) and drawn by the UI kernels, either on
//     the calling thread or in row bands on the interactive worker pool.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zo/platform/worker_pool.h"
#include "zo/ui/batched_frame_drawer.h"
#include "zo/ui/display_list.h"
#include "zo/ui/glyph_atlas.h"
#include "zo/ui/image_slot_table.h"
#include "zo/ui/primitive_batcher.h"
#include "zo/ui/renderer.h"
#include "zo/ui/renderer_impl.h"

namespace {

using zo::Color;
using zo::Point;
using zo::Rect;
using zo::ui::Renderer;

constexpr char kIcon[] =
    "<svg viewBox=\"0 0 24 24\"><path d=\"M4 6h16M4 12h16M4 18h10\" /><circle cx=\"18\" cy=\"18\" r=\"3\"/></svg>";
constexpr char kFolder[] =
    "<svg viewBox=\"0 0 24 24\"><path d=\"M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H5a2 2 0 0 "
    "1-2-2z\"/></svg>";

constexpr int kThumbW = 64, kThumbH = 48;

const std::vector<std::uint32_t>& Thumbnail() {
  static const std::vector<std::uint32_t> pixels = [] {
    std::vector<std::uint32_t> p(kThumbW * kThumbH);
    for (int y = 0; y < kThumbH; ++y) {
      for (int x = 0; x < kThumbW; ++x) p[y * kThumbW + x] = 0xFF000000u | ((x * 4) << 16) | ((y * 5) << 8) | 128;
    }
    return p;
  }();
  return pixels;
}

// Thumbnail rectangles of the grid, in dip.
std::vector<Rect> ThumbnailRects() {
  std::vector<Rect> rects;
  for (int i = 0; i < 24; ++i) rects.push_back(Rect{1300.0f + (i % 4) * 150, 80.0f + (i / 4) * 130, 140, 105});
  return rects;
}

// The frame: toolbar, sidebar, a list of 48 rows of 16 columns of text,
// an inspector and a thumbnail grid with captions.
void DrawScene(Renderer& r) {
  const Color ground{0.11f, 0.12f, 0.14f, 1}, panel{0.16f, 0.17f, 0.2f, 1}, text{0.9f, 0.91f, 0.93f, 1};
  const Color dim{0.6f, 0.62f, 0.66f, 1}, accent{0.25f, 0.55f, 0.95f, 1};
  r.FillRect(Rect{0, 0, 1920, 1080}, ground);
  r.FillRect(Rect{0, 0, 1920, 48}, panel);
  for (int i = 0; i < 12; ++i) {
    r.FillRoundedRect(Rect{8.0f + i * 40, 8, 32, 32}, Color{0.2f, 0.21f, 0.25f, 1}, 6);
    r.DrawSvgIcon(i % 2 ? kIcon : kFolder, Rect{14.0f + i * 40, 14, 20, 20}, text);
  }
  r.DrawText(L"Library  \u2022  Summer 2026", Rect{600, 8, 400, 32}, text, 15, true, zo::TextAlignment::Center,
             zo::ParagraphAlignment::Center, false);
  r.FillRect(Rect{0, 48, 240, 1032}, panel);
  for (int i = 0; i < 40; ++i) {
    const float y = 60.0f + i * 25;
    r.DrawSvgIcon(i % 3 ? kFolder : kIcon, Rect{12, y + 2, 16, 16}, dim);
    r.DrawText(L"Folder " + std::to_wstring(i + 1), Rect{36, y, 160, 20}, text, 12, false,
               zo::TextAlignment::Leading, zo::ParagraphAlignment::Center, false);
    r.DrawText(std::to_wstring(i * 37 % 500), Rect{196, y, 36, 20}, dim, 11, false, zo::TextAlignment::Trailing,
               zo::ParagraphAlignment::Center, false);
  }
  r.FillRoundedRect(Rect{8, 60 + 5 * 25.0f, 224, 22}, Color{accent.r, accent.g, accent.b, 0.35f}, 4);
  static const wchar_t* kColumns[] = {L"IMG_0412.CR3", L"2026-07-14", L"14:22:07", L"6000 x 4000", L"ISO 400",
                                      L"f/2.8",        L"1/250 s",    L"35 mm",    L"Pick",        L"\u2605\u2605\u2605",
                                      L"Sony",         L"Edited",     L"24.6 MB",  L"sRGB",        L"Keywords",
                                      L"Beach"};
  for (int row = 0; row < 48; ++row) {
    const float y = 60.0f + row * 21;
    if (row % 2) r.FillRect(Rect{248, y, 1040, 21}, Color{1, 1, 1, 0.03f});
    for (int col = 0; col < 16; ++col) {
      std::wstring cell = kColumns[col];
      if (col == 0) cell = L"IMG_" + std::to_wstring(412 + row) + L".CR3";
      r.DrawText(cell, Rect{252.0f + col * 65, y, 63, 21}, col == 0 ? text : dim, 11, false,
                 zo::TextAlignment::Leading, zo::ParagraphAlignment::Center, false);
    }
    r.DrawLine(Point{248, y + 21}, Point{1288, y + 21}, Color{1, 1, 1, 0.06f}, 1);
  }
  for (const Rect& t : ThumbnailRects()) {
    r.FillRoundedRect(Rect{t.x - 4, t.y - 4, t.width + 8, t.height + 26}, panel, 6);
    r.DrawText(L"Thumbnail", Rect{t.x, t.y + t.height, t.width, 20}, dim, 11, false, zo::TextAlignment::Center,
               zo::ParagraphAlignment::Center, false);
  }
  for (int i = 0; i < 60; ++i) {
    r.DrawSvgIcon(kIcon, Rect{1300.0f + (i % 20) * 30, 880.0f + (i / 20) * 30, 18, 18}, accent);
  }
  r.FillCircle(Point{1880, 24}, 14, accent);
  r.DrawRoundedRect(Rect{1300, 990, 600, 70}, Color{1, 1, 1, 0.2f}, 8, 1);
  for (int i = 0; i < 20; ++i) {
    r.DrawText(L"Exposure " + std::to_wstring(i), Rect{1310.0f + (i % 5) * 118, 995.0f + (i / 5) * 15, 110, 15},
               text, 10, false, zo::TextAlignment::Leading, zo::ParagraphAlignment::Center, false);
  }
}

unsigned Height(int scale) { return 1080u * scale; }
unsigned Width(int scale) { return 1920u * scale; }

void BM_BitmapFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Renderer renderer;
  if (!renderer.InitializeOffscreen(Width(scale), Height(scale), 96.0f * scale)) {
    state.SkipWithError("no surface");
    return;
  }
  std::vector<std::uint8_t> second(std::size_t{Width(scale)} * Height(scale) * 4);
  const std::vector<Rect> thumbs = ThumbnailRects();
  for (auto _ : state) {
    renderer.BeginDraw();
    DrawScene(renderer);
    renderer.EndDraw();
    std::unique_ptr<zo::ui::DrawContext> context =
        zo::ui::CreateBitmapContext(second.data(), Width(scale), Height(scale), Width(scale) * 4, scale);
    for (const Rect& t : thumbs) context->DrawImage(t, Thumbnail().data(), kThumbW, kThumbH, 1);
    context->Flush();
    benchmark::DoNotOptimize(second.data());
  }
}

void BM_GpuFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const bool banded = state.range(1) != 0;
  Renderer renderer;  // records only: no bitmap frame is opened
  if (!renderer.InitializeOffscreen(Width(scale), Height(scale), 96.0f * scale)) {
    state.SkipWithError("no surface");
    return;
  }
  zo::ui::render::DisplayList list;
  zo::ui::render::GlyphAtlas atlas;
  zo::ui::render::PrimitiveBatcher batcher;
  zo::ui::render::ImageSlotTable images;
  zo::ui::render::BatchedFrameDrawer drawer;
  std::vector<std::uint8_t> target(std::size_t{Width(scale)} * Height(scale) * 4);
  const shaders::ui::TextureView view{target.data(), Width(scale), Height(scale), std::size_t{Width(scale)} * 4,
                                      shaders::ui::PixelFormat::BGRA8Unorm};
  const std::vector<Rect> thumbs = ThumbnailRects();
  zo::platform::WorkerPool* pool = banded ? &zo::platform::WorkerPool::Interactive() : nullptr;
  std::size_t runs = 0;
  for (auto _ : state) {
    list.Clear();
    atlas.BeginFrame();
    renderer.SetRecordingListForTesting(&list);
    DrawScene(renderer);
    renderer.SetRecordingListForTesting(nullptr);
    const std::uint32_t slot = images.AcquireImage(&Thumbnail(), 0, Thumbnail().data(), kThumbW, kThumbH, 1,
                                                   zo::ui::render::SlotAlpha::Opaque, false);
    for (const Rect& t : thumbs) list.AddImage(t, slot, 1);
    list.Seal();
    batcher.Build(list, &atlas, static_cast<float>(scale), false, false);
    drawer.Draw(batcher, list, &atlas, &images, static_cast<float>(scale), view, pool);
    runs = list.textRuns.size();
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["skipped"] = batcher.SkippedCount();
  state.counters["threads"] = banded ? zo::platform::RecommendedInteractiveThreadCount(std::thread::hardware_concurrency()) : 1;
}

BENCHMARK(BM_BitmapFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpuFrame)->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMillisecond);

}  // namespace
