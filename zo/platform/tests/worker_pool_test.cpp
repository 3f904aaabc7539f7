#include "zo/platform/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace zo::platform {
namespace {

// A safety net only: every wait ends as soon as the awaited event happens; the
// deadline turns a broken pool into a failure instead of a hang.
constexpr auto kDeadline = std::chrono::seconds(10);

template <typename Predicate>
bool SpinUntil(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

struct Call {
  unsigned begin;
  unsigned end;
  std::thread::id thread;
};

// Records every call of a loop body, from any thread.
class Calls {
 public:
  void Add(unsigned begin, unsigned end) {
    std::lock_guard lock(mutex_);
    calls_.push_back({begin, end, std::this_thread::get_id()});
  }
  // The recorded ranges in ascending order.
  std::vector<std::pair<unsigned, unsigned>> Ranges() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<unsigned, unsigned>> ranges;
    for (const Call& call : calls_) ranges.emplace_back(call.begin, call.end);
    std::sort(ranges.begin(), ranges.end());
    return ranges;
  }
  std::vector<Call> All() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::vector<Call> calls_;
};

// A gate that loop bodies wait at until the test opens it.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kDeadline, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

using Ranges = std::vector<std::pair<unsigned, unsigned>>;

TEST(WorkerPoolTest, RecommendedInteractiveThreadCount) {
  const std::pair<uint32_t, unsigned> cases[] = {
      {0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {10, 5}, {12, 6}, {13, 6}, {64, 6},
  };
  for (const auto& [cores, size] : cases) EXPECT_EQ(RecommendedInteractiveThreadCount(cores), size) << cores;
}

TEST(WorkerPoolTest, RunsInlineWithoutWorkersOrWhenTheRangeIsOneChunk) {
  struct Case {
    size_t poolSize;
    uint32_t count;
    uint32_t minChunk;
    Ranges expected;
  } cases[] = {
      {0, 1000, 1, {{0, 1000}}},  // no workers
      {1, 1000, 1, {{0, 1000}}},  // no workers
      {4, 10, 10, {{0, 10}}},     // count equals minChunk
      {4, 0, 1, {}},              // nothing to do
      {4, 1, 0, {{0, 1}}},        // minChunk 0 counts as 1
  };
  for (const Case& c : cases) {
    WorkerPool pool(c.poolSize);
    Calls calls;
    pool.ForRange(c.count, c.minChunk, [&](unsigned b, unsigned e) { calls.Add(b, e); });
    EXPECT_EQ(calls.Ranges(), c.expected) << c.poolSize << " " << c.count << " " << c.minChunk;
    for (const Call& call : calls.All()) EXPECT_EQ(call.thread, std::this_thread::get_id());
  }
}

TEST(WorkerPoolTest, ChunksCoverTheRangeExactlyOnce) {
  struct Case {
    uint32_t count;
    uint32_t minChunk;
    unsigned chunk;  // expected length of every chunk but the last
  } cases[] = {
      {1000, 1, 63},     // ceil(1000 / (4 * 4)), the last chunk being (945, 1000)
      {1000, 200, 200},  // minChunk wins over the even split
      {17, 1, 2},
      // Chunks of 2^28: the sixteenth claim ends exactly at 2^32, so a 32-bit
      // claim counter would wrap to 0 and run the first chunk again.
      {std::numeric_limits<uint32_t>::max(), 1, 1u << 28},
  };
  WorkerPool pool(4);
  for (const Case& c : cases) {
    Calls calls;
    pool.ForRange(c.count, c.minChunk, [&](unsigned b, unsigned e) { calls.Add(b, e); });
    const Ranges ranges = calls.Ranges();
    ASSERT_FALSE(ranges.empty());
    uint64_t expectedBegin = 0;
    for (const auto& [begin, end] : ranges) {
      EXPECT_EQ(begin, expectedBegin) << c.count;
      const uint64_t expectedEnd = std::min<uint64_t>(expectedBegin + c.chunk, c.count);
      EXPECT_EQ(end, expectedEnd) << c.count;
      expectedBegin = expectedEnd;
    }
    EXPECT_EQ(expectedBegin, c.count);
    if (c.count == 1000 && c.minChunk == 1) {
      EXPECT_EQ(ranges.back(), std::make_pair(945u, 1000u));
    }
  }
}

TEST(WorkerPoolTest, WorkersAndTheCallerBothRunChunks) {
  WorkerPool pool(2);
  std::atomic<int> entered{0};
  Calls calls;
  // Whichever participant takes a chunk first holds it until the other one has
  // taken the second chunk, so neither can run both, whatever the scheduling.
  pool.ForRange(2, 1, [&](unsigned b, unsigned e) {
    ++entered;
    EXPECT_TRUE(SpinUntil([&] { return entered.load() >= 2; }));
    calls.Add(b, e);
  });
  const std::vector<Call> all = calls.All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0].thread, all[1].thread);
  EXPECT_EQ(calls.Ranges(), (Ranges{{0, 1}, {1, 2}}));
}

TEST(WorkerPoolTest, NestedLoopsRunInlineOnTheirOwnThread) {
  WorkerPool pool(4);
  std::atomic<int> outerCalls{0}, wrongInner{0};
  pool.ForRange(64, 1, [&](unsigned, unsigned) {
    ++outerCalls;
    const auto outerThread = std::this_thread::get_id();
    int innerCalls = 0;
    pool.ForRange(100, 1, [&](unsigned b, unsigned e) {
      ++innerCalls;
      if (b != 0 || e != 100 || std::this_thread::get_id() != outerThread) ++wrongInner;
    });
    if (innerCalls != 1) ++wrongInner;
  });
  EXPECT_EQ(outerCalls.load(), 16);  // 64 split into chunks of 4
  EXPECT_EQ(wrongInner.load(), 0);
}

TEST(WorkerPoolTest, ScopedSerialExecutionRunsLoopsInlineAndRestores) {
  WorkerPool pool(4);
  const auto callCount = [&] {
    std::atomic<int> n{0};
    pool.ForRange(1000, 1, [&](unsigned, unsigned) { ++n; });
    return n.load();
  };
  ASSERT_EQ(callCount(), 16);
  {
    ScopedSerialExecution serial(true);
    EXPECT_EQ(callCount(), 1);
    {
      ScopedSerialExecution unchanged(false);
      EXPECT_EQ(callCount(), 1) << "a scope with false changes nothing";
    }
    {
      ScopedSerialExecution nested(true);
      EXPECT_EQ(callCount(), 1);
    }
    EXPECT_EQ(callCount(), 1) << "the nested scope restores the state it found";
  }
  EXPECT_EQ(callCount(), 16);
  {
    ScopedSerialExecution unchanged(false);
    EXPECT_EQ(callCount(), 16);
  }
}

TEST(WorkerPoolTest, SeveralCallersShareOnePool) {
  WorkerPool pool(3);
  constexpr int kCallers = 4;
  constexpr uint32_t kCount = 20000;
  std::vector<uint64_t> sums(kCallers, 0);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) {
        std::atomic<uint64_t> sum{0};
        pool.ForRange(kCount, 16, [&](unsigned b, unsigned e) {
          uint64_t local = 0;
          for (unsigned k = b; k < e; ++k) local += k;
          sum += local;
        });
        sums[i] += sum.load();
      }
    });
  }
  for (std::thread& t : callers) t.join();
  const uint64_t once = uint64_t{kCount} * (kCount - 1) / 2;
  for (uint64_t sum : sums) EXPECT_EQ(sum, 20 * once);
}

TEST(WorkerPoolTest, ExceptionOnAWorkerReachesTheCallerAfterAllChunksStopped) {
  WorkerPool pool(2);
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> workerEntered{false};
  std::atomic<int> inBody{0};
  bool thrown = false;
  try {
    pool.ForRange(2, 1, [&](unsigned, unsigned) {
      ++inBody;
      if (std::this_thread::get_id() != caller) {
        workerEntered = true;
        --inBody;
        throw std::runtime_error("worker failed");
      }
      EXPECT_TRUE(SpinUntil([&] { return workerEntered.load(); }));
      --inBody;
    });
  } catch (const std::runtime_error& error) {
    thrown = true;
    EXPECT_STREQ(error.what(), "worker failed");
    EXPECT_EQ(inBody.load(), 0);
  }
  EXPECT_TRUE(thrown);

  // The worker survived and the pool still works.
  Calls calls;
  pool.ForRange(100, 1, [&](unsigned b, unsigned e) { calls.Add(b, e); });
  EXPECT_EQ(calls.Ranges().size(), 8u);
}

TEST(WorkerPoolTest, ExceptionOnTheCallerWaitsForRunningWorkerChunks) {
  WorkerPool pool(2);
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> workerEntered{false}, callerThrowing{false}, workerDone{false};
  bool thrown = false;
  try {
    pool.ForRange(2, 1, [&](unsigned, unsigned) {
      if (std::this_thread::get_id() == caller) {
        EXPECT_TRUE(SpinUntil([&] { return workerEntered.load(); }));
        callerThrowing = true;
        throw std::logic_error("caller failed");
      }
      workerEntered = true;
      EXPECT_TRUE(SpinUntil([&] { return callerThrowing.load(); }));
      // Still busy for a while after the caller's chunk has thrown.
      for (int i = 0; i < 2000; ++i) std::this_thread::yield();
      workerDone = true;
    });
  } catch (const std::logic_error& error) {
    thrown = true;
    EXPECT_STREQ(error.what(), "caller failed");
    EXPECT_TRUE(workerDone.load()) << "the call ended while a worker still ran its chunk";
  }
  EXPECT_TRUE(thrown);
}

TEST(WorkerPoolTest, OverflowingLoopsRunInlineAndKeepNestedLoopsInline) {
  WorkerPool pool(2);
  constexpr int kBlocked = 16;  // the most loops published at once
  Gate gate;
  std::atomic<int> callersInside{0};
  std::vector<std::thread> blocked;
  for (int i = 0; i < kBlocked; ++i) {
    blocked.emplace_back([&] {
      const auto self = std::this_thread::get_id();
      pool.ForRange(2, 1, [&](unsigned, unsigned) {
        if (std::this_thread::get_id() == self) ++callersInside;
        gate.Wait();
      });
    });
  }
  // A caller runs a body only after publishing its loop, so all sixteen are
  // published now.
  ASSERT_TRUE(SpinUntil([&] { return callersInside.load() == kBlocked; }));

  Calls outer, inner;
  EXPECT_THROW(pool.ForRange(100, 1, [&](unsigned b, unsigned e) {
    outer.Add(b, e);
    pool.ForRange(10, 1, [&](unsigned ib, unsigned ie) { inner.Add(ib, ie); });
    throw std::runtime_error("overflow body");
  }), std::runtime_error);
  EXPECT_EQ(outer.Ranges(), (Ranges{{0, 100}}));
  EXPECT_EQ(inner.Ranges(), (Ranges{{0, 10}}));

  gate.Open();
  for (std::thread& t : blocked) t.join();

  // The serial state of the overflow run was restored despite the exception.
  std::atomic<int> n{0};
  pool.ForRange(1000, 1, [&](unsigned, unsigned) { ++n; });
  EXPECT_EQ(n.load(), 8);
}

TEST(WorkerPoolTest, InteractivePoolIsOneSharedPool) {
  WorkerPool* fromOtherThread = nullptr;
  std::thread other([&] { fromOtherThread = &WorkerPool::Interactive(); });
  WorkerPool& pool = WorkerPool::Interactive();
  other.join();
  EXPECT_EQ(&pool, fromOtherThread);
  std::atomic<uint64_t> sum{0};
  pool.ForRange(1000, 1, [&](unsigned b, unsigned e) {
    for (unsigned k = b; k < e; ++k) sum += k;
  });
  EXPECT_EQ(sum.load(), 499500u);
}

}  // namespace
}  // namespace zo::platform
