// LruByteCache with 10k resident entries under eviction pressure: every Put of
// a new key pushes the least recently used entry out. For comparison, the same
// workload on a cache that finds each victim by scanning all entries for the
// oldest stamp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

#include "zo/platform/lru_byte_cache.h"

namespace {

using Value = std::shared_ptr<const int>;
constexpr int kResident = 10000;
constexpr int kKeySpace = 20000;  // half of the keys are absent at any time

class ScanningCache {
 public:
  explicit ScanningCache(uint64_t budget) : budget_(budget) {}
  bool Put(int key, Value value, uint64_t cost, zo::platform::Retention) {
    std::lock_guard lock(mutex_);
    if (auto it = map_.find(key); it != map_.end()) {
      resident_ -= it->second.cost;
      map_.erase(it);
    }
    while (!map_.empty() && resident_ + cost > budget_) {
      auto victim = map_.begin();
      for (auto it = map_.begin(); it != map_.end(); ++it) {
        if (it->second.stamp < victim->second.stamp) victim = it;
      }
      resident_ -= victim->second.cost;
      map_.erase(victim);
    }
    resident_ += cost;
    map_[key] = {std::move(value), cost, ++clock_};
    return true;
  }
  std::optional<Value> Get(int key) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    it->second.stamp = ++clock_;
    return it->second.value;
  }

 private:
  struct E {
    Value value;
    uint64_t cost = 0, stamp = 0;
  };
  std::mutex mutex_;
  std::unordered_map<int, E> map_;
  uint64_t budget_, resident_ = 0, clock_ = 0;
};

using ListCache = zo::platform::LruByteCache<int, Value>;

std::vector<int> RandomKeys(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> key(0, kKeySpace - 1);
  std::vector<int> keys(n);
  for (int& k : keys) k = key(rng);
  return keys;
}

template <class Cache>
void Fill(Cache& cache) {
  const Value v = std::make_shared<const int>(1);
  for (int k = 0; k < kResident; ++k) cache.Put(k, v, 1, zo::platform::Retention::Normal);
}

template <class Cache>
void BM_PutUnderPressure(benchmark::State& state) {
  Cache cache(kResident);
  Fill(cache);
  const std::vector<int> keys = RandomKeys(1 << 16, 1);
  const Value v = std::make_shared<const int>(2);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache.Put(keys[i++ & 0xFFFF], v, 1, zo::platform::Retention::Normal));
  }
  state.SetItemsProcessed(state.iterations());
}

template <class Cache>
void BM_GetHalfHits(benchmark::State& state) {
  Cache cache(kResident);
  Fill(cache);
  const std::vector<int> keys = RandomKeys(1 << 16, 2);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(cache.Get(keys[i++ & 0xFFFF]));
  state.SetItemsProcessed(state.iterations());
}

// 80% lookups, 20% inserts that evict, on one cache shared by the threads.
template <class Cache>
void BM_MixedShared(benchmark::State& state) {
  static Cache* cache = nullptr;
  if (state.thread_index() == 0) {
    cache = new Cache(kResident);
    Fill(*cache);
  }
  const std::vector<int> keys = RandomKeys(1 << 16, 3 + uint32_t(state.thread_index()));
  const Value v = std::make_shared<const int>(3);
  size_t i = 0;
  for (auto _ : state) {
    const int key = keys[i++ & 0xFFFF];
    if (i % 5 == 0) {
      benchmark::DoNotOptimize(cache->Put(key, v, 1, zo::platform::Retention::Normal));
    } else {
      benchmark::DoNotOptimize(cache->Get(key));
    }
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete cache;
    cache = nullptr;
  }
}

BENCHMARK(BM_PutUnderPressure<ListCache>);
BENCHMARK(BM_PutUnderPressure<ScanningCache>);
BENCHMARK(BM_GetHalfHits<ListCache>);
BENCHMARK(BM_GetHalfHits<ScanningCache>);
BENCHMARK(BM_MixedShared<ListCache>)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_MixedShared<ScanningCache>)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
