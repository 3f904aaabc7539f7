#include "zo/audio/audio_ring_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace zo::audio {
namespace {

// capacity x channels samples; a product that does not fit asks for the
// largest count, which the vector refuses with its own exception instead of
// allocating a wrapped-around, far too small storage.
size_t SampleCount(uint64_t capacity, int32_t channels) {
  const uint64_t perFrame = static_cast<uint64_t>(channels);
  if (capacity > std::numeric_limits<size_t>::max() / perFrame) return std::numeric_limits<size_t>::max();
  return static_cast<size_t>(capacity * perFrame);
}

}  // namespace

AudioRingBuffer::AudioRingBuffer(uint64_t capacity, int32_t channels)
    : capacity_(std::max<uint64_t>(capacity, 1)),
      channels_(std::max<int32_t>(channels, 1)),
      storage_(SampleCount(capacity_, channels_), 0.0f) {}

uint64_t AudioRingBuffer::ReadableFrames() const {
  // Read first: the write count only grows, so it is never behind the read
  // count loaded before it. From a thread that is neither producer nor
  // consumer both may move between the loads, so the difference is held to
  // the capacity.
  const uint64_t read = read_.load(std::memory_order_acquire);
  const uint64_t write = write_.load(std::memory_order_acquire);
  return std::min(write - read, capacity_);
}

uint64_t AudioRingBuffer::WritableFrames() const {
  return capacity_ - ReadableFrames();
}

uint64_t AudioRingBuffer::WritableFrameCount(uint64_t read, uint64_t write, uint64_t wanted) const {
  return std::min(capacity_ + read - write, wanted);
}

void AudioRingBuffer::CopyIn(uint64_t first, const float* source, uint64_t n) {
  const size_t ch = static_cast<size_t>(channels_);
  const uint64_t slot = first % capacity_;
  const uint64_t head = std::min(n, capacity_ - slot);
  std::memcpy(storage_.data() + slot * ch, source, head * ch * sizeof(float));
  if (n > head) std::memcpy(storage_.data(), source + head * ch, (n - head) * ch * sizeof(float));
}

void AudioRingBuffer::CopyOut(uint64_t first, float* destination, uint64_t n) const {
  const size_t ch = static_cast<size_t>(channels_);
  const uint64_t slot = first % capacity_;
  const uint64_t head = std::min(n, capacity_ - slot);
  std::memcpy(destination, storage_.data() + slot * ch, head * ch * sizeof(float));
  if (n > head) std::memcpy(destination + head * ch, storage_.data(), (n - head) * ch * sizeof(float));
}

void AudioRingBuffer::ZeroFill(uint64_t first, uint64_t n) {
  const size_t ch = static_cast<size_t>(channels_);
  const uint64_t slot = first % capacity_;
  const uint64_t head = std::min(n, capacity_ - slot);
  std::fill_n(storage_.data() + slot * ch, head * ch, 0.0f);
  if (n > head) std::fill_n(storage_.data(), (n - head) * ch, 0.0f);
}

uint64_t AudioRingBuffer::Write(const float* interleaved, uint64_t frames) {
  if (interleaved == nullptr || frames == 0) return 0;
  const uint64_t read = read_.load(std::memory_order_acquire);
  const uint64_t write = write_.load(std::memory_order_relaxed);
  const uint64_t n = WritableFrameCount(read, write, frames);
  if (n == 0) return 0;
  CopyIn(write, interleaved, n);
  write_.store(write + n, std::memory_order_release);
  return n;
}

uint64_t AudioRingBuffer::WritePlanar(const float* const* planes, uint64_t frames) {
  if (planes == nullptr || frames == 0) return 0;
  const uint64_t read = read_.load(std::memory_order_acquire);
  const uint64_t write = write_.load(std::memory_order_relaxed);
  const uint64_t n = WritableFrameCount(read, write, frames);
  if (n == 0) return 0;
  const size_t ch = static_cast<size_t>(channels_);
  for (uint64_t i = 0; i < n; ++i) {
    float* frame = storage_.data() + ((write + i) % capacity_) * ch;
    for (size_t c = 0; c < ch; ++c) frame[c] = planes[c] != nullptr ? planes[c][i] : 0.0f;
  }
  write_.store(write + n, std::memory_order_release);
  return n;
}

uint64_t AudioRingBuffer::WriteSilence(uint64_t frames) {
  if (frames == 0) return 0;
  const uint64_t read = read_.load(std::memory_order_acquire);
  const uint64_t write = write_.load(std::memory_order_relaxed);
  const uint64_t n = WritableFrameCount(read, write, frames);
  if (n == 0) return 0;
  ZeroFill(write, n);
  write_.store(write + n, std::memory_order_release);
  return n;
}

uint64_t AudioRingBuffer::Read(float* interleaved, uint64_t frames) {
  if (interleaved == nullptr || frames == 0) return 0;
  const uint64_t read = read_.load(std::memory_order_relaxed);
  const uint64_t write = write_.load(std::memory_order_acquire);
  const uint64_t n = std::min(frames, write - read);
  if (n == 0) return 0;
  CopyOut(read, interleaved, n);
  read_.store(read + n, std::memory_order_release);
  return n;
}

uint64_t AudioRingBuffer::ReadPlanar(float* const* planes, uint64_t frames) {
  if (planes == nullptr || frames == 0) return 0;
  const uint64_t read = read_.load(std::memory_order_relaxed);
  const uint64_t write = write_.load(std::memory_order_acquire);
  const uint64_t n = std::min(frames, write - read);
  if (n == 0) return 0;
  const size_t ch = static_cast<size_t>(channels_);
  for (uint64_t i = 0; i < n; ++i) {
    const float* frame = storage_.data() + ((read + i) % capacity_) * ch;
    for (size_t c = 0; c < ch; ++c) {
      if (planes[c] != nullptr) planes[c][i] = frame[c];
    }
  }
  read_.store(read + n, std::memory_order_release);
  return n;
}

void AudioRingBuffer::Reset() {
  read_.store(0, std::memory_order_relaxed);
  write_.store(0, std::memory_order_relaxed);
  endOfStream.store(false, std::memory_order_relaxed);
}

}  // namespace zo::audio
