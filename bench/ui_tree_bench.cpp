// Element trees of 2,000 and 10,000 elements in a headless host: a whole
// layout and paint pass (into a counting renderer, and through the real
// off-screen cairo renderer at 1280 x 800), the bare hit test at a point, and
// a whole synthetic pointer move (clean-up of stale targets, hit test, hover
// change, enter and move events).
//
// The tree is a treemap: each element splits its parent's area among up to
// eight anchored children, alternating horizontal and vertical strips, so
// every element is on screen, painted and reachable by hit testing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "zo/ui/accessibility_scope.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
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

// Counts draw calls and does nothing else: the cost of walking the tree.
class CountingRenderer final : public Renderer {
 public:
  void FillRect(const Rect&, const Color&) override { ++calls; }
  void DrawRect(const Rect&, const Color&, float) override { ++calls; }
  void PushOpacity(float) override { ++calls; }
  void PopOpacity() override { ++calls; }
  void PushClip(const Rect&, bool) override { ++calls; }
  void PopClip() override { ++calls; }
  std::uint64_t calls = 0;
};

constexpr int kFanOut = 8;

std::shared_ptr<Element> BuildTree(int count) {
  auto root = std::make_shared<Tile>(0);
  std::deque<std::pair<Element*, int>> open{{root.get(), 0}};
  int made = 1;
  while (made < count && !open.empty()) {
    auto [parent, depth] = open.front();
    open.pop_front();
    const int n = std::min(kFanOut, count - made);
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

// Deterministic pointer positions over the 1280 x 800 client area.
std::vector<Point> Points() {
  std::vector<Point> points;
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 1024; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const float x = static_cast<float>((state >> 33) % 1280);
    const float y = static_cast<float>((state >> 13) % 800);
    points.push_back(Point{x, y});
  }
  return points;
}

struct Fixture {
  explicit Fixture(int count) {
    host.Create(1280, 800, 96, nullptr);
    host.SetRoot(BuildTree(count));
    host.Layout();
  }
  HeadlessHost host;
};

void BM_LayoutAndPaintCounting(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  CountingRenderer r;
  for (auto _ : state) {
    f.host.Layout();
    f.host.root->Paint(r);
  }
  benchmark::DoNotOptimize(r.calls);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutAndPaintCounting)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LayoutOnly(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) f.host.Layout();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutOnly)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RenderOffscreen(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  double layout = 0, paint = 0, end = 0;
  for (auto _ : state) {
    if (!f.host.Render()) state.SkipWithError("render failed");
    layout += f.host.layoutMs;
    paint += f.host.paintMs;
    end += f.host.endMs;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["layout_ms"] = layout / n;
  state.counters["paint_ms"] = paint / n;
  state.counters["end_ms"] = end / n;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenderOffscreen)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  const std::vector<Point> points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.host.HitTest(points[i]));
    i = (i + 1) % points.size();
  }
}
BENCHMARK(BM_HitTest)->Arg(2000)->Arg(10000);

// The interaction check a pointer dispatch makes around every handler: it
// looks up the topmost focus scope, a walk of the whole tree.
void BM_CanInteract(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  const std::vector<Point> points = Points();
  std::vector<Element*> hits;
  for (const Point& p : points) hits.push_back(f.host.HitTest(p));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CanInteractAccessibly(f.host.root.get(), hits[i]));
    i = (i + 1) % hits.size();
  }
}
BENCHMARK(BM_CanInteract)->Arg(2000)->Arg(10000);

void BM_PointerMove(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  const std::vector<Point> points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.host.PointerMove(points[i], kKeyModNone));
    i = (i + 1) % points.size();
  }
}
BENCHMARK(BM_PointerMove)->Arg(2000)->Arg(10000);

}  // namespace
