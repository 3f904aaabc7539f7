#include "reelmint/media/intermediate_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "reelmint/media/tests/test_media.h"
#include "zo/platform/file_identity.h"

namespace rmt::media {
namespace {

namespace fs = std::filesystem;
using State = IntermediateCache::AssetState;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Waits (bounded) for the maintenance thread to have applied a budget.
bool EventuallyEntries(const IntermediateCache& cache, uint64_t entries) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (cache.GetStats().entries != entries) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(IntermediateCache, KeysCarryPathAndIdentity) {
  zo::platform::FileIdentity identity;
  identity.size = 12;
  identity.modifiedNs = 34;
  identity.changedNs = 56;
  EXPECT_EQ(IntermediateCache::Key("/media/./a/../clip.mov", identity), L"/media/clip.mov#12#34#56");
  identity.present = true;
  identity.device = 2049;
  identity.fileId = L"1f";
  EXPECT_EQ(IntermediateCache::Key("/media/clip.mov", identity), L"/media/clip.mov#12#34#56#2049#1f");
  EXPECT_EQ(IntermediateCache::PathKey("/media//x/../clip.mov"), L"/media/clip.mov");
  // A path that is not valid UTF-8 keeps its bytes apart from another one.
  EXPECT_NE(IntermediateCache::PathKey(fs::path(std::string("/m/\xff"))),
            IntermediateCache::PathKey(fs::path(std::string("/m/\xfe"))));
}

TEST(IntermediateCache, WarmHitLeaseAndEviction) {
  const fs::path dir = testing::TestScratchDir("intermediate-cache");
  const fs::path a = dir / "a.bin", b = dir / "b.bin", c = dir / "c.bin";
  Write(a, Pattern(1000, 1));
  Write(b, Pattern(1000, 2));
  Write(c, Pattern(1000, 3));
  IntermediateCache cache(2500);

  ASSERT_TRUE(cache.WarmFile(a, 0));
  ASSERT_TRUE(cache.WarmFile(a, 0));  // a hit that renews the lease
  IntermediateCache::Stats s = cache.GetStats();
  EXPECT_EQ(s.entries, 1u);
  EXPECT_EQ(s.residentBytes, 1000u);
  EXPECT_EQ(s.hits, 1u);
  EXPECT_EQ(s.budgetBytes, 2500u);

  State state = State::Absent;
  const IntermediateCache::Buffer got = cache.Acquire(a, &state);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(*got, Pattern(1000, 1));
  EXPECT_EQ(state, State::Cached);

  // b, then c: a, used last before b was warmed, leaves for c; its lease is
  // gone because the Acquire above took it.
  ASSERT_TRUE(cache.WarmFile(b, 0));
  ASSERT_TRUE(cache.WarmFile(c, 0));
  s = cache.GetStats();
  EXPECT_EQ(s.entries, 2u);
  EXPECT_EQ(s.evictions, 1u);
  EXPECT_FALSE(cache.Contains(a));
  EXPECT_EQ(cache.Acquire(a, &state), nullptr);
  EXPECT_EQ(state, State::Absent);

  // b's lease outlives b's eviction and serves exactly one Acquire.
  ASSERT_TRUE(cache.WarmFile(a, 0));  // evicts b, the oldest
  EXPECT_EQ(cache.GetStats().entries, 2u);
  const IntermediateCache::Buffer leased = cache.Acquire(b, &state);
  ASSERT_NE(leased, nullptr);
  EXPECT_EQ(state, State::Leased);
  EXPECT_EQ(*leased, Pattern(1000, 2));
  EXPECT_EQ(cache.Acquire(b, &state), nullptr);
  EXPECT_EQ(state, State::Absent);

  // Remove and Clear drop entries and leases alike.
  cache.Remove(c);
  EXPECT_FALSE(cache.Contains(c));
  cache.Clear();
  EXPECT_FALSE(cache.Contains(a));
  EXPECT_EQ(cache.GetStats().entries, 0u);
}

TEST(IntermediateCache, AChangedFileIsNeverServed) {
  const fs::path dir = testing::TestScratchDir("intermediate-cache");
  const fs::path file = dir / "clip.bin";
  Write(file, Pattern(4096, 9));
  IntermediateCache cache(1 << 20);
  ASSERT_TRUE(cache.WarmFile(file, 0));
  ASSERT_TRUE(cache.Contains(file));

  struct Change {
    const char* name;
    void (*apply)(const fs::path&);
  } changes[] = {
      {"touched", [](const fs::path& f) {
         fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(3));
       }},
      {"rewritten with another size", [](const fs::path& f) { Write(f, Pattern(5000, 4)); }},
      {"replaced by another file of the same size", [](const fs::path& f) {
         const fs::path other = f.parent_path() / "other.bin";
         Write(other, Pattern(4096, 9));
         fs::rename(other, f);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ASSERT_TRUE(cache.WarmFile(file, 0));
    change.apply(file);
    State state = State::Cached;
    EXPECT_FALSE(cache.Contains(file));
    EXPECT_EQ(cache.Acquire(file, &state), nullptr);
    EXPECT_EQ(state, State::Absent);
  }
  // The new content is warmed under its new key.
  const IntermediateCache::Buffer fresh = cache.WarmAndAcquire(file, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(*fresh, Pattern(4096, 9));
}

TEST(IntermediateCache, WarmRefusals) {
  const fs::path dir = testing::TestScratchDir("intermediate-cache");
  const fs::path big = dir / "big.bin";
  Write(big, Pattern(3000, 5));
  Write(dir / "empty.bin", {});
  IntermediateCache cache(2000);
  EXPECT_FALSE(cache.WarmFile(dir / "missing.bin", 0));
  EXPECT_FALSE(cache.WarmFile(dir / "empty.bin", 0));
  EXPECT_FALSE(cache.WarmFile(dir, 0));  // a folder
  EXPECT_EQ(cache.WarmAndAcquire(dir / "missing.bin", 0), nullptr);

  // Larger than the budget: never held whole, only read ahead when the
  // budget covers the prefix.
  EXPECT_FALSE(cache.WarmFile(big, 0));
  EXPECT_TRUE(cache.WarmFile(big, 1500));
  EXPECT_FALSE(cache.WarmFile(big, 2500));
  EXPECT_FALSE(cache.Contains(big));
  EXPECT_EQ(cache.GetStats().entries, 0u);
  EXPECT_EQ(cache.GetStats().residentBytes, 0u);

  // A maxBytes at or above the size warms the whole file.
  cache.SetBudgetBytes(4000);
  EXPECT_TRUE(cache.WarmFile(big, 3000));
  EXPECT_TRUE(cache.Contains(big));
}

TEST(IntermediateCache, ABudgetOfZeroEmptiesTheEntriesButNotTheLeases) {
  const fs::path dir = testing::TestScratchDir("intermediate-cache");
  const fs::path a = dir / "a.bin", b = dir / "b.bin";
  Write(a, Pattern(1000, 1));
  Write(b, Pattern(1000, 2));
  IntermediateCache cache(4000);
  ASSERT_TRUE(cache.WarmFile(a, 0));
  ASSERT_TRUE(cache.WarmFile(b, 0));
  cache.SetBudgetBytes(1500);  // room for one: the older entry leaves
  ASSERT_TRUE(EventuallyEntries(cache, 1));
  EXPECT_EQ(cache.BudgetBytes(), 1500u);
  cache.SetBudgetBytes(0);
  ASSERT_TRUE(EventuallyEntries(cache, 0));
  EXPECT_EQ(cache.GetStats().residentBytes, 0u);
  State state = State::Absent;
  ASSERT_NE(cache.Acquire(a, &state), nullptr);
  EXPECT_EQ(state, State::Leased);
  ASSERT_NE(cache.Acquire(b, &state), nullptr);
  EXPECT_EQ(state, State::Leased);
  // Nothing is held whole under a budget of 0.
  EXPECT_FALSE(cache.WarmFile(a, 0));
  EXPECT_FALSE(cache.Contains(a));
}

TEST(IntermediateCache, ConcurrentWarmsStayWithinTheBudget) {
  const fs::path dir = testing::TestScratchDir("intermediate-cache");
  std::vector<fs::path> files;
  for (int i = 0; i < 16; ++i) {
    files.push_back(dir / ("f" + std::to_string(i) + ".bin"));
    Write(files.back(), Pattern(1000, static_cast<uint8_t>(i)));
  }
  IntermediateCache cache(5500);
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = next++; i < 64; i = next++) {
        const fs::path& file = files[static_cast<size_t>(i) % files.size()];
        if (const IntermediateCache::Buffer bytes = cache.WarmAndAcquire(file, 0)) {
          EXPECT_EQ(bytes->size(), 1000u);
        }
        EXPECT_LE(cache.GetStats().residentBytes, 5500u);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(cache.GetStats().entries, 5u);
}

}  // namespace
}  // namespace rmt::media
