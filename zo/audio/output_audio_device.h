#pragma once
// The output device: plays an AudioRingBuffer through a backend's output stream.
//
// The render callback (on the backend's audio thread) drains the ring, fills the
// rest of the buffer with silence, counts short callbacks as underruns unless the
// stream has ended, publishes peaks and writes a timing snapshot under a sequence
// counter, from which PlayedFramesAt interpolates. It touches only atomics, the
// ring (as its single consumer), the level meter and the snapshot; it neither
// locks nor allocates.
//
// Start, Stop and the destructor run on the owner's thread (never the audio
// thread) and are serialised by a mutex. When the stream's output changes while
// running, the device clears Running and sets the stop reason; it does not
// restart itself. Counters, levels and PlayedFramesAt may be read from any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "zo/audio/audio_backend.h"
#include "zo/audio/audio_device.h"
#include "zo/audio/audio_level_meter.h"

namespace zo::audio {

class OutputAudioDevice final : public AudioDevice, private AudioRenderTarget {
 public:
  explicit OutputAudioDevice(std::unique_ptr<AudioBackend> backend);
  ~OutputAudioDevice() override;

  bool Start(int sampleRate, int channels, AudioRingBuffer* source) override;
  /// Always false: this device plays only.
  bool StartCapture(int sampleRate, int channels, AudioRingBuffer* sink) override;
  void SetPreferredDevice(std::string id) override;
  AudioDeviceInfo ActiveDevice() const override;
  void Stop() override;
  bool Running() const override;
  uint64_t PlayedFrames() const override;
  uint64_t PlayedFramesAt(std::chrono::steady_clock::time_point when) const override;
  uint64_t CapturedFrames() const override;
  uint64_t Underruns() const override;
  uint64_t Overruns() const override;
  AudioLevels TakeLevels() override;
  const std::string& LastError() const override;
  std::string StopReason() const override;

 private:
  struct Timing {
    uint64_t frames = 0;
    int64_t timeNs = 0;
    int32_t sampleRate = 0;
    uint32_t callbackFrames = 0;
  };

  // What the output-changed path shares with Stop: Stop disables it and waits
  // until no call is in progress before the stream is torn down.
  struct ChangeObserver {
    std::mutex mutex;
    std::condition_variable idle;
    int64_t inProgress = 0;
    bool enabled = false;
    bool inCallback = false;
    bool pending = false;
  };

  // AudioRenderTarget
  void Render(float* const* buffers, int bufferCount, uint32_t frames, int64_t timeNs) override;
  void SetOutputLatency(int64_t frames) override;
  void OutputChanged() override;

  bool Fail(std::string sentence);
  void PublishTiming(const Timing& timing);
  Timing ReadTiming() const;
  void MarkOutputChanged();

  const std::unique_ptr<AudioBackend> backend_;
  std::unique_ptr<AudioOutputStream> stream_;
  AudioRingBuffer* source_ = nullptr;
  int sampleRate_ = 0;
  int channels_ = 0;

  std::atomic<bool> running_{false};
  std::atomic<uint64_t> renderedFrames_{0};
  std::atomic<uint64_t> timingSequence_{0};
  std::atomic<uint64_t> timingFrames_{0};
  std::atomic<int64_t> timingTimeNs_{0};
  std::atomic<int32_t> timingSampleRate_{0};
  std::atomic<uint32_t> timingCallbackFrames_{0};
  std::atomic<int64_t> outputLatency_{0};
  std::atomic<uint64_t> capturedFrames_{0};
  std::atomic<uint64_t> underruns_{0};
  std::atomic<uint64_t> overruns_{0};
  AudioLevelMeter levels_;

  std::string lastError_;
  std::string preferredId_;
  AudioDeviceInfo activeDevice_;
  std::mutex startMutex_;
  mutable std::mutex reasonMutex_;
  std::string stopReason_;
  ChangeObserver observer_;
};

}  // namespace zo::audio
