#include "zo/audio/audio_sample_snapshot.h"

#include <algorithm>

namespace zo::audio {
namespace {

constexpr uint8_t kFree = 0;
constexpr uint8_t kWriting = 1;
constexpr uint8_t kReading = 2;

bool Claim(std::atomic<uint8_t>& state, uint8_t as) {
  uint8_t expected = kFree;
  return state.compare_exchange_strong(expected, as, std::memory_order_acq_rel, std::memory_order_relaxed);
}

bool Usable(const AudioSampleWindow& window) {
  return window.sequence != 0 && window.frames != 0 && (window.channels == 1 || window.channels == 2);
}

}  // namespace

bool AudioSampleSnapshot::PublishInterleaved(const float* samples, uint64_t frames, int channels) {
  if (samples == nullptr || frames == 0 || channels <= 0) return false;
  const int32_t latest = latest_.load(std::memory_order_acquire);
  Slot* slot = nullptr;
  const int tries = latest < 0 ? 3 : 2;
  for (int i = 0; i < tries && slot == nullptr; ++i) {
    const int index = latest < 0 ? i : (latest + 1 + i) % 3;
    if (Claim(slots_[static_cast<size_t>(index)].state, kWriting)) slot = &slots_[static_cast<size_t>(index)];
  }
  if (slot == nullptr) return false;

  AudioSampleWindow& window = slot->window;
  const size_t stride = static_cast<size_t>(channels);
  const size_t kept = std::min<size_t>(stride, kSampleSnapshotMaxChannels);
  const uint64_t count = std::min(frames, kSampleSnapshotMaxFrames);
  const float* from = samples + (frames - count) * stride;
  for (uint64_t i = 0; i < count; ++i) {
    for (size_t c = 0; c < kept; ++c) window.samples[i * kept + c] = from[i * stride + c];
  }
  window.channels = static_cast<uint32_t>(kept);
  window.frames = count;
  window.sequence = nextSequence_.fetch_add(1, std::memory_order_relaxed);

  slot->state.store(kFree, std::memory_order_release);
  latest_.store(static_cast<int32_t>(slot - slots_.data()), std::memory_order_release);
  return true;
}

bool AudioSampleSnapshot::ReadLatest(AudioSampleWindow& out) const {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int32_t latest = latest_.load(std::memory_order_acquire);
    if (latest < 0) return false;
    const Slot& slot = slots_[static_cast<size_t>(latest)];
    if (!Claim(slot.state, kReading)) continue;
    if (latest_.load(std::memory_order_acquire) != latest) {
      slot.state.store(kFree, std::memory_order_release);
      continue;
    }
    out = slot.window;
    slot.state.store(kFree, std::memory_order_release);
    return Usable(out);
  }
  return false;
}

void AudioSampleSnapshot::Clear() { latest_.store(-1, std::memory_order_release); }

}  // namespace zo::audio
