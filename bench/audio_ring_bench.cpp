// Throughput of the audio ring buffer carrying stereo frames from a producer
// thread to a consumer thread, against a plain memcpy of the same frames in the
// same block size into a buffer of the ring's size.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "zo/audio/audio_ring_buffer.h"

namespace {

constexpr int kChannels = 2;
constexpr uint64_t kCapacity = 4096;
constexpr uint64_t kBlock = 512;
constexpr uint64_t kFramesPerIteration = 1 << 18;

void BM_RingBufferTwoThreads(benchmark::State& state) {
  zo::audio::AudioRingBuffer ring(kCapacity, kChannels);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> consumed{0};
  std::thread consumer([&] {
    std::vector<float> out(kBlock * kChannels);
    uint64_t total = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      const uint64_t n = ring.Read(out.data(), kBlock);
      if (n == 0) continue;
      total += n;
      consumed.store(total, std::memory_order_release);
    }
  });
  std::vector<float> in(kBlock * kChannels, 0.25f);
  uint64_t produced = 0;
  for (auto _ : state) {
    const uint64_t target = produced + kFramesPerIteration;
    while (produced < target) produced += ring.Write(in.data(), std::min(kBlock, target - produced));
    while (consumed.load(std::memory_order_acquire) < target) {
    }
  }
  stop.store(true);
  consumer.join();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFramesPerIteration));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFramesPerIteration * kChannels * sizeof(float)));
}
BENCHMARK(BM_RingBufferTwoThreads)->UseRealTime();

void BM_MemcpySameFrames(benchmark::State& state) {
  std::vector<float> in(kBlock * kChannels, 0.25f);
  std::vector<float> out(kCapacity * kChannels);
  for (auto _ : state) {
    uint64_t slot = 0;
    for (uint64_t done = 0; done < kFramesPerIteration; done += kBlock) {
      std::memcpy(out.data() + slot * kChannels, in.data(), kBlock * kChannels * sizeof(float));
      slot = (slot + kBlock) % kCapacity;
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFramesPerIteration));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFramesPerIteration * kChannels * sizeof(float)));
}
BENCHMARK(BM_MemcpySameFrames)->UseRealTime();

}  // namespace
