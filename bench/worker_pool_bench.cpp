// WorkerPool::ForRange dispatch against a plain std::thread fan-out of the same
// loop with the same number of participants (the interactive pool's size: the
// caller plus its workers). Trivial bodies over 1k and 100k indices show the
// fixed cost of a dispatch; a medium body shows how much of it remains once each
// index does real work. A serial loop is given for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "zo/platform/worker_pool.h"

namespace {

using zo::platform::WorkerPool;

unsigned Participants() {
  return zo::platform::RecommendedInteractiveThreadCount(std::thread::hardware_concurrency());
}

void TrivialBody(std::vector<uint32_t>& out, unsigned begin, unsigned end) {
  for (unsigned i = begin; i < end; ++i) out[i] = i * 3u + 1u;
}

// About a microsecond of arithmetic per index.
void MediumBody(std::vector<uint32_t>& out, unsigned begin, unsigned end) {
  for (unsigned i = begin; i < end; ++i) {
    double x = i + 1.0;
    for (int k = 0; k < 64; ++k) x = std::sqrt(x * 1.0001 + k);
    out[i] = static_cast<uint32_t>(x);
  }
}

using Body = void (*)(std::vector<uint32_t>&, unsigned, unsigned);

template <Body body>
void BM_Serial(benchmark::State& state) {
  const auto count = static_cast<unsigned>(state.range(0));
  std::vector<uint32_t> out(count);
  for (auto _ : state) {
    body(out, 0, count);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

template <Body body>
void BM_Pool(benchmark::State& state) {
  const auto count = static_cast<unsigned>(state.range(0));
  std::vector<uint32_t> out(count);
  WorkerPool& pool = WorkerPool::Interactive();
  for (auto _ : state) {
    pool.ForRange(count, 1, [&](unsigned begin, unsigned end) { body(out, begin, end); });
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Starts participants - 1 threads per loop, each on one contiguous slice; the
// calling thread takes the last slice and joins the rest.
template <Body body>
void BM_ThreadFanOut(benchmark::State& state) {
  const auto count = static_cast<unsigned>(state.range(0));
  const unsigned participants = Participants();
  std::vector<uint32_t> out(count);
  std::vector<std::thread> threads;
  threads.reserve(participants);
  for (auto _ : state) {
    const unsigned slice = (count + participants - 1) / participants;
    for (unsigned p = 0; p + 1 < participants; ++p) {
      const unsigned begin = std::min(count, p * slice);
      const unsigned end = std::min(count, begin + slice);
      threads.emplace_back([&out, begin, end] { body(out, begin, end); });
    }
    body(out, std::min(count, (participants - 1) * slice), count);
    for (std::thread& t : threads) t.join();
    threads.clear();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_Serial<TrivialBody>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Pool<TrivialBody>)->Arg(1000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_ThreadFanOut<TrivialBody>)->Arg(1000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_Serial<MediumBody>)->Arg(10000);
BENCHMARK(BM_Pool<MediumBody>)->Arg(10000)->UseRealTime();
BENCHMARK(BM_ThreadFanOut<MediumBody>)->Arg(10000)->UseRealTime();

}  // namespace
