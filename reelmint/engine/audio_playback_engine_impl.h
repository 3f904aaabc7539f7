#pragma once
// The inside of AudioPlaybackEngine, shared by the request and worker half
// (audio_playback_engine.cpp) and the rendering half (playback_chunk.cpp).
// Not part of the public interface.
//
// Thread affinity: fields marked "worker" are touched by the worker thread
// only (or by the owner of a manual engine, which is then the worker). Fields
// guarded by `mutex` are listed with it; everything the owner reads without
// the lock is atomic.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reelmint/engine/audio_effect_processor.h"
#include "reelmint/engine/audio_output_limiter.h"
#include "reelmint/engine/audio_plan.h"
#include "reelmint/engine/audio_playback_engine.h"
#include "reelmint/engine/audio_tempo_processor.h"
#include "reelmint/engine/clip_block_mix.h"
#include "reelmint/engine/live_mix_patch_bank.h"
#include "reelmint/media/audio_decoder.h"
#include "reelmint/project/project.h"
#include "zo/audio/audio_device.h"
#include "zo/audio/audio_ring_buffer.h"

namespace rmt::engine {

class AudioPlaybackEngine::Impl {
 public:
  // One request as posted; moved, never copied.
  struct StartRequest {
    std::string device;
    AudioSequencePlan plan{48000, 2, 0, {}, {}};
    std::optional<rmt::project::Project> project;
    uint64_t sequenceId = 0;
    bool skipOptimizedMedia = false;
    long long startTicks = 0;
    long long grainTicks = 0;
    long long loopStartTicks = 0;
    long long loopEndTicks = INT64_MIN;
    bool looping = false;
    double rate = 1.0;
  };

  // One clip of the session plan with its decoder.
  struct DecoderState {
    AudioClipPlan clipPlan;
    rmt::project::Clip decodeClip;
    rmt::media::AudioDecoder decoder;
    AudioEffectProcessor effects;
    AudioTempoReader tempoReader;
    std::vector<float> preRoll;
    AudioDecoderSource source;
    int64_t nextFrame = -1;
    bool opened = false;
    bool openAttempted = false;
  };

  Impl(std::unique_ptr<zo::audio::AudioDevice> device, bool manual);
  ~Impl();

  // --- Owner's thread.
  void Post(StartRequest request);
  void StopRequest();
  bool Idle() const;
  long long PositionTicks() const;
  AudioPlaybackDiagnostics Diagnostics() const;
  std::optional<std::string> TakeError(bool* fromDevice);
  void QueueRelease(const std::filesystem::path& path);
  bool IdleForPath(const std::filesystem::path& path) const;

  // --- Worker.
  void WorkerMain();
  WorkerPass Pass(bool manual, bool idleTimeoutPassed);
  void SetError(std::string text, bool fromDevice);
  bool StartSession(StartRequest& request, uint64_t generation);
  void StopSession();
  void RetainDecoders();
  std::unique_ptr<DecoderState> TakeRetainedDecoder(const AudioDecoderSource& source);
  void ReleasePaths(const std::vector<std::filesystem::path>& paths);

  // Rendering (playback_chunk.cpp).
  bool RenderChunk();
  bool RenderRateChunk();
  bool MixDefaultSpeedClip(DecoderState& state, int64_t from, int64_t to);
  bool RenderClipAtRate(DecoderState& state, int64_t firstOut, int64_t lastOut);
  bool EnsureDecoderOpen(DecoderState& state);
  bool RewindLoop();
  bool AtTimelineBoundary() const;
  bool AtPlaybackBoundary() const;
  int64_t RemainingOutputFrames() const;
  int64_t SessionOutputFrames() const;
  float SeamGain(int64_t framesToLoopEnd);
  void ApplyOutputSeam(float* block, int64_t frames);
  bool WriteTempoOutput(int64_t frames);
  bool SessionSuperseded() const;
  int64_t TimelineDistance() const;
  int64_t StepFrames() const;
  bool Forward() const { return rate_ > 0.0; }
  // Timeline frame sampled by output frame j of a rate chunk.
  int64_t RateFramePosition(int64_t j) const;
  void FillMixJob(AudioClipMixJob& job, const DecoderState& state);

  static uint64_t MicrosSince(std::chrono::steady_clock::time_point start);

  // --- Control state, guarded by mutex.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<StartRequest> pending_;
  std::string preferredDevice_;
  bool stopRequested_ = false;
  std::vector<std::filesystem::path> releaseQueue_;
  std::vector<std::filesystem::path> releasing_;
  bool shutdown_ = false;
  rmt::media::IntermediateCache* cache_ = nullptr;

  // The running session's output, exchanged whole under its own small lock
  // (never held with another; libstdc++'s atomic shared_ptr is opaque to the
  // thread sanitizer).
  mutable std::mutex outputMutex_;
  std::shared_ptr<const zo::audio::AudioDeviceInfo> activeOutput_;
  void PublishOutput(std::shared_ptr<const zo::audio::AudioDeviceInfo> output) {
    std::lock_guard lock(outputMutex_);
    activeOutput_.swap(output);
  }
  std::shared_ptr<const zo::audio::AudioDeviceInfo> LoadOutput() const {
    std::lock_guard lock(outputMutex_);
    return activeOutput_;
  }
  std::atomic<uint64_t> requestGeneration_{0};
  std::atomic<uint64_t> wantedGeneration_{0};

  // --- Worker.
  const std::unique_ptr<zo::audio::AudioDevice> device_;
  std::unique_ptr<zo::audio::AudioRingBuffer> ring_;
  std::vector<std::unique_ptr<DecoderState>> decoders_;
  std::vector<std::unique_ptr<DecoderState>> retained_;
  std::vector<float> mixBuffer_;
  OverlayScratch overlayScratch_;
  LiveMixPatchBank liveMix_;
  std::atomic<uint64_t> liveMixHits_{0};
  std::atomic<uint64_t> liveMixMisses_{0};
  std::vector<float> clipBuffer_;
  std::vector<float> rateClipBuffer_;
  std::vector<float> tempoOutput_;
  std::vector<double> rateScratch_;
  AudioTempoProcessor tempo_;
  AudioSequencePlan plan_{48000, 2, 0, {}, {}};
  rmt::media::IntermediateCache* sessionCache_ = nullptr;
  int64_t cursor_ = 0;
  int64_t endBound_ = 0;
  int64_t startFrame_ = 0;
  int64_t startBound_ = 0;
  int32_t chunkFrames_ = 1024;
  bool grain_ = false;
  bool looping_ = false;
  bool rateRendering_ = false;
  double rate_ = 1.0;
  bool sessionActive_ = false;
  uint64_t sessionGeneration_ = 0;
  int64_t fadeFrames_ = 0;
  int64_t fadeInRemaining_ = 0;
  int32_t emptyTakes_ = 0;
  bool tempoDrained_ = false;
  AudioOutputLimiter limiter_;

  // --- Published to the owner.
  std::atomic<bool> running_{false};
  std::atomic<bool> workerBusy_{false};
  std::atomic<uint64_t> startingGeneration_{0};
  std::atomic<uint64_t> runningGeneration_{0};
  std::atomic<uint64_t> supersededSessions_{0};
  std::atomic<uint64_t> cancelledDecodes_{0};
  std::atomic<uint64_t> reusedDecoders_{0};
  std::atomic<uint64_t> startMicros_{0};
  std::atomic<uint64_t> planMicros_{0};
  std::atomic<uint64_t> decoderOpenMicros_{0};
  std::atomic<uint64_t> prefillMicros_{0};
  std::atomic<uint64_t> deviceStartMicros_{0};
  std::atomic<uint64_t> decoderOpenAttempts_{0};
  std::atomic<uint64_t> openAttemptsAtStart_{0};
  std::atomic<long long> publishedStartTicks_{0};
  std::atomic<int32_t> outputRate_{48000};
  std::atomic<int64_t> playedFrames_{0};
  std::atomic<int64_t> publishedStartFrame_{0};
  std::atomic<int64_t> publishedStartBound_{0};
  std::atomic<int64_t> publishedEndBound_{0};
  std::atomic<bool> publishedLooping_{false};
  std::atomic<double> publishedRate_{1.0};
  std::atomic<int64_t> underruns_{0};

  // --- Error slot, guarded by errorMutex (never taken with mutex).
  std::mutex errorMutex_;
  std::string errorText_;
  bool errorFromDevice_ = false;
  uint64_t errorGeneration_ = 0;
  std::atomic<bool> errorPending_{false};

  const bool manual_;
  std::thread worker_;
};

}  // namespace rmt::engine
