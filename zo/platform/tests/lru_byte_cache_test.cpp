#include "zo/platform/lru_byte_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zo::platform {
namespace {

using Cache = LruByteCache<std::string, std::shared_ptr<const int>>;

std::shared_ptr<const int> V(int v) { return std::make_shared<const int>(v); }

std::string Keys(const Cache& cache, std::initializer_list<const char*> candidates) {
  std::string present;
  for (const char* k : candidates) {
    if (cache.Peek(k)) present += k;
  }
  return present;
}

TEST(LruByteCacheTest, PutRefusesFreeAndOversizedValues) {
  Cache cache(100);
  EXPECT_FALSE(cache.Put("a", V(1), 0, Retention::Normal));
  EXPECT_FALSE(cache.Peek("a"));
  EXPECT_TRUE(cache.Put("a", V(1), 10, Retention::Normal));
  EXPECT_FALSE(cache.Put("a", V(2), 101, Retention::Normal));
  EXPECT_EQ(*cache.Peek("a").value(), 1);
  EXPECT_TRUE(cache.Put("a", V(3), 100, Retention::Normal));
  EXPECT_EQ(*cache.Peek("a").value(), 3);
  EXPECT_EQ(cache.Stats().residentBytes, 100u);
  EXPECT_EQ(cache.Stats().entries, 1u);
}

TEST(LruByteCacheTest, EvictsLeastRecentlyUsed) {
  Cache plain(100);
  plain.Put("A", V(1), 40, Retention::Normal);
  plain.Put("B", V(2), 40, Retention::Normal);
  plain.Put("C", V(3), 40, Retention::Normal);
  EXPECT_EQ(Keys(plain, {"A", "B", "C"}), "BC");

  for (bool viaGet : {false, true}) {
    Cache touched(100);
    touched.Put("A", V(1), 40, Retention::Normal);
    touched.Put("B", V(2), 40, Retention::Normal);
    if (viaGet) {
      EXPECT_TRUE(touched.Get("A"));
    } else {
      EXPECT_TRUE(touched.Touch("A"));
    }
    touched.Put("C", V(3), 40, Retention::Normal);
    EXPECT_EQ(Keys(touched, {"A", "B", "C"}), "AC");
    EXPECT_EQ(touched.Stats().evictions, 1u);
    EXPECT_EQ(touched.Stats().normalEvictions, 1u);
  }
}

TEST(LruByteCacheTest, RetainedEntriesGoLast) {
  Cache cache(100);
  cache.Put("R", V(1), 60, Retention::Retained);
  cache.Put("N", V(2), 30, Retention::Normal);
  cache.Put("M", V(3), 30, Retention::Normal);
  EXPECT_EQ(Keys(cache, {"R", "N", "M"}), "RM");
  // Evicts M first (the only normal entry), then R.
  cache.Put("X", V(4), 80, Retention::Normal);
  EXPECT_EQ(Keys(cache, {"R", "N", "M", "X"}), "X");
  const LruByteCacheStats s = cache.Stats();
  EXPECT_EQ(s.evictions, 3u);
  EXPECT_EQ(s.normalEvictions, 2u);
  EXPECT_EQ(s.normalEntries, 1u);
  EXPECT_EQ(s.normalBytes, 80u);
}

TEST(LruByteCacheTest, RetentionSurvivesReplacementAndPromotion) {
  Cache cache(100);
  cache.Put("R", V(1), 50, Retention::Retained);
  cache.Put("R", V(2), 50, Retention::Normal);  // stays retained
  cache.Put("N", V(3), 50, Retention::Normal);
  cache.Put("O", V(4), 50, Retention::Normal);  // evicts N, not R
  EXPECT_EQ(Keys(cache, {"R", "N", "O"}), "RO");
  EXPECT_EQ(*cache.Peek("R").value(), 2);

  EXPECT_FALSE(cache.Promote("missing"));
  EXPECT_TRUE(cache.Promote("O"));
  EXPECT_TRUE(cache.Promote("O"));  // already retained: only a stamp
  EXPECT_EQ(cache.Stats().promotions, 1u);
  EXPECT_EQ(cache.Stats().normalEntries, 0u);
  // Both retained now; R is the older one.
  cache.Put("P", V(5), 50, Retention::Normal);
  EXPECT_EQ(Keys(cache, {"R", "O", "P"}), "OP");
}

TEST(LruByteCacheTest, CountersAndRemoval) {
  Cache cache(100);
  EXPECT_FALSE(cache.Get("x"));
  EXPECT_FALSE(cache.Peek("x"));
  EXPECT_FALSE(cache.Touch("x"));
  LruByteCacheStats s = cache.Stats();
  EXPECT_EQ(s.misses, 1u);
  EXPECT_EQ(s.hits, 0u);
  cache.Put("x", V(1), 10, Retention::Normal);
  cache.Put("y", V(2), 20, Retention::Retained);
  EXPECT_TRUE(cache.Get("x"));
  EXPECT_TRUE(cache.Peek("x"));
  EXPECT_TRUE(cache.Touch("x"));
  s = cache.Stats();
  EXPECT_EQ(s.hits, 1u);
  EXPECT_EQ(s.misses, 1u);

  EXPECT_TRUE(cache.Remove("x"));
  EXPECT_FALSE(cache.Remove("x"));
  s = cache.Stats();
  EXPECT_EQ(s.residentBytes, 20u);
  EXPECT_EQ(s.normalEntries, 0u);
  auto reservation = cache.TryReserve(30);
  ASSERT_TRUE(reservation);
  cache.Clear();
  s = cache.Stats();
  EXPECT_EQ(s.entries, 0u);
  EXPECT_EQ(s.residentBytes, 0u);
  EXPECT_EQ(s.reservedBytes, 30u);  // reservations and counters survive Clear
  EXPECT_EQ(s.hits, 1u);
}

TEST(LruByteCacheTest, ReservationsClaimRoom) {
  Cache cache(100);
  cache.Put("a", V(1), 25, Retention::Normal);
  cache.Put("b", V(2), 25, Retention::Normal);
  auto first = cache.TryReserve(70);
  ASSERT_TRUE(first);
  EXPECT_EQ(Keys(cache, {"a", "b"}), "b");
  EXPECT_EQ(cache.Stats().reservedBytes, 70u);
  // Only 30 bytes are left beside the reservation: everything is evicted and
  // it still fails.
  EXPECT_FALSE(cache.TryReserve(40));
  EXPECT_EQ(cache.Stats().entries, 0u);
  // A plain Put crowded out by the reservation fails too.
  EXPECT_FALSE(cache.Put("c", V(3), 31, Retention::Normal));
  EXPECT_FALSE(cache.TryReserve(0));
  EXPECT_FALSE(cache.TryReserve(101));

  EXPECT_TRUE(first->Commit("big", V(4), Retention::Normal));
  EXPECT_TRUE(first->empty());
  EXPECT_FALSE(first->Commit("again", V(5), Retention::Normal));
  LruByteCacheStats s = cache.Stats();
  EXPECT_EQ(s.reservedBytes, 0u);
  EXPECT_EQ(s.residentBytes, 70u);

  auto second = cache.TryReserve(50);  // evicts "big"
  ASSERT_TRUE(second);
  Cache::Reservation moved = std::move(*second);
  EXPECT_FALSE(second->Commit("x", V(6), Retention::Normal));
  EXPECT_EQ(cache.Stats().reservedBytes, 50u);
  {
    Cache::Reservation dropped = std::move(moved);
  }
  EXPECT_EQ(cache.Stats().reservedBytes, 0u);
  EXPECT_TRUE(cache.Put("full", V(7), 100, Retention::Normal));

  // Without enough reserved bytes nothing changes.
  EXPECT_FALSE(cache.CommitReserved("y", V(8), 10, Retention::Normal));
  EXPECT_EQ(Keys(cache, {"full", "y"}), "full");
}

TEST(LruByteCacheTest, BudgetChanges) {
  Cache cache(100);
  cache.Put("a", V(1), 30, Retention::Retained);
  cache.Put("b", V(2), 30, Retention::Normal);
  cache.Put("c", V(3), 30, Retention::Normal);
  cache.SetBudgetBytes(60);
  EXPECT_EQ(Keys(cache, {"a", "b", "c"}), "ac");
  cache.SetBudgetBytes(0);
  EXPECT_EQ(cache.Stats().entries, 0u);
  EXPECT_FALSE(cache.Put("d", V(4), 1, Retention::Normal));
  EXPECT_FALSE(cache.TryReserve(1));
  cache.SetBudgetBytes(10);
  EXPECT_TRUE(cache.Put("d", V(4), 10, Retention::Normal));
}

TEST(LruByteCacheTest, EvictedValuesStayWithTheirReaders) {
  Cache cache(10);
  cache.Put("a", V(42), 10, Retention::Normal);
  std::shared_ptr<const int> held = *cache.Get("a");
  cache.Put("b", V(1), 10, Retention::Normal);
  EXPECT_FALSE(cache.Peek("a"));
  EXPECT_EQ(*held, 42);
  EXPECT_EQ(held.use_count(), 1);
}

// The eviction order as the plain definition gives it: scan for the smallest
// stamp among normal entries, else among all. The cache must behave the same.
class ReferenceCache {
 public:
  explicit ReferenceCache(uint64_t budget) : budget_(budget) {}
  struct E {
    int value;
    uint64_t cost, stamp;
    Retention retention;
  };
  bool Room(uint64_t c) const {
    return budget_ != 0 && budget_ >= reserved_ && budget_ - reserved_ >= c && budget_ - reserved_ - c >= resident_;
  }
  void EvictOne() {
    bool anyNormal = false;
    for (auto& [k, e] : map_) anyNormal |= e.retention == Retention::Normal;
    auto victim = map_.end();
    for (auto it = map_.begin(); it != map_.end(); ++it) {
      if (anyNormal && it->second.retention != Retention::Normal) continue;
      if (victim == map_.end() || it->second.stamp < victim->second.stamp) victim = it;
    }
    if (victim == map_.end()) return;
    resident_ -= victim->second.cost;
    map_.erase(victim);
  }
  bool Put(int key, int value, uint64_t cost, Retention t) {
    if (cost == 0 || cost > budget_) return false;
    if (auto it = map_.find(key); it != map_.end()) {
      if (it->second.retention == Retention::Retained) t = Retention::Retained;
      resident_ -= it->second.cost;
      map_.erase(it);
    }
    while (!map_.empty() && !Room(cost)) EvictOne();
    if (!Room(cost)) return false;
    resident_ += cost;
    map_[key] = {value, cost, ++clock_, t};
    while (!map_.empty() && !Room(0)) EvictOne();
    return true;
  }
  std::optional<int> Get(int key) {
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    it->second.stamp = ++clock_;
    return it->second.value;
  }
  bool Promote(int key) {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    it->second.stamp = ++clock_;
    it->second.retention = Retention::Retained;
    return true;
  }
  bool Remove(int key) {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    resident_ -= it->second.cost;
    map_.erase(it);
    return true;
  }
  bool Reserve(uint64_t c) {
    if (c == 0 || c > budget_) return false;
    while (!map_.empty() && !Room(c)) EvictOne();
    if (!Room(c)) return false;
    reserved_ += c;
    return true;
  }
  bool Commit(int key, int value, uint64_t c, Retention t) {
    reserved_ -= c;
    return Put(key, value, c, t);
  }
  void Release(uint64_t c) { reserved_ -= c; }
  void SetBudget(uint64_t b) {
    budget_ = b;
    while (!map_.empty() && !Room(0)) EvictOne();
  }

  std::map<int, E> map_;
  uint64_t budget_, resident_ = 0, reserved_ = 0, clock_ = 0;
};

TEST(LruByteCacheTest, MatchesTheScanningDefinitionOnRandomOperations) {
  using IntCache = LruByteCache<int, int>;
  std::mt19937 rng(99);
  for (int round = 0; round < 6; ++round) {
    IntCache cache(200);
    ReferenceCache reference(200);
    std::vector<IntCache::Reservation> reservations;
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int step = 0; step < 1200; ++step) {
      const int key = pick(24);
      const Retention t = pick(5) == 0 ? Retention::Retained : Retention::Normal;
      switch (pick(12)) {
        case 0: case 1: case 2: {
          const uint64_t cost = uint64_t(pick(60));
          ASSERT_EQ(cache.Put(key, step, cost, t), reference.Put(key, step, cost, t));
          break;
        }
        case 3: case 4: case 5:
          ASSERT_EQ(cache.Get(key), reference.Get(key));
          break;
        case 6:
          ASSERT_EQ(cache.Touch(key), reference.Get(key).has_value());
          break;
        case 7:
          ASSERT_EQ(cache.Promote(key), reference.Promote(key));
          break;
        case 8:
          ASSERT_EQ(cache.Remove(key), reference.Remove(key));
          break;
        case 9: {
          const uint64_t cost = uint64_t(1 + pick(80));
          auto r = cache.TryReserve(cost);
          ASSERT_EQ(r.has_value(), reference.Reserve(cost));
          if (r) reservations.push_back(std::move(*r));
          break;
        }
        case 10:
          if (!reservations.empty()) {
            IntCache::Reservation r = std::move(reservations.back());
            reservations.pop_back();
            const uint64_t bytes = r.bytes();
            if (pick(2)) {
              ASSERT_EQ(r.Commit(key, step, t), reference.Commit(key, step, bytes, t));
            } else {
              reference.Release(bytes);
            }
          }
          break;
        case 11:
          if (pick(10) == 0) {
            const uint64_t budget = uint64_t(pick(260));
            cache.SetBudgetBytes(budget);
            reference.SetBudget(budget);
          }
          break;
      }
      const LruByteCacheStats s = cache.Stats();
      ASSERT_EQ(s.entries, reference.map_.size());
      ASSERT_EQ(s.residentBytes, reference.resident_);
      ASSERT_EQ(s.reservedBytes, reference.reserved_);
      uint64_t normalEntries = 0, normalBytes = 0;
      for (int k = 0; k < 24; ++k) {
        auto it = reference.map_.find(k);
        ASSERT_EQ(cache.Peek(k), it == reference.map_.end() ? std::nullopt : std::optional<int>(it->second.value));
        if (it != reference.map_.end() && it->second.retention == Retention::Normal) {
          ++normalEntries;
          normalBytes += it->second.cost;
        }
      }
      ASSERT_EQ(s.normalEntries, normalEntries);
      ASSERT_EQ(s.normalBytes, normalBytes);
    }
    for (auto& r : reservations) reference.Release(r.bytes());
    reservations.clear();
    EXPECT_EQ(cache.Stats().reservedBytes, 0u);
  }
}

TEST(LruByteCacheTest, ConcurrentUseKeepsTheBooksStraight) {
  // Each value records its own cost so the resident total can be checked.
  using CostCache = LruByteCache<int, std::shared_ptr<const uint64_t>>;
  constexpr uint64_t kBudget = 4000;
  constexpr int kKeys = 128;
  CostCache cache(kBudget);
  std::atomic<uint64_t> gets{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(1000 + t);
      auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
      for (int i = 0; i < 3000; ++i) {
        const int key = pick(kKeys);
        const uint64_t cost = 1 + uint64_t(pick(200));
        switch (pick(8)) {
          case 0: case 1:
            cache.Put(key, std::make_shared<const uint64_t>(cost), cost,
                      pick(8) == 0 ? Retention::Retained : Retention::Normal);
            break;
          case 2: case 3:
            if (auto v = cache.Get(key)) {
              EXPECT_GE(**v, 1u);
            }
            ++gets;
            break;
          case 4:
            cache.Touch(key);
            cache.Promote(pick(kKeys));
            break;
          case 5:
            cache.Remove(key);
            break;
          case 6:
            if (auto r = cache.TryReserve(cost)) {
              if (pick(2)) r->Commit(key, std::make_shared<const uint64_t>(cost), Retention::Normal);
            }
            break;
          case 7:
            if (pick(50) == 0) cache.SetBudgetBytes(kBudget / 2 + uint64_t(pick(int(kBudget))));
            break;
        }
      }
    });
  }
  for (auto& th : threads) th.join();

  const LruByteCacheStats s = cache.Stats();
  EXPECT_EQ(s.reservedBytes, 0u);
  EXPECT_LE(s.residentBytes, s.budgetBytes);
  EXPECT_EQ(s.hits + s.misses, gets.load());
  uint64_t sum = 0, count = 0;
  for (int k = 0; k < kKeys; ++k) {
    if (auto v = cache.Peek(k)) sum += **v, ++count;
  }
  EXPECT_EQ(sum, s.residentBytes);
  EXPECT_EQ(count, s.entries);
  EXPECT_GT(s.evictions, 0u);
}

}  // namespace
}  // namespace zo::platform
