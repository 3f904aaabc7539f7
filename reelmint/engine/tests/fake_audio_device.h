#pragma once
// A scripted playback device for engine tests: it answers what the test set,
// records every call, and plays only when the test pumps it (taking frames
// from the ring as the real-time callback would). Its state is shared with
// the test, which keeps access after handing the device to an engine.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zo/audio/audio_device.h"
#include "zo/audio/audio_ring_buffer.h"

namespace rmt::engine::testing {

struct FakeDeviceState {
  std::mutex mutex;
  // Script.
  bool failNextStart = false;
  std::string startError;
  std::optional<std::string> openedId;  // the id the device reports instead of the one asked for
  // Record.
  int startCalls = 0;
  int stopCalls = 0;
  int sampleRate = 0;
  int channels = 0;
  std::string preferred;
  std::vector<float> heard;
  std::string lastError;
  std::string stopReason;
  zo::audio::AudioRingBuffer* ring = nullptr;
  std::atomic<bool> running{false};
  std::atomic<uint64_t> played{0};
  std::atomic<uint64_t> underruns{0};

  // Plays up to `frames` frames: what the ring holds goes to `heard`, a short
  // pull counts an underrun unless the stream ended. Returns frames taken.
  // `onlyWhatIsThere` plays just the frames the ring holds (a clock that
  // never runs ahead of the producer).
  uint64_t Pump(uint64_t frames, bool onlyWhatIsThere = false) {
    std::lock_guard lock(mutex);
    if (!running.load() || ring == nullptr) return 0;
    if (onlyWhatIsThere) frames = std::min<uint64_t>(frames, ring->ReadableFrames());
    if (frames == 0) return 0;
    std::vector<float> buffer(frames * static_cast<uint64_t>(channels));
    const uint64_t got = ring->Read(buffer.data(), frames);
    heard.insert(heard.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got * channels));
    if (got < frames && !ring->endOfStream.load()) ++underruns;
    played += frames;
    return got;
  }

  // The output went away under the session.
  void Unplug(std::string reason) {
    std::lock_guard lock(mutex);
    stopReason = std::move(reason);
    running.store(false);
  }

  std::vector<float> Heard() {
    std::lock_guard lock(mutex);
    return heard;
  }
};

class FakeAudioDevice final : public zo::audio::AudioDevice {
 public:
  explicit FakeAudioDevice(std::shared_ptr<FakeDeviceState> state) : state_(std::move(state)) {}

  bool Start(int sampleRate, int channels, zo::audio::AudioRingBuffer* source) override {
    std::lock_guard lock(state_->mutex);
    ++state_->startCalls;
    state_->stopReason.clear();
    if (std::exchange(state_->failNextStart, false)) {
      state_->lastError = state_->startError;
      return false;
    }
    state_->lastError.clear();
    state_->sampleRate = sampleRate;
    state_->channels = channels;
    state_->ring = source;
    state_->played.store(0);
    state_->underruns.store(0);
    state_->running.store(true);
    return true;
  }
  bool StartCapture(int, int, zo::audio::AudioRingBuffer*) override { return false; }
  void SetPreferredDevice(std::string id) override {
    std::lock_guard lock(state_->mutex);
    state_->preferred = std::move(id);
  }
  zo::audio::AudioDeviceInfo ActiveDevice() const override {
    std::lock_guard lock(state_->mutex);
    zo::audio::AudioDeviceInfo info;
    info.id = state_->openedId.value_or(state_->preferred.empty() ? "fake-default" : state_->preferred);
    info.name = L"Fake output";
    return info;
  }
  void Stop() override {
    std::lock_guard lock(state_->mutex);
    ++state_->stopCalls;
    state_->running.store(false);
    state_->ring = nullptr;
  }
  bool Running() const override { return state_->running.load(); }
  uint64_t PlayedFrames() const override { return state_->played.load(); }
  uint64_t PlayedFramesAt(std::chrono::steady_clock::time_point) const override { return state_->played.load(); }
  uint64_t CapturedFrames() const override { return 0; }
  uint64_t Underruns() const override { return state_->underruns.load(); }
  uint64_t Overruns() const override { return 0; }
  zo::audio::AudioLevels TakeLevels() override { return {}; }
  const std::string& LastError() const override { return state_->lastError; }
  std::string StopReason() const override {
    std::lock_guard lock(state_->mutex);
    return state_->stopReason;
  }

 private:
  std::shared_ptr<FakeDeviceState> state_;
};

}  // namespace rmt::engine::testing
