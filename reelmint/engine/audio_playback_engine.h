#pragma once
// AudioPlaybackEngine: plays the audio mix of a sequence on an output device in
// real time.
//
// The owner's thread only posts requests and reads published values: every
// start and stop becomes a request that the engine's worker thread takes up.
// The worker builds or takes the audio plan, opens one decoder per clip on
// first use, renders chunks of mixed audio into a ring buffer, starts the
// device on it and keeps it filled while the device's real-time callback
// drains it. The playback position comes from the device clock, not from what
// was rendered. Every request gets a new generation; work for an older one is
// abandoned as soon as a newer request exists.
//
// All public operations are called on the owner's thread and never wait for
// decoding, planning or the device.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "zo/core/curve.h"

namespace zo::audio {
class AudioDevice;
struct AudioDeviceInfo;
}  // namespace zo::audio

namespace rmt::media {
class IntermediateCache;
}  // namespace rmt::media

namespace rmt::project {
class Project;
}  // namespace rmt::project

namespace rmt::engine {

struct AudioSequencePlan;

/// Counters and timings of the engine, in this order.
struct AudioPlaybackDiagnostics {
  uint64_t requestGeneration = 0;
  uint64_t startingGeneration = 0;
  uint64_t runningGeneration = 0;
  uint64_t supersededSessions = 0;
  uint64_t cancelledDecodes = 0;
  uint64_t reusedDecoders = 0;
  uint64_t startRequestPending = 0;  ///< 0 or 1
  uint64_t startMicros = 0;
  uint64_t planMicros = 0;
  uint64_t decoderOpenMicros = 0;
  uint64_t prefillMicros = 0;
  uint64_t deviceStartMicros = 0;
  uint64_t decoderOpenAttempts = 0;
  uint64_t openAttemptsAtStart = 0;
  uint64_t liveMixHits = 0;
  uint64_t liveMixMisses = 0;
};

class AudioPlaybackEngine {
 public:
  /// Tag for an engine without a worker thread: the test runs the worker's
  /// passes itself with RunWorkerPass.
  struct ManualWorker {};

  /// What one manual worker pass did.
  enum class WorkerPass {
    Worked,    ///< handled something; another pass may have more to do
    Waiting,   ///< would sleep until a request, a stop or a path arrives
    Polling,   ///< a session runs and would sleep at most 2 ms
    Exited,    ///< shut down
  };

  /// Plays on the system's default playback device.
  AudioPlaybackEngine();
  /// Plays on `device`; a null device never plays.
  explicit AudioPlaybackEngine(std::unique_ptr<zo::audio::AudioDevice> device);
  /// As above without a worker thread.
  AudioPlaybackEngine(std::unique_ptr<zo::audio::AudioDevice> device, ManualWorker);
  /// Stops playback and joins the worker.
  ~AudioPlaybackEngine();
  AudioPlaybackEngine(const AudioPlaybackEngine&) = delete;
  AudioPlaybackEngine& operator=(const AudioPlaybackEngine&) = delete;

  /// The cache that decoders opened afterwards read through (may be null).
  void Configure(rmt::media::IntermediateCache* cache);
  /// The output device id that later requests ask for; empty: the default.
  void SetPreferredDevice(std::string deviceId);
  /// True when nothing is pending, starting or playing.
  bool Idle() const;

  void Start(AudioSequencePlan plan, long long startTicks);
  void StartAtRate(AudioSequencePlan plan, long long startTicks, double rate);
  void StartLooping(AudioSequencePlan plan, long long startTicks, long long loopStartTicks, long long loopEndTicks);
  void StartLoopingAtRate(AudioSequencePlan plan, long long startTicks, long long loopStartTicks,
                          long long loopEndTicks, double rate);
  void StartScrubGrain(AudioSequencePlan plan, long long timeTicks, long long grainTicks);
  void StartProject(rmt::project::Project project, uint64_t sequenceId, long long startTicks,
                    bool skipOptimizedMedia);
  void StartProjectAtRate(rmt::project::Project project, uint64_t sequenceId, long long startTicks, double rate,
                          bool skipOptimizedMedia);
  void StartProjectLooping(rmt::project::Project project, uint64_t sequenceId, long long startTicks,
                           long long loopStartTicks, long long loopEndTicks, bool skipOptimizedMedia);
  void StartProjectLoopingAtRate(rmt::project::Project project, uint64_t sequenceId, long long startTicks,
                                 long long loopStartTicks, long long loopEndTicks, double rate,
                                 bool skipOptimizedMedia);
  void StartProjectScrubGrain(rmt::project::Project project, uint64_t sequenceId, long long timeTicks,
                              long long grainTicks);

  /// Live level and pan of a clip while the user drags them.
  bool PublishLiveMix(uint64_t clipId, const zo::Curve& gain, const zo::Curve& pan, long long fadeIn,
                      long long fadeOut);
  void ClearLiveMix();

  void Stop();

  /// Closes every decoder reading `path`; poll IdleForPath before replacing it.
  void ReleaseDecodersForPath(const std::filesystem::path& path);
  /// False while a release of `path` is queued or in progress.
  bool IdleForPath(const std::filesystem::path& path) const;

  /// The playback position in ticks, from the device clock.
  long long PositionTicks() const;
  AudioPlaybackDiagnostics GetDiagnostics() const;
  /// The pending error once, when it belongs to the newest request.
  std::optional<std::string> TakeError(bool* fromDevice = nullptr);

  /// The device the running session opened; null when none runs.
  std::shared_ptr<const zo::audio::AudioDeviceInfo> ActiveOutput() const;
  /// True while the device plays the current session.
  bool Running() const;
  uint64_t RequestGeneration() const;
  uint64_t WantedGeneration() const;
  uint64_t RunningGeneration() const;
  /// Underruns of the running session's device.
  int64_t Underruns() const;
  /// Bit c is set once output channel c clipped.
  uint32_t ClippedChannels() const;

  /// Manual engines only: one pass of the worker loop. `idleTimeoutPassed`
  /// stands for the worker's 5 idle seconds having passed while it waited.
  WorkerPass RunWorkerPass(bool idleTimeoutPassed = false);
  /// Manual engines only: open decoders kept from the last session.
  size_t RetainedDecoderCount() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rmt::engine
