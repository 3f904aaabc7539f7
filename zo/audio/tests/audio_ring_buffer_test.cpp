#include "zo/audio/audio_ring_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zo::audio {
namespace {

// Frames whose samples encode frame number and channel, so any misplaced or
// reordered sample shows.
std::vector<float> Frames(uint64_t first, uint64_t count, int channels) {
  std::vector<float> out;
  for (uint64_t f = first; f < first + count; ++f) {
    for (int c = 0; c < channels; ++c) out.push_back(static_cast<float>(f * 10 + static_cast<uint64_t>(c)));
  }
  return out;
}

TEST(AudioRingBuffer, ClampsSizeAndKeepsCountersOnSeparateLines) {
  AudioRingBuffer ring(0, 0);
  EXPECT_EQ(ring.Capacity(), 1u);
  EXPECT_EQ(ring.Channels(), 1);
  EXPECT_EQ(ring.WritableFrames(), 1u);
  EXPECT_EQ(alignof(AudioRingBuffer), 64u);

  auto heap = std::make_unique<AudioRingBuffer>(8, 2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(heap.get()) % 64, 0u);
  float zero[2] = {1, 1};
  EXPECT_EQ(heap->WriteSilence(1), 1u);
  EXPECT_EQ(heap->Read(zero, 1), 1u);
  EXPECT_EQ(zero[0], 0.0f);
}

// A size whose sample count does not fit 64 bits fails construction; it must
// not wrap around to a small storage that writes would then run past.
TEST(AudioRingBuffer, OversizedStorageFailsConstruction) {
  const uint64_t wraps = (uint64_t{1} << 62) + 1;  // x 4 channels = 2^64 + 4
  EXPECT_THROW(AudioRingBuffer(wraps, 4), std::exception);
  EXPECT_THROW(AudioRingBuffer(UINT64_MAX, 2), std::exception);
  EXPECT_THROW(AudioRingBuffer(uint64_t{1} << 62, 1), std::exception);
}

TEST(AudioRingBuffer, WriteStoresOnlyWhatFits) {
  AudioRingBuffer ring(8, 2);
  const auto first = Frames(0, 3, 2);
  ASSERT_EQ(ring.Write(first.data(), 3), 3u);
  const auto more = Frames(3, 10, 2);
  EXPECT_EQ(ring.Write(more.data(), 10), 5u);
  EXPECT_EQ(ring.ReadableFrames(), 8u);
  EXPECT_EQ(ring.WritableFrames(), 0u);
  EXPECT_EQ(ring.Write(more.data(), 1), 0u);

  std::vector<float> out(16 + 2, -7.0f);
  EXPECT_EQ(ring.Read(out.data(), 9), 8u);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 16), Frames(0, 8, 2));
  EXPECT_EQ(out[16], -7.0f) << "nothing is written past the frames read";
}

TEST(AudioRingBuffer, WrapsAcrossTheEndOfStorage) {
  AudioRingBuffer ring(5, 3);
  std::vector<float> out(5 * 3);
  const auto a = Frames(0, 4, 3);
  ASSERT_EQ(ring.Write(a.data(), 4), 4u);
  ASSERT_EQ(ring.Read(out.data(), 3), 3u);
  const auto b = Frames(4, 4, 3);  // lands in slots 4, 0, 1, 2
  ASSERT_EQ(ring.Write(b.data(), 4), 4u);
  ASSERT_EQ(ring.Read(out.data(), 5), 5u);
  EXPECT_EQ(out, Frames(3, 5, 3));
}

TEST(AudioRingBuffer, EmptyOrNullTouchesNothing) {
  AudioRingBuffer ring(4, 1);
  float out[4] = {9, 9, 9, 9};
  EXPECT_EQ(ring.Read(out, 4), 0u);
  EXPECT_EQ(out[0], 9.0f);
  const float in[1] = {1};
  EXPECT_EQ(ring.Write(nullptr, 1), 0u);
  EXPECT_EQ(ring.Write(in, 0), 0u);
  EXPECT_EQ(ring.WritePlanar(nullptr, 1), 0u);
  EXPECT_EQ(ring.WriteSilence(0), 0u);
  EXPECT_EQ(ring.ReadableFrames(), 0u);
  ASSERT_EQ(ring.Write(in, 1), 1u);
  EXPECT_EQ(ring.Read(nullptr, 1), 0u);
  EXPECT_EQ(ring.ReadPlanar(nullptr, 1), 0u);
  EXPECT_EQ(ring.Read(out, 0), 0u);
  EXPECT_EQ(ring.ReadableFrames(), 1u);
}

TEST(AudioRingBuffer, PlanarFormsHandleMissingChannels) {
  AudioRingBuffer ring(4, 2);
  const float left[3] = {1, 2, 3};
  const float* planes[2] = {left, nullptr};
  // Wrap inside the planar write too.
  ASSERT_EQ(ring.WriteSilence(3), 3u);
  float sink[6];
  ASSERT_EQ(ring.Read(sink, 3), 3u);
  ASSERT_EQ(ring.WritePlanar(planes, 3), 3u);

  float right[3] = {-1, -1, -1};
  float* out[2] = {nullptr, right};
  EXPECT_EQ(ring.ReadPlanar(out, 2), 2u);
  EXPECT_EQ(right[0], 0.0f);
  EXPECT_EQ(right[1], 0.0f);
  EXPECT_EQ(right[2], -1.0f);
  EXPECT_EQ(ring.ReadableFrames(), 1u) << "a skipped channel still consumes its frames";

  float rest[2];
  ASSERT_EQ(ring.Read(rest, 1), 1u);
  EXPECT_EQ(rest[0], 3.0f);
  EXPECT_EQ(rest[1], 0.0f);
}

TEST(AudioRingBuffer, ResetEmptiesAndClearsEndOfStream) {
  AudioRingBuffer ring(6, 1);
  ring.WriteSilence(4);
  ring.endOfStream.store(true);
  ring.Reset();
  EXPECT_EQ(ring.ReadableFrames(), 0u);
  EXPECT_EQ(ring.WritableFrames(), 6u);
  EXPECT_FALSE(ring.endOfStream.load());
  EXPECT_EQ(ring.WritableFrameCount(10, 13, 100), 3u);
  EXPECT_EQ(ring.WritableFrameCount(10, 13, 2), 2u);
}

TEST(AudioRingBuffer, ManyWrapsKeepOrderAndCounts) {
  AudioRingBuffer ring(7, 2);
  uint64_t written = 0, read = 0;
  std::vector<float> out(7 * 2);
  for (int round = 0; round < 5000; ++round) {
    const uint64_t chunk = 1 + static_cast<uint64_t>(round % 6);
    const auto in = Frames(written, chunk, 2);
    written += ring.Write(in.data(), chunk);
    const uint64_t want = 1 + static_cast<uint64_t>((round * 5) % 7);
    const uint64_t got = ring.Read(out.data(), want);
    ASSERT_EQ(std::vector<float>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got * 2)),
              Frames(read, got, 2));
    read += got;
    ASSERT_EQ(ring.ReadableFrames(), written - read);
    ASSERT_EQ(ring.WritableFrames(), 7 - (written - read));
  }
  EXPECT_GT(written, 7u * 1000);
}

// One producer and one consumer on their own threads: every frame arrives once,
// in order, and the end of the stream is seen only after the last frame.
TEST(AudioRingBuffer, CarriesAStreamBetweenTwoThreads) {
  constexpr uint64_t kTotal = 200'000;
  AudioRingBuffer ring(257, 2);
  std::thread producer([&] {
    uint64_t next = 0;
    while (next < kTotal) {
      const uint64_t chunk = std::min<uint64_t>(1 + next % 61, kTotal - next);
      const auto in = Frames(next, chunk, 2);
      next += ring.Write(in.data(), chunk);
    }
    ring.endOfStream.store(true, std::memory_order_release);
  });
  uint64_t expected = 0;
  bool ordered = true;
  std::vector<float> out(97 * 2);
  for (;;) {
    const bool ended = ring.endOfStream.load(std::memory_order_acquire);
    const uint64_t got = ring.Read(out.data(), 97);
    for (uint64_t i = 0; i < got && ordered; ++i) {
      ordered = out[i * 2] == static_cast<float>((expected + i) * 10) &&
                out[i * 2 + 1] == static_cast<float>((expected + i) * 10 + 1);
    }
    expected += got;
    if (ended && got == 0) break;
  }
  producer.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(expected, kTotal);
}

}  // namespace
}  // namespace zo::audio
