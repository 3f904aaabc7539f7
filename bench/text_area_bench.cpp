// Keystroke latency of the text area: one typed character (an undo push with
// merging, the insertion, and the relayout that the next paint needs) in the
// middle of a 100,000- and a 1,000,000-character text of 80-character
// paragraphs, with and without soft wrapping. The goal is well under one
// frame (16 ms) per keystroke.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "zo/ui/text_area.h"

namespace {

using namespace zo;
using namespace zo::ui;

std::wstring MakeText(std::size_t characters) {
  static const std::wstring words[] = {L"lorem", L"ipsum", L"dolor", L"sit", L"amet", L"consectetur", L"elit"};
  std::wstring text;
  text.reserve(characters);
  std::size_t w = 0;
  std::size_t column = 0;
  while (text.size() < characters) {
    if (column > 72) {
      text += L'\n';
      column = 0;
      continue;
    }
    const std::wstring& word = words[w++ % 7];
    text += word;
    text += L' ';
    column += word.size() + 1;
  }
  text.resize(characters);
  return text;
}

void BM_TextAreaKeystroke(benchmark::State& state) {
  auto area = std::make_shared<TextArea>();
  area->SetWordWrap(state.range(1) != 0);
  area->Arrange(Rect{0, 0, 420, 600});
  std::int64_t now = 1'000'000;
  area->clockMs = [&now] { return now; };
  area->SetText(MakeText(static_cast<std::size_t>(state.range(0))), false);
  area->MoveCaret(area->Text().size() / 2, false);
  area->EnsureLayout();
  for (auto _ : state) {
    now += 120;
    area->PushUndo(true);
    area->Insert(L"x");
    area->EnsureLayout();
    if (area->Text().size() > static_cast<std::size_t>(state.range(0)) + 2000) {
      state.PauseTiming();
      area->SelectAll();
      area->SetText(MakeText(static_cast<std::size_t>(state.range(0))), false);
      area->MoveCaret(area->Text().size() / 2, false);
      area->EnsureLayout();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TextAreaKeystroke)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMicrosecond);

// Typing after a pause: every keystroke records an undo step of the whole
// text (the worst case for history cost).
void BM_TextAreaKeystrokeNewUndoStep(benchmark::State& state) {
  auto area = std::make_shared<TextArea>();
  area->Arrange(Rect{0, 0, 420, 600});
  std::int64_t now = 1'000'000;
  area->clockMs = [&now] { return now; };
  area->SetText(MakeText(static_cast<std::size_t>(state.range(0))), false);
  area->MoveCaret(area->Text().size() / 2, false);
  area->EnsureLayout();
  for (auto _ : state) {
    now += 1000;
    area->PushUndo(true);
    area->Insert(L"x");
    area->EnsureLayout();
  }
  state.counters["history_chars"] = static_cast<double>(area->HistoryCharacters());
}
BENCHMARK(BM_TextAreaKeystrokeNewUndoStep)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
