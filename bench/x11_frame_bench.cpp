// One whole frame of a native window on the X server in $DISPLAY (Xvfb in
// practice): layout, paint through the cairo renderer and presentation of a
// 2,000-element window at 1920 x 1080, once through MIT-SHM and once through
// plain XPutImage transfers; and the presentation of a finished frame alone
// through each. Skipped when there is no display.
//
// The tree is a treemap of anchored tiles (as in ui_tree_bench), so every
// element is on screen and painted; each frame invalidates the root so the
// layout runs too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "zo/ui/element.h"
#include "zo/ui/native_window.h"
#include "zo/ui/native_window_backend.h"
#include "zo/ui/renderer.h"

namespace {

using namespace zo;
using namespace zo::ui;

class Tile final : public Element {
 public:
  explicit Tile(int index) : fill_{0.2f + 0.1f * static_cast<float>(index % 7), 0.3f, 0.4f, 1} {}
  void OnPaint(Renderer& r) override {
    r.FillRect(bounds, fill_);
    r.DrawRect(bounds, Color{0, 0, 0, 1}, 1);
  }

 private:
  Color fill_;
};

std::shared_ptr<Element> BuildTree(int count) {
  auto root = std::make_shared<Tile>(0);
  std::deque<std::pair<Element*, int>> open{{root.get(), 0}};
  int made = 1;
  while (made < count && !open.empty()) {
    auto [parent, depth] = open.front();
    open.pop_front();
    const int n = std::min(8, count - made);
    for (int i = 0; i < n; ++i) {
      auto child = std::make_shared<Tile>(made);
      Anchors& a = child->anchors;
      a.anchored = true;
      const float from = static_cast<float>(i) / static_cast<float>(n);
      const float to = static_cast<float>(i + 1) / static_cast<float>(n);
      if (depth % 2 == 0) {
        a.minX = from;
        a.maxX = to;
      } else {
        a.minY = from;
        a.maxY = to;
      }
      open.emplace_back(child.get(), depth + 1);
      parent->AddChild(std::move(child));
      ++made;
    }
  }
  return root;
}

void Frame(benchmark::State& state, bool sharedMemory) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X display (DISPLAY is not set)");
    return;
  }
  SetSharedMemoryPresentation(sharedMemory);
  NativeWindow window;
  if (!window.Create(L"Frame benchmark", 1920, 1080)) {
    state.SkipWithError("no native window");
    return;
  }
  const std::shared_ptr<Element> root = BuildTree(2000);
  window.SetRoot(root);
  window.Show();
  // The size the window manager granted, in pixels.
  window.PumpMessages(0);
  for (auto _ : state) {
    root->Invalidate(kDirtyAll);
    if (!window.RenderFrame(nullptr, nullptr)) {
      state.SkipWithError("the frame was not presented");
      break;
    }
  }
  state.counters["pixels"] = static_cast<double>(window.pixelWidth) * window.pixelHeight;
  SetSharedMemoryPresentation(true);
}

// The presentation alone: a finished 1920 x 1080 frame handed to the window.
void Present(benchmark::State& state, bool sharedMemory) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X display (DISPLAY is not set)");
    return;
  }
  SetSharedMemoryPresentation(sharedMemory);
  NativeWindow window;
  if (!window.Create(L"Present benchmark", 1920, 1080)) {
    state.SkipWithError("no native window");
    return;
  }
  window.Show();
  window.PumpMessages(0);
  const std::uint32_t width = 1920;
  const std::uint32_t height = 1080;
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 0x80);
  for (auto _ : state) {
    if (!window.Backend()->PresentFrame(pixels.data(), std::size_t{width} * 4, width, height)) {
      state.SkipWithError("the frame was not presented");
      break;
    }
  }
  SetSharedMemoryPresentation(true);
}

void BM_X11FrameSharedMemory(benchmark::State& state) { Frame(state, true); }
void BM_X11FramePutImage(benchmark::State& state) { Frame(state, false); }
void BM_X11PresentSharedMemory(benchmark::State& state) { Present(state, true); }
void BM_X11PresentPutImage(benchmark::State& state) { Present(state, false); }

BENCHMARK(BM_X11FrameSharedMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X11FramePutImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X11PresentSharedMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X11PresentPutImage)->Unit(benchmark::kMillisecond);

}  // namespace
