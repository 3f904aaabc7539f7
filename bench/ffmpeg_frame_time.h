#pragma once
// Per-frame timing of an ffmpeg command line beside our own benchmarks: the
// command runs for 1 and for 31 frames and the difference over 30 is the cost
// of one frame without the tool's start-up.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace bench {

/// Seconds `command` took in the shell, or -1 when it failed.
inline double TimedCommandSeconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const auto end = std::chrono::steady_clock::now();
  return status == 0 ? std::chrono::duration<double>(end - start).count() : -1.0;
}

/// Sets each iteration's manual time to one frame's cost; `run(frames)` gives
/// the seconds of a run of that many frames or below 0 on failure.
template <typename Run>
void SetPerFrameTime(benchmark::State& state, Run run) {
  for (auto _ : state) {
    const double one = run(1);
    const double many = run(31);
    if (one < 0 || many < 0) {
      state.SkipWithError("ffmpeg did not run.");
      return;
    }
    state.SetIterationTime(std::max(many - one, 0.0) / 30.0);
  }
}

}  // namespace bench
