// Cost of interface text measurement: a MeasureUiText cache hit and a miss
// (a fresh text laid out with the text engine), and wrapping a 5,000-word
// paragraph, both with the greedy word wrapper (WrapUiText, which measures
// through the shared cache) and with the paragraph layout behind wrapped
// measurement and drawing (UAX #14 break opportunities, one layout per line).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "zo/ui/font_family.h"
#include "zo/ui/shipped_face.h"
#include "zo/ui/text_measure.h"
#include "zo/ui/text_paragraph.h"
#include "zo/ui/text_wrap.h"

namespace {

using zo::ui::kUiFontFamily;

// A deterministic paragraph of `words` words drawn from a small vocabulary.
std::wstring Paragraph(int words) {
  static const wchar_t* kWords[] = {L"timeline", L"clip",   L"render",     L"the",      L"audio",
                                    L"of",       L"export", L"marker",     L"keyframe", L"and",
                                    L"colour",   L"a",      L"transition", L"project",  L"waveform",
                                    L"in",       L"track",  L"selection",  L"preview",  L"to"};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::wstring text;
  for (int i = 0; i < words; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    if (i > 0) text += L' ';
    text += kWords[(state >> 33) % (sizeof kWords / sizeof kWords[0])];
  }
  return text;
}

void BM_MeasureUiTextHit(benchmark::State& state) {
  zo::ui::MeasureUiText(L"Export selection", 13, false, 1000000, kUiFontFamily, false, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zo::ui::MeasureUiText(L"Export selection", 13, false, 1000000, kUiFontFamily, false, false));
  }
}
BENCHMARK(BM_MeasureUiTextHit);

void BM_MeasureUiTextMiss(benchmark::State& state) {
  std::uint64_t n = 0;
  for (auto _ : state) {
    const std::wstring text = L"Export selection " + std::to_wstring(n++);
    benchmark::DoNotOptimize(zo::ui::MeasureUiText(text, 13, false, 1000000, kUiFontFamily, false, false));
  }
}
BENCHMARK(BM_MeasureUiTextMiss);

// The greedy wrapper from a cold cache, and again at once (most candidate
// lines were pushed out by the later ones: the cache holds 2048 entries).
void BM_WrapUiText5000WordsCold(benchmark::State& state) {
  const std::wstring text = Paragraph(5000);
  std::size_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    zo::ui::detail::ResetUiTextMeasureCache();
    state.ResumeTiming();
    lines = zo::ui::WrapUiText(text, 400, 13, false, kUiFontFamily, false).size();
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WrapUiText5000WordsCold)->Unit(benchmark::kMillisecond);

void BM_WrapUiText5000WordsRepeat(benchmark::State& state) {
  const std::wstring text = Paragraph(5000);
  zo::ui::WrapUiText(text, 400, 13, false, kUiFontFamily, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(zo::ui::WrapUiText(text, 400, 13, false, kUiFontFamily, false));
}
BENCHMARK(BM_WrapUiText5000WordsRepeat)->Unit(benchmark::kMillisecond);

// The paragraph layout: line breaks and one shaped layout per line.
void BM_WrapParagraph5000Words(benchmark::State& state) {
  const std::wstring text = Paragraph(5000);
  const zo::ui::Font font = zo::ui::Font::Create(zo::ui::CopyShippedFaceDescriptor("Inter-Regular"), 13);
  std::size_t lines = 0;
  for (auto _ : state) lines = zo::ui::WrapParagraph(text, font, 400).lines.size();
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WrapParagraph5000Words)->Unit(benchmark::kMillisecond);

}  // namespace
