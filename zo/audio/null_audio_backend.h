#pragma once
// An audio backend without a sound server, for tests. Everything it answers is
// scripted by the test, every call is recorded, and its audio clock runs only
// when the test pumps it: Pump calls the open stream's render target on the
// calling thread, stamped with the time the test set.
//
// Pumping may happen on any one thread at a time (a test's stand-in audio
// thread) while the owner starts and stops on another; closing a stream waits
// until a pump in progress has returned. Pumping itself neither locks nor
// allocates (PumpInto), so it can show that a render callback does neither.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zo/audio/audio_backend.h"

namespace zo::audio {

class NullAudioBackend final : public AudioBackend {
 public:
  /// What the test can script and inspect. Shared with the backend so that a
  /// test keeps access after handing the backend to a device.
  struct Script {
    std::mutex mutex;
    std::vector<AudioBackendDevice> outputs;
    std::vector<AudioBackendDevice> inputs;
    int outputListStatus = 0;
    int inputListStatus = 0;
    /// Runs inside ListDevices, before the answer is formed (to request a stop).
    std::function<void()> duringList;
    /// The next OpenOutput fails this way (once).
    std::optional<AudioOpenResult::Failure> openFailure;
    int openFailureStatus = 0;
    std::string openFailureDetail;
    /// When set, the device id the next opened stream reports instead of the
    /// one it was asked for.
    std::optional<std::string> openedDeviceId;

    int listCalls = 0;
    int openCalls = 0;
    int closeCalls = 0;
    AudioStreamParams lastOpen;
  };

  /// The stand-in audio thread's side: pumping, the clock and stream events.
  class Clock {
   public:
    /// Steady-clock nanoseconds that the next pump is stamped with.
    void SetTimeNs(int64_t timeNs) { timeNs_.store(timeNs); }
    int64_t TimeNs() const { return timeNs_.load(); }

    /// True while a stream is open.
    bool StreamOpen() const { return target_.load() != nullptr; }
    /// Channels of the open stream (0 without one).
    int Channels() const { return channels_.load(); }

    /// Renders `frames` frames into the caller's buffers (one interleaved buffer,
    /// or one per channel). False, touching nothing, without an open stream.
    bool PumpInto(float* const* buffers, int bufferCount, uint32_t frames);
    /// Renders `frames` interleaved frames and returns them; empty without an
    /// open stream.
    std::vector<float> Pump(uint32_t frames);

    /// Reports a latency to the open stream's target.
    bool ReportLatency(int64_t frames);
    /// Reports that the stream's output changed, as a server would.
    bool SignalOutputChanged();

   private:
    friend class NullAudioBackend;
    struct Use;
    std::atomic<int64_t> timeNs_{1'000'000'000};
    std::atomic<AudioRenderTarget*> target_{nullptr};
    std::atomic<int> channels_{0};
    std::atomic<int> inUse_{0};
  };

  NullAudioBackend();

  std::shared_ptr<Script> GetScript() const { return script_; }
  std::shared_ptr<Clock> GetClock() const { return clock_; }

  AudioBackendListing ListDevices(AudioDeviceKind kind, std::stop_token stop) override;
  AudioBackendDevice DescribeOutput(const std::string& id) override;
  AudioOpenResult OpenOutput(const AudioStreamParams& params, AudioRenderTarget& target) override;

 private:
  class Stream;

  std::shared_ptr<Script> script_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace zo::audio
