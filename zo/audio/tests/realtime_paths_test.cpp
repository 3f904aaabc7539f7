// The real-time paths (the output device's render callback, the ring buffer, the
// level meter and the sample snapshot) must neither allocate nor lock. This test
// binary replaces the global allocator and pthread_mutex_lock with counting
// versions that count only on a thread that has armed them.

#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "zo/audio/audio_level_meter.h"
#include "zo/audio/audio_ring_buffer.h"
#include "zo/audio/audio_sample_snapshot.h"
#include "zo/audio/null_audio_backend.h"
#include "zo/audio/output_audio_device.h"

namespace {

thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};
std::atomic<int> gLocks{0};

void* CountedAlloc(std::size_t size) {
  if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

#pragma GCC diagnostic push
// GCC cannot see that these functions pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

// The thread sanitizer brings its own pthread_mutex_lock; there the lock count
// is not taken (the allocation count still is).
#if !defined(__SANITIZE_THREAD__)
#define ZO_COUNT_LOCKS 1
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  using Lock = int (*)(pthread_mutex_t*);
  static const Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  if (tCounting) gLocks.fetch_add(1, std::memory_order_relaxed);
  return real(mutex);
}
#endif

namespace zo::audio {
namespace {

struct Counting {
  Counting() {
    gAllocations.store(0);
    gLocks.store(0);
    tCounting = true;
  }
  ~Counting() { tCounting = false; }
};

TEST(RealtimePaths, TheCountersSeeAllocationsAndLocks) {
  {
    Counting counting;
    std::vector<int>* leak = new std::vector<int>(3);
    delete leak;
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
  }
  EXPECT_GE(gAllocations.load(), 1);
#ifdef ZO_COUNT_LOCKS
  EXPECT_EQ(gLocks.load(), 1);
#endif
}

TEST(RealtimePaths, RenderCallbackNeitherAllocatesNorLocks) {
  auto backend = std::make_unique<NullAudioBackend>();
  auto script = backend->GetScript();
  auto clock = backend->GetClock();
  script->outputs = {AudioBackendDevice{"out", "Out", true, 48000, 2}};
  OutputAudioDevice device(std::move(backend));
  AudioRingBuffer ring(4096, 2);
  ASSERT_TRUE(device.Start(48000, 2, &ring));

  std::vector<float> in(300 * 2, 0.5f);
  std::vector<float> interleaved(512 * 2);
  std::vector<float> left(512), right(512);
  float* one[] = {interleaved.data()};
  float* two[] = {left.data(), right.data()};
  AudioSampleSnapshot snapshot;
  auto window = std::make_unique<AudioSampleWindow>();
  {
    Counting counting;
    for (int i = 0; i < 8; ++i) {
      ring.Write(in.data(), 300);                // producer side
      ASSERT_TRUE(clock->PumpInto(one, 1, 512));  // short: underrun path
      ring.Write(in.data(), 300);
      ASSERT_TRUE(clock->PumpInto(two, 2, 256));  // planar path
      snapshot.PublishInterleaved(interleaved.data(), 512, 2);
      snapshot.ReadLatest(*window);
      ring.WritePlanar(two, 64);
      ring.ReadPlanar(two, 64);
      ring.WriteSilence(16);
    }
    device.PlayedFramesAt(std::chrono::steady_clock::now());
    device.TakeLevels();
  }
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(gLocks.load(), 0);
  EXPECT_GT(device.Underruns(), 0u);
}

}  // namespace
}  // namespace zo::audio
