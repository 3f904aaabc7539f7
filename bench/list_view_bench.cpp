// A list of 1,000,000 rows with three columns in a 900 x 700 view: one paint
// pass (into a renderer that only counts, and through the real off-screen
// cairo renderer), scrolled deep into the list, and hit testing a point.
// The cost must not depend on the row count: only visible rows are touched.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "zo/ui/list_view.h"
#include "zo/ui/renderer.h"

namespace {

using namespace zo;
using namespace zo::ui;

class CountingRenderer final : public Renderer {
 public:
  void FillRect(const Rect&, const Color&) override { ++calls; }
  void DrawRect(const Rect&, const Color&, float) override { ++calls; }
  void FillRoundedRect(const Rect&, const Color&, float) override { ++calls; }
  void DrawText(std::wstring_view, const Rect&, const Color&, float, bool, TextAlignment, ParagraphAlignment,
                bool) override {
    ++calls;
  }
  void PushClip(const Rect&, bool) override {}
  void PopClip() override {}
  std::size_t calls = 0;
};

std::shared_ptr<ListView> MakeList(std::size_t rows) {
  auto list = std::make_shared<ListView>();
  ListColumn name;
  name.id = L"name";
  name.title = L"Name";
  name.width = 1;
  name.stretch = true;
  ListColumn size;
  size.id = L"size";
  size.title = L"Size";
  size.width = 90;
  ListColumn kind;
  kind.id = L"kind";
  kind.title = L"Kind";
  kind.width = 120;
  list->SetColumns({name, size, kind});
  list->cellText = [](std::size_t row, const std::wstring& id) {
    if (id == L"name") return L"Clip " + std::to_wstring(row);
    if (id == L"size") return std::to_wstring(row % 9973) + L" MB";
    return std::wstring(L"Video");
  };
  list->cellTextKind = [](std::size_t, const std::wstring&) { return TextKind::Verbatim; };
  list->SetRowCount(rows);
  list->Arrange(Rect{0, 0, 900, 700});
  list->SetSelectedIndices({static_cast<int>(rows / 2), static_cast<int>(rows / 2 + 1)}, static_cast<int>(rows / 2),
                           false);
  list->ScrollToIndex(rows / 2, 0);
  return list;
}

void BM_ListPaintCounting(benchmark::State& state) {
  auto list = MakeList(static_cast<std::size_t>(state.range(0)));
  CountingRenderer r;
  for (auto _ : state) {
    list->OnPaint(r);
    benchmark::DoNotOptimize(r.calls);
  }
  state.counters["rows_painted"] = static_cast<double>(list->LastPaintedRowCount());
}
BENCHMARK(BM_ListPaintCounting)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_ListPaintCairo(benchmark::State& state) {
  auto list = MakeList(static_cast<std::size_t>(state.range(0)));
  Renderer r;
  if (!r.InitializeOffscreen(900, 700, 96)) {
    state.SkipWithError("no off-screen renderer");
    return;
  }
  for (auto _ : state) {
    r.BeginDraw();
    list->OnPaint(r);
    r.EndDraw();
  }
}
BENCHMARK(BM_ListPaintCairo)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ListHitTest(benchmark::State& state) {
  auto list = MakeList(static_cast<std::size_t>(state.range(0)));
  const Rect body = list->RowViewport();
  float y = body.y + 3;
  for (auto _ : state) {
    const ListView::HitContext hit = list->HitTestContext(Point{body.x + 40, y});
    benchmark::DoNotOptimize(hit.row);
    y += 7;
    if (y > body.y + body.height - 3) y = body.y + 3;
  }
}
BENCHMARK(BM_ListHitTest)->Arg(1000)->Arg(1'000'000);

}  // namespace
