#pragma once
// Single-producer single-consumer ring of interleaved float frames.
//
// Invariants:
//  - capacity >= 1 and channels >= 1, both fixed for the buffer's life.
//  - The read and write counters count frames ever consumed and produced; they are
//    never reduced modulo the capacity. Frame n lives in slot n % capacity, and
//    0 <= write - read <= capacity always holds.
//  - Exactly one producer thread writes (Write, WritePlanar, WriteSilence, and the
//    end-of-stream flag) and exactly one consumer thread reads (Read, ReadPlanar).
//    Each side loads the other side's counter with acquire ordering and publishes
//    its own with release ordering after copying, so the consumer sees every
//    sample it counts as readable and the producer never overwrites a slot the
//    consumer has not handed back.
//  - Reads and writes neither lock, allocate nor call the system: both sides may
//    run on a real-time audio thread.
//  - Reset and destruction only while neither side runs.
//
// All counts are in frames, not samples.

#include <atomic>
#include <cstdint>
#include <vector>

namespace zo::audio {

class alignas(64) AudioRingBuffer {
 public:
  /// A ring of max(1, capacity) frames of max(1, channels) samples, zero-filled.
  /// Throws the allocator's exception when the storage cannot be provided.
  AudioRingBuffer(uint64_t capacity, int32_t channels);

  AudioRingBuffer(const AudioRingBuffer&) = delete;
  AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

  uint64_t Capacity() const { return capacity_; }
  int32_t Channels() const { return channels_; }

  /// Frames ready to read; a snapshot when called from a third thread.
  uint64_t ReadableFrames() const;
  /// Frames that fit before the ring is full; a snapshot likewise.
  uint64_t WritableFrames() const;
  /// min(capacity + read - write, wanted) from counter values the caller holds.
  uint64_t WritableFrameCount(uint64_t read, uint64_t write, uint64_t wanted) const;

  /// Producer: copies min(frames, writable) interleaved frames; returns that count.
  /// Null data or 0 frames return 0 and touch nothing.
  uint64_t Write(const float* interleaved, uint64_t frames);
  /// Producer: as Write, with one source array per channel; a null channel array
  /// writes zeros for that channel.
  uint64_t WritePlanar(const float* const* planes, uint64_t frames);
  /// Producer: writes min(frames, writable) frames of zeros; returns that count.
  uint64_t WriteSilence(uint64_t frames);

  /// Consumer: copies min(frames, readable) frames out; returns that count. The
  /// rest of the destination is left untouched.
  uint64_t Read(float* interleaved, uint64_t frames);
  /// Consumer: as Read, storing channel c of frame i at planes[c][i]; a null
  /// channel array skips that channel (its samples are still consumed).
  uint64_t ReadPlanar(float* const* planes, uint64_t frames);

  /// Owner only, while neither side runs: empties the ring and clears the
  /// end-of-stream flag. Stored samples stay as they are.
  void Reset();

 private:
  // Copies n frames between the ring (from frame number `first`) and an
  // interleaved buffer in at most two block copies.
  void CopyIn(uint64_t first, const float* source, uint64_t n);
  void CopyOut(uint64_t first, float* destination, uint64_t n) const;
  void ZeroFill(uint64_t first, uint64_t n);

  const uint64_t capacity_;
  const int32_t channels_;
  std::vector<float> storage_;

  // Consumer side, on its own cache line.
  alignas(64) std::atomic<uint64_t> read_{0};

  // Producer side, on its own cache line.
  alignas(64) std::atomic<uint64_t> write_{0};

 public:
  /// Set by the producer (release) once the last frame of a finite stream is
  /// written; loaded by the consumer (acquire) to tell the end from an underrun.
  std::atomic<bool> endOfStream{false};
};

static_assert(std::atomic<uint64_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace zo::audio
