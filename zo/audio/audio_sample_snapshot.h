#pragma once
// The latest short window of samples, published by an audio producer and read by
// oscilloscope and phase displays, through a triple buffer without locks.
//
// Each of the three slots has a state: 0 free, 1 being written, 2 being read.
// The one producer claims a free slot other than the latest (0 -> 1), fills it,
// frees it and then stores it as the latest (release). A reader claims the latest
// slot (0 -> 2), copies it when the latest index has not moved meanwhile, and
// frees it. So the producer never writes a slot a reader holds and a reader never
// copies a slot being written. A reader that keeps losing the race gives up after
// three attempts rather than spinning.

#include <array>
#include <atomic>
#include <cstdint>

namespace zo::audio {

inline constexpr uint32_t kSampleSnapshotMaxChannels = 2;
inline constexpr uint64_t kSampleSnapshotMaxFrames = 512;

struct AudioSampleWindow {
  uint64_t sequence = 0;  ///< 0 means no data; later windows have larger numbers
  uint32_t channels = 0;  ///< 1 or 2
  uint64_t frames = 0;    ///< at most 512
  std::array<float, kSampleSnapshotMaxFrames * kSampleSnapshotMaxChannels> samples{};  ///< interleaved
};

class AudioSampleSnapshot {
 public:
  /// Producer: publishes the last min(frames, 512) frames of the block with its
  /// first min(channels, 2) channels. False when the input is empty or no slot
  /// could be claimed (the block is dropped). Allocation- and lock-free.
  bool PublishInterleaved(const float* samples, uint64_t frames, int channels);

  /// Any reader: copies the latest window into `out`; true when a usable window
  /// was copied (sequence not 0, frames not 0, 1 or 2 channels).
  bool ReadLatest(AudioSampleWindow& out) const;

  /// Owner: forgets the latest window; sequence numbers keep counting.
  void Clear();

 private:
  struct Slot {
    mutable std::atomic<uint8_t> state{0};
    AudioSampleWindow window;
  };

  std::array<Slot, 3> slots_;
  std::atomic<int32_t> latest_{-1};
  std::atomic<uint64_t> nextSequence_{1};
};

static_assert(std::atomic<uint8_t>::is_always_lock_free);

}  // namespace zo::audio
