// Peak pyramid of an hour of 48 kHz stereo, against sox's "stat" effect on
// the same file. Both read a 16-bit WAV from a scratch folder under $TMPDIR
// (else /tmp) that the benchmark writes first, so both read from the page
// cache; throughput is in samples per second (frames x channels).
//
//   BM_PeakPyramidFromWav   our reader + PeakAccumulator, default strides
//   BM_BuildPeakPyramid     BuildPeakPyramid on the decoded floats in memory
//   BM_SoxStat              `sox <file> -n stat`, run through the shell and timed

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include "bench/scratch_folder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zo/audio/native_audio_reader.h"
#include "zo/audio/native_audio_writer.h"
#include "zo/audio/peak_pyramid.h"

namespace {

namespace fs = std::filesystem;
using zo::audio::NativeAudioFormat;

constexpr uint32_t kRate = 48000;
constexpr uint16_t kChannels = 2;
constexpr uint64_t kFrames = uint64_t{kRate} * 3600;
constexpr uint32_t kBlockFrames = 65536;

using bench::ScratchFolder;

// An hour of two detuned tones with a slow swell, written once per run.
const fs::path& HourWav() {
  static ScratchFolder folder;
  static const fs::path path = [] {
    const fs::path file = folder.path() / "hour.wav";
    zo::audio::NativeAudioWriter writer;
    const NativeAudioFormat format{zo::audio::NativeAudioContainer::Wav,
                                   zo::audio::NativeAudioSampleEncoding::Integer, kRate, kChannels, 16};
    if (!writer.Open(file, format)) return fs::path();
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * kChannels);
    for (uint64_t done = 0; done < kFrames;) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kBlockFrames, kFrames - done));
      for (uint32_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(done + i) / kRate;
        const double swell = 0.5 + 0.4 * std::sin(t * 0.1);
        block[2 * i] = static_cast<float>(swell * std::sin(t * 2 * M_PI * 220.0));
        block[2 * i + 1] = static_cast<float>(swell * std::sin(t * 2 * M_PI * 221.5));
      }
      if (!writer.WriteFrames(block.data(), n)) return fs::path();
      done += n;
    }
    return writer.Finish() ? file : fs::path();
  }();
  return path;
}

void BM_PeakPyramidFromWav(benchmark::State& state) {
  const fs::path& file = HourWav();
  if (file.empty()) {
    state.SkipWithError("the test file could not be written");
    return;
  }
  std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * kChannels);
  for (auto _ : state) {
    zo::audio::NativeAudioReader reader;
    if (!reader.Open(file)) {
      state.SkipWithError("the test file could not be read");
      return;
    }
    zo::audio::PeakAccumulator accumulator(kRate, kChannels, zo::audio::kDefaultPeakStrides);
    while (const uint32_t n = reader.ReadFrames(block.data(), kBlockFrames)) {
      accumulator.AppendInterleaved(block.data(), n);
    }
    zo::audio::PeakPyramid pyramid = accumulator.Snapshot(true);
    benchmark::DoNotOptimize(pyramid.levels.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames * kChannels));
}
BENCHMARK(BM_PeakPyramidFromWav)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BuildPeakPyramid(benchmark::State& state) {
  const fs::path& file = HourWav();
  zo::audio::NativeAudioReader reader;
  if (file.empty() || !reader.Open(file)) {
    state.SkipWithError("the test file could not be read");
    return;
  }
  std::vector<float> samples(kFrames * kChannels);
  for (uint64_t done = 0; done < kFrames;) {
    const uint32_t n = reader.ReadFrames(samples.data() + done * kChannels, kBlockFrames);
    if (n == 0) break;
    done += n;
  }
  for (auto _ : state) {
    zo::audio::PeakPyramid pyramid =
        zo::audio::BuildPeakPyramid(samples.data(), kFrames, kRate, kChannels, zo::audio::kDefaultPeakStrides);
    benchmark::DoNotOptimize(pyramid.levels.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames * kChannels));
}
BENCHMARK(BM_BuildPeakPyramid)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SoxStat(benchmark::State& state) {
  const fs::path& file = HourWav();
  if (file.empty()) {
    state.SkipWithError("the test file could not be written");
    return;
  }
  // The scratch path is ours (mkdtemp), but quote it for the shell all the same.
  std::string quoted = "'";
  for (char c : file.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  const std::string command = "sox " + quoted + " -n stat 2>/dev/null";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) {
      state.SkipWithError("sox is not installed or failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames * kChannels));
}
BENCHMARK(BM_SoxStat)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
