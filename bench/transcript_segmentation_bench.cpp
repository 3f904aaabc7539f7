// Segmenting a long transcript into caption cues, as every caption reader
// does whenever it draws.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "reelmint/project/transcript_segmentation.h"

namespace {

using rmt::project::Transcript;
using rmt::project::TranscriptWord;

Transcript MakeTranscript(size_t wordCount) {
  static const wchar_t* const kWords[] = {L"the", L"quick", L"brown", L"fox", L"jumps", L"over", L"a",
                                          L"lazy", L"dog,", L"and", L"then", L"it", L"rests.", L"Why?"};
  Transcript transcript;
  long long t = 0;
  unsigned seed = 12345;
  for (size_t i = 0; i < wordCount; ++i) {
    seed = seed * 1103515245u + 12345u;
    const long long length = 50000000000LL + static_cast<long long>((seed >> 8) % 80000000000ULL);
    const bool pause = (seed >> 4) % 37 == 0;
    transcript.words.push_back(TranscriptWord{t, t + length, kWords[(seed >> 16) % 14], 1, false});
    t += length + (pause ? 160000000000LL : 10000000000LL);
  }
  return transcript;
}

void BM_SegmentTranscript20k(benchmark::State& state) {
  const Transcript transcript = MakeTranscript(20000);
  for (auto _ : state) {
    auto segmentation = rmt::project::SegmentTranscriptDocument(transcript);
    benchmark::DoNotOptimize(segmentation.cues.data());
  }
}
BENCHMARK(BM_SegmentTranscript20k)->Unit(benchmark::kMicrosecond);

void BM_SegmentExpandedWords20k(benchmark::State& state) {
  const Transcript transcript = MakeTranscript(20000);
  const auto rules = rmt::project::RulesForWords(transcript.words);
  for (auto _ : state) {
    auto cues = rmt::project::SegmentExpandedWords(transcript.words, transcript.breakTicks, rules);
    benchmark::DoNotOptimize(cues.data());
  }
}
BENCHMARK(BM_SegmentExpandedWords20k)->Unit(benchmark::kMicrosecond);

}  // namespace
