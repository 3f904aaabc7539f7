#include "reelmint/engine/audio_playback_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reelmint/engine/audio_playback_engine_impl.h"
#include "reelmint/engine/audio_transitions.h"
#include "reelmint/engine/playback_seam.h"
#include "reelmint/project/sequence.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {

using Clock = std::chrono::steady_clock;
using StartRequest = AudioPlaybackEngine::Impl::StartRequest;

constexpr auto kRetainedIdleLimit = std::chrono::seconds(5);
constexpr auto kRenderPoll = std::chrono::milliseconds(2);

int64_t TicksToFrames(long long ticks, int32_t sampleRate) { return zo::TicksToSamples(ticks, sampleRate); }

StartRequest PlanRequest(AudioSequencePlan plan, long long startTicks, double rate) {
  StartRequest r;
  r.plan = std::move(plan);
  r.startTicks = startTicks;
  r.rate = rate;
  return r;
}

StartRequest ProjectRequest(rmt::project::Project project, uint64_t sequenceId, long long startTicks, double rate,
                            bool skipOptimizedMedia) {
  StartRequest r;
  r.project.emplace(std::move(project));
  r.sequenceId = sequenceId;
  r.startTicks = startTicks;
  r.rate = rate;
  r.skipOptimizedMedia = skipOptimizedMedia;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Impl: owner's side.

AudioPlaybackEngine::Impl::Impl(std::unique_ptr<zo::audio::AudioDevice> device, bool manual)
    : device_(std::move(device)), manual_(manual) {
  if (!manual_) worker_ = std::thread([this] { WorkerMain(); });
}

AudioPlaybackEngine::Impl::~Impl() {
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
    pending_.reset();
    stopRequested_ = true;
    ++requestGeneration_;
  }
  wake_.notify_all();
  if (worker_.joinable()) {
    worker_.join();
  } else {
    Pass(true, false);
  }
}

void AudioPlaybackEngine::Impl::Post(StartRequest request) {
  {
    std::lock_guard lock(mutex_);
    request.device = preferredDevice_;
    pending_ = std::move(request);
    stopRequested_ = false;
    wantedGeneration_.store(++requestGeneration_);
  }
  wake_.notify_one();
}

void AudioPlaybackEngine::Impl::StopRequest() {
  liveMix_.ClearAll();
  {
    std::lock_guard lock(mutex_);
    pending_.reset();
    stopRequested_ = true;
    ++requestGeneration_;
    wantedGeneration_.store(0);
  }
  wake_.notify_one();
}

bool AudioPlaybackEngine::Impl::Idle() const {
  std::lock_guard lock(mutex_);
  if (pending_ || stopRequested_ || workerBusy_.load() || startingGeneration_.load() != 0) return false;
  return !running_.load();
}

void AudioPlaybackEngine::Impl::QueueRelease(const std::filesystem::path& path) {
  if (path.empty()) return;
  {
    std::lock_guard lock(mutex_);
    releaseQueue_.push_back(path);
  }
  wake_.notify_one();
}

bool AudioPlaybackEngine::Impl::IdleForPath(const std::filesystem::path& path) const {
  if (path.empty()) return true;
  std::lock_guard lock(mutex_);
  const auto holds = [&](const std::vector<std::filesystem::path>& list) {
    return std::find(list.begin(), list.end(), path) != list.end();
  };
  return !holds(releaseQueue_) && !holds(releasing_);
}

long long AudioPlaybackEngine::Impl::PositionTicks() const {
  const int32_t r = outputRate_.load();
  int64_t played = playedFrames_.load();
  if (running_.load() && runningGeneration_.load() == requestGeneration_.load() && device_ != nullptr) {
    played = static_cast<int64_t>(device_->PlayedFramesAt(Clock::now()));
  }
  const double x = publishedRate_.load();
  const int64_t s = publishedStartFrame_.load();
  const int64_t lo = publishedStartBound_.load();
  const int64_t hi = publishedEndBound_.load();
  const auto g = static_cast<int64_t>(std::llround(std::fabs(x) * static_cast<double>(played)));
  int64_t frame = 0;
  if (publishedLooping_.load()) {
    if (r <= 0) return 0;
    const int64_t length = std::max<int64_t>(hi - lo, 1);
    if (x >= 0.0) {
      const int64_t before = std::max<int64_t>(hi - s, 0);
      frame = g < before ? s + g : lo + (g - before) % length;
    } else {
      const int64_t before = std::max<int64_t>(s - lo, 0);
      frame = g < before ? s - g : hi - (g - before) % length;
    }
  } else if (x == 1.0) {
    if (r <= 0) return publishedStartTicks_.load();
    return publishedStartTicks_.load() + zo::detail::MulDivRound(played, zo::kTicksPerSecond, r);
  } else {
    if (r <= 0) return 0;
    frame = x >= 0.0 ? std::min(s + g, hi) : std::max(s - g, lo);
  }
  return zo::detail::MulDivRound(frame, zo::kTicksPerSecond, r);
}

AudioPlaybackDiagnostics AudioPlaybackEngine::Impl::Diagnostics() const {
  std::lock_guard lock(mutex_);
  AudioPlaybackDiagnostics d;
  d.requestGeneration = requestGeneration_.load();
  d.startingGeneration = startingGeneration_.load();
  d.runningGeneration = runningGeneration_.load();
  d.supersededSessions = supersededSessions_.load();
  d.cancelledDecodes = cancelledDecodes_.load();
  d.reusedDecoders = reusedDecoders_.load();
  d.startRequestPending = pending_.has_value() ? 1 : 0;
  d.startMicros = startMicros_.load();
  d.planMicros = planMicros_.load();
  d.decoderOpenMicros = decoderOpenMicros_.load();
  d.prefillMicros = prefillMicros_.load();
  d.deviceStartMicros = deviceStartMicros_.load();
  d.decoderOpenAttempts = decoderOpenAttempts_.load();
  d.openAttemptsAtStart = openAttemptsAtStart_.load();
  d.liveMixHits = liveMixHits_.load();
  d.liveMixMisses = liveMixMisses_.load();
  return d;
}

std::optional<std::string> AudioPlaybackEngine::Impl::TakeError(bool* fromDevice) {
  if (!errorPending_.load()) return std::nullopt;
  std::unique_lock lock(errorMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  errorPending_.store(false);
  if (errorGeneration_ != requestGeneration_.load()) return std::nullopt;
  if (fromDevice != nullptr) *fromDevice = errorFromDevice_;
  return errorText_;
}

uint64_t AudioPlaybackEngine::Impl::MicrosSince(Clock::time_point start) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

// ---------------------------------------------------------------------------
// Impl: worker.

void AudioPlaybackEngine::Impl::SetError(std::string text, bool fromDevice) {
  std::lock_guard lock(errorMutex_);
  errorText_ = std::move(text);
  errorFromDevice_ = fromDevice;
  errorGeneration_ = sessionGeneration_;
  errorPending_.store(true);
}

void AudioPlaybackEngine::Impl::WorkerMain() {
  while (Pass(false, false) != WorkerPass::Exited) {
  }
}

AudioPlaybackEngine::WorkerPass AudioPlaybackEngine::Impl::Pass(bool manual, bool idleTimeoutPassed) {
  std::unique_lock lock(mutex_);
  const auto hasWork = [this] {
    return pending_.has_value() || stopRequested_ || !releaseQueue_.empty() || !releasing_.empty() || shutdown_;
  };
  if (!sessionActive_ && !hasWork()) {
    if (manual) {
      if (!idleTimeoutPassed || retained_.empty()) return WorkerPass::Waiting;
      lock.unlock();
      retained_.clear();
      return WorkerPass::Worked;
    }
    if (retained_.empty()) {
      wake_.wait(lock, hasWork);
    } else if (!wake_.wait_for(lock, kRetainedIdleLimit, hasWork)) {
      lock.unlock();
      retained_.clear();
      return WorkerPass::Worked;
    }
  }
  workerBusy_.store(true);
  struct BusyClear {
    std::atomic<bool>& busy;
    ~BusyClear() { busy.store(false); }
  } busyClear{workerBusy_};

  if (shutdown_) {
    lock.unlock();
    StopSession();
    retained_.clear();
    return WorkerPass::Exited;
  }

  const uint64_t g = requestGeneration_.load();
  std::optional<StartRequest> request = std::move(pending_);
  pending_.reset();
  const bool stop = std::exchange(stopRequested_, false);
  releasing_.insert(releasing_.end(), releaseQueue_.begin(), releaseQueue_.end());
  releaseQueue_.clear();
  const std::vector<std::filesystem::path> paths = releasing_;
  lock.unlock();

  bool worked = request.has_value() || stop || !paths.empty();
  if (stop) StopSession();
  if (!paths.empty()) {
    ReleasePaths(paths);
    std::lock_guard relock(mutex_);
    releasing_.clear();
  }
  if (request) {
    if (sessionActive_ && runningGeneration_.load() != g) ++supersededSessions_;
    startingGeneration_.store(g);
    const bool started = StartSession(*request, g);
    // A start that failed half-way leaves nothing behind: its open decoders
    // are kept for reuse (and released after the idle time) like any other.
    if (!started) StopSession();
    startingGeneration_.store(0);
    if (!started && requestGeneration_.load() != g) ++supersededSessions_;
    uint64_t expected = g;
    wantedGeneration_.compare_exchange_strong(expected, 0);
  }

  if (sessionActive_ && requestGeneration_.load() == g) {
    playedFrames_.store(static_cast<int64_t>(device_->PlayedFrames()));
    underruns_.store(static_cast<int64_t>(device_->Underruns()));
    const int64_t total = SessionOutputFrames();
    const bool playedOut = total < 1 || playedFrames_.load() >= total;
    if (device_->Running()) {
      const bool boundary = AtPlaybackBoundary();
      if (!boundary && ring_->WritableFrames() >= static_cast<uint64_t>(chunkFrames_)) {
        RenderChunk();
        return WorkerPass::Worked;
      }
      if (looping_ && boundary) {
        if (!RewindLoop()) StopSession();
        return WorkerPass::Worked;
      }
      if (boundary && playedOut) {
        StopSession();
        return WorkerPass::Worked;
      }
      if (worked) return WorkerPass::Worked;
      if (manual) return WorkerPass::Polling;
      lock.lock();
      wake_.wait_for(lock, kRenderPoll, hasWork);
      return WorkerPass::Polling;
    }
    if (!looping_ && AtPlaybackBoundary() && playedOut) {
      StopSession();
      return WorkerPass::Worked;
    }
    std::string reason = device_->StopReason();
    if (reason.empty()) reason = "The audio output device stopped.";
    reason += " Reconnect the device and press Play to try again.";
    SetError(std::move(reason), true);
    StopSession();
    return WorkerPass::Worked;
  }
  if (sessionActive_) {
    ++supersededSessions_;
    StopSession();
    worked = true;
  }
  return worked ? WorkerPass::Worked : WorkerPass::Waiting;
}

void AudioPlaybackEngine::Impl::ReleasePaths(const std::vector<std::filesystem::path>& paths) {
  const auto named = [&](const DecoderState& state) {
    return std::find(paths.begin(), paths.end(), state.source.path) != paths.end();
  };
  // A clip of the running session keeps its place in the plan but closes its
  // file and stays silent for the rest of the session; it is not reopened, so
  // the owner can replace the file.
  for (const auto& state : decoders_) {
    if (!named(*state)) continue;
    state->decoder.Close();
    state->tempoReader.Reset();
    state->effects.Reset();
    state->opened = false;
    state->openAttempted = true;
    state->nextFrame = -1;
  }
  std::erase_if(retained_, [&](const std::unique_ptr<DecoderState>& state) { return named(*state); });
}

bool AudioPlaybackEngine::Impl::StartSession(StartRequest& request, uint64_t g) {
  const auto started = Clock::now();
  startMicros_.store(0);
  planMicros_.store(0);
  decoderOpenMicros_.store(0);
  prefillMicros_.store(0);
  deviceStartMicros_.store(0);
  decoderOpenAttempts_.store(0);
  openAttemptsAtStart_.store(0);
  StopSession();

  if (requestGeneration_.load() != g) return false;
  sessionGeneration_ = g;

  if (request.project) {
    const rmt::project::Sequence* sequence = request.project->FindSequence(request.sequenceId);
    if (sequence == nullptr) {
      SetError("The requested audio sequence no longer exists.", false);
      return false;
    }
    const auto planStart = Clock::now();
    request.plan = BuildAudioPlan(*request.project, *sequence, request.skipOptimizedMedia);
    planMicros_.store(MicrosSince(planStart));
    request.project.reset();
    if (requestGeneration_.load() != g) return false;
  }

  if (device_ == nullptr || request.plan.clips.empty() || request.plan.duration <= 0) return false;

  plan_ = std::move(request.plan);
  plan_.sampleRate = std::max(plan_.sampleRate, 8000);
  plan_.channels = std::clamp(plan_.channels, 1, 8);
  const int32_t sr = plan_.sampleRate;
  const int32_t ch = plan_.channels;
  rate_ = NormalizePlaybackRate(request.rate);

  rateRendering_ = rate_ != 1.0;
  for (const AudioClipPlan& clip : plan_.clips) {
    if (clip.clip.rate.num != clip.clip.rate.den || clip.clip.reverse) rateRendering_ = true;
  }

  const int64_t total = TicksToFrames(plan_.duration, sr);
  if (request.grainTicks >= 1) {
    const int64_t length = std::clamp<int64_t>(TicksToFrames(request.grainTicks, sr), 1, std::max<int64_t>(total, 1));
    const int64_t first =
        std::clamp<int64_t>(TicksToFrames(request.startTicks, sr) - length / 2, 0, std::max<int64_t>(total - length, 0));
    startFrame_ = startBound_ = first;
    endBound_ = first + length;
    grain_ = true;
    looping_ = false;
    rate_ = 1.0;
  } else if (request.looping) {
    startBound_ = std::clamp<int64_t>(TicksToFrames(request.loopStartTicks, sr), 0, total);
    endBound_ = std::clamp<int64_t>(TicksToFrames(request.loopEndTicks, sr), 0, total);
    if (startBound_ >= endBound_) return false;
    startFrame_ = std::clamp<int64_t>(TicksToFrames(request.startTicks, sr), startBound_, endBound_);
    if (Forward() && startFrame_ == endBound_) startFrame_ = startBound_;
    if (!Forward() && startFrame_ == startBound_) startFrame_ = endBound_;
    looping_ = true;
  } else {
    startFrame_ = std::clamp<int64_t>(TicksToFrames(request.startTicks, sr), 0, total);
    startBound_ = 0;
    endBound_ = total;
  }
  cursor_ = startFrame_;
  if (AtTimelineBoundary()) return false;

  fadeFrames_ = grain_ ? 0 : PlaybackSeamFadeFrames(sr);
  fadeInRemaining_ = fadeFrames_;
  if ((Forward() && startFrame_ == startBound_) || (!Forward() && startFrame_ == endBound_)) fadeInRemaining_ = 0;
  emptyTakes_ = 0;
  tempoDrained_ = false;
  limiter_.ResetRuns();
  playedFrames_.store(0);
  underruns_.store(0);

  {
    std::lock_guard lock(mutex_);
    sessionCache_ = cache_;
  }
  decoders_.clear();
  decoders_.reserve(plan_.clips.size());
  for (AudioClipPlan& clipPlan : plan_.clips) {
    auto state = std::make_unique<DecoderState>();
    state->source = DescribeAudioDecoderSource(clipPlan.media, clipPlan.clip, sr, ch, sessionCache_);
    state->decodeClip = BuildAudioTransitionDecodeClip(clipPlan.clip, clipPlan.media.duration, plan_.transitions);
    state->clipPlan = std::move(clipPlan);
    decoders_.push_back(std::move(state));
  }
  plan_.clips.clear();

  if (requestGeneration_.load() != g) return false;
  ring_ = std::make_unique<zo::audio::AudioRingBuffer>(static_cast<uint64_t>(sr) * 2, ch);
  const size_t chunkSamples = static_cast<size_t>(chunkFrames_) * static_cast<size_t>(ch);
  mixBuffer_.assign(chunkSamples, 0.0f);
  clipBuffer_.assign(chunkSamples, 0.0f);
  rateClipBuffer_.assign(chunkSamples, 0.0f);
  tempoOutput_.assign(chunkSamples, 0.0f);
  rateScratch_.assign(static_cast<size_t>(chunkFrames_), 0.0);

  if (std::fabs(rate_) < 1.0) {
    std::string error;
    if (!tempo_.Configure(sr, ch, std::fabs(rate_), error)) {
      SetError(std::move(error), false);
      return false;
    }
  }

  const auto prefillStart = Clock::now();
  int64_t target = std::min<int64_t>(std::max<int64_t>(chunkFrames_, sr / 5), static_cast<int64_t>(ring_->Capacity() / 2));
  if (!looping_) target = std::min(target, RemainingOutputFrames());
  while (static_cast<int64_t>(ring_->ReadableFrames()) < target) {
    if (requestGeneration_.load() != g) return false;
    if (AtPlaybackBoundary()) {
      if (!looping_) break;
      if (!RewindLoop()) return false;
      continue;
    }
    if (!RenderChunk()) break;
  }
  prefillMicros_.store(MicrosSince(prefillStart));
  if (SessionSuperseded() || ring_->ReadableFrames() == 0) return false;

  const auto deviceStart = Clock::now();
  device_->SetPreferredDevice(request.device);
  if (!device_->Start(sr, ch, ring_.get())) {
    if (SessionSuperseded()) return false;
    std::string error = device_->LastError();
    if (error.empty()) error = "The audio output could not be opened.";
    SetError(std::move(error), false);
    return false;
  }
  const zo::audio::AudioDeviceInfo active = device_->ActiveDevice();
  if (!request.device.empty() && active.id != request.device) {
    device_->Stop();
    SetError("The selected audio output could not be opened.", false);
    return false;
  }
  if (requestGeneration_.load() != g) {
    device_->Stop();
    return false;
  }
  deviceStartMicros_.store(MicrosSince(deviceStart));
  PublishOutput(std::make_shared<const zo::audio::AudioDeviceInfo>(active));
  publishedStartTicks_.store(zo::detail::MulDivRound(startFrame_, zo::kTicksPerSecond, sr));
  outputRate_.store(sr);
  publishedStartFrame_.store(startFrame_);
  publishedStartBound_.store(startBound_);
  publishedEndBound_.store(endBound_);
  publishedLooping_.store(looping_);
  publishedRate_.store(rate_);
  playedFrames_.store(0);
  sessionActive_ = true;
  runningGeneration_.store(g);
  startMicros_.store(MicrosSince(started));
  openAttemptsAtStart_.store(decoderOpenAttempts_.load());
  running_.store(true);
  return true;
}

void AudioPlaybackEngine::Impl::StopSession() {
  if (device_ != nullptr) {
    playedFrames_.store(static_cast<int64_t>(device_->PlayedFrames()));
    underruns_.store(static_cast<int64_t>(device_->Underruns()));
    device_->Stop();
  }
  sessionActive_ = false;
  running_.store(false);
  PublishOutput(nullptr);
  runningGeneration_.store(0);

  RetainDecoders();
  ring_.reset();
  mixBuffer_.clear();
  clipBuffer_.clear();
  rateClipBuffer_.clear();
  tempoOutput_.clear();
  rateScratch_.clear();
  tempo_.Reset();
  plan_ = AudioSequencePlan{48000, 2, 0, {}, {}};
  grain_ = false;
  looping_ = false;
  rateRendering_ = false;
  rate_ = 1.0;
  limiter_.ResetRuns();
  sessionGeneration_ = 0;
  fadeFrames_ = 0;
  fadeInRemaining_ = 0;
  emptyTakes_ = 0;
  tempoDrained_ = false;
  publishedLooping_.store(false);
  publishedRate_.store(1.0);
}

void AudioPlaybackEngine::Impl::RetainDecoders() {
  // Without a session there is nothing newer to keep: the last session's
  // decoders stay (StartSession stops first, and must not drop them).
  if (decoders_.empty()) return;
  std::vector<std::unique_ptr<DecoderState>> kept;
  for (auto& state : decoders_) {
    if (state->opened && state->decoder.IsOpen()) kept.push_back(std::move(state));
  }
  decoders_.clear();
  retained_ = std::move(kept);
}

std::unique_ptr<AudioPlaybackEngine::Impl::DecoderState> AudioPlaybackEngine::Impl::TakeRetainedDecoder(
    const AudioDecoderSource& source) {
  for (auto it = retained_.rbegin(); it != retained_.rend(); ++it) {
    if ((*it)->source == source) {
      std::unique_ptr<DecoderState> found = std::move(*it);
      retained_.erase(std::next(it).base());
      return found;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Public forwarding.

AudioPlaybackEngine::AudioPlaybackEngine() : AudioPlaybackEngine(zo::audio::AudioDevice::Create()) {}

AudioPlaybackEngine::AudioPlaybackEngine(std::unique_ptr<zo::audio::AudioDevice> device)
    : impl_(std::make_unique<Impl>(std::move(device), false)) {}

AudioPlaybackEngine::AudioPlaybackEngine(std::unique_ptr<zo::audio::AudioDevice> device, ManualWorker)
    : impl_(std::make_unique<Impl>(std::move(device), true)) {}

AudioPlaybackEngine::~AudioPlaybackEngine() = default;

void AudioPlaybackEngine::Configure(rmt::media::IntermediateCache* cache) {
  std::lock_guard lock(impl_->mutex_);
  impl_->cache_ = cache;
}

void AudioPlaybackEngine::SetPreferredDevice(std::string deviceId) {
  std::lock_guard lock(impl_->mutex_);
  impl_->preferredDevice_ = std::move(deviceId);
}

bool AudioPlaybackEngine::Idle() const { return impl_->Idle(); }

void AudioPlaybackEngine::Start(AudioSequencePlan plan, long long startTicks) {
  StartAtRate(std::move(plan), startTicks, 1.0);
}

void AudioPlaybackEngine::StartAtRate(AudioSequencePlan plan, long long startTicks, double rate) {
  impl_->Post(PlanRequest(std::move(plan), std::max(startTicks, 0LL), rate));
}

void AudioPlaybackEngine::StartLooping(AudioSequencePlan plan, long long startTicks, long long loopStartTicks,
                                       long long loopEndTicks) {
  StartLoopingAtRate(std::move(plan), startTicks, loopStartTicks, loopEndTicks, 1.0);
}

void AudioPlaybackEngine::StartLoopingAtRate(AudioSequencePlan plan, long long startTicks, long long loopStartTicks,
                                             long long loopEndTicks, double rate) {
  StartRequest r = PlanRequest(std::move(plan), startTicks, rate);
  r.looping = true;
  r.loopStartTicks = loopStartTicks;
  r.loopEndTicks = loopEndTicks;
  impl_->Post(std::move(r));
}

void AudioPlaybackEngine::StartScrubGrain(AudioSequencePlan plan, long long timeTicks, long long grainTicks) {
  StartRequest r = PlanRequest(std::move(plan), std::max(timeTicks, 0LL), 1.0);
  r.grainTicks = std::max(grainTicks, 1LL);
  impl_->Post(std::move(r));
}

void AudioPlaybackEngine::StartProject(rmt::project::Project project, uint64_t sequenceId, long long startTicks,
                                       bool skipOptimizedMedia) {
  StartProjectAtRate(std::move(project), sequenceId, startTicks, 1.0, skipOptimizedMedia);
}

void AudioPlaybackEngine::StartProjectAtRate(rmt::project::Project project, uint64_t sequenceId,
                                             long long startTicks, double rate, bool skipOptimizedMedia) {
  impl_->liveMix_.ClearAll();
  impl_->Post(ProjectRequest(std::move(project), sequenceId, std::max(startTicks, 0LL), rate, skipOptimizedMedia));
}

void AudioPlaybackEngine::StartProjectLooping(rmt::project::Project project, uint64_t sequenceId,
                                              long long startTicks, long long loopStartTicks,
                                              long long loopEndTicks, bool skipOptimizedMedia) {
  StartProjectLoopingAtRate(std::move(project), sequenceId, startTicks, loopStartTicks, loopEndTicks, 1.0,
                            skipOptimizedMedia);
}

void AudioPlaybackEngine::StartProjectLoopingAtRate(rmt::project::Project project, uint64_t sequenceId,
                                                    long long startTicks, long long loopStartTicks,
                                                    long long loopEndTicks, double rate, bool skipOptimizedMedia) {
  impl_->liveMix_.ClearAll();
  StartRequest r = ProjectRequest(std::move(project), sequenceId, startTicks, rate, skipOptimizedMedia);
  r.looping = true;
  r.loopStartTicks = loopStartTicks;
  r.loopEndTicks = loopEndTicks;
  impl_->Post(std::move(r));
}

void AudioPlaybackEngine::StartProjectScrubGrain(rmt::project::Project project, uint64_t sequenceId,
                                                 long long timeTicks, long long grainTicks) {
  impl_->liveMix_.ClearAll();
  StartRequest r = ProjectRequest(std::move(project), sequenceId, std::max(timeTicks, 0LL), 1.0, false);
  r.grainTicks = std::max(grainTicks, 1LL);
  impl_->Post(std::move(r));
}

bool AudioPlaybackEngine::PublishLiveMix(uint64_t clipId, const zo::Curve& gain, const zo::Curve& pan,
                                         long long fadeIn, long long fadeOut) {
  return impl_->liveMix_.Publish(clipId, gain, pan, fadeIn, fadeOut);
}

void AudioPlaybackEngine::ClearLiveMix() { impl_->liveMix_.ClearAll(); }

void AudioPlaybackEngine::Stop() { impl_->StopRequest(); }

void AudioPlaybackEngine::ReleaseDecodersForPath(const std::filesystem::path& path) { impl_->QueueRelease(path); }

bool AudioPlaybackEngine::IdleForPath(const std::filesystem::path& path) const { return impl_->IdleForPath(path); }

long long AudioPlaybackEngine::PositionTicks() const { return impl_->PositionTicks(); }

AudioPlaybackDiagnostics AudioPlaybackEngine::GetDiagnostics() const { return impl_->Diagnostics(); }

std::optional<std::string> AudioPlaybackEngine::TakeError(bool* fromDevice) { return impl_->TakeError(fromDevice); }

std::shared_ptr<const zo::audio::AudioDeviceInfo> AudioPlaybackEngine::ActiveOutput() const {
  return impl_->LoadOutput();
}

bool AudioPlaybackEngine::Running() const { return impl_->running_.load(); }
uint64_t AudioPlaybackEngine::RequestGeneration() const { return impl_->requestGeneration_.load(); }
uint64_t AudioPlaybackEngine::WantedGeneration() const { return impl_->wantedGeneration_.load(); }
uint64_t AudioPlaybackEngine::RunningGeneration() const { return impl_->runningGeneration_.load(); }
int64_t AudioPlaybackEngine::Underruns() const { return impl_->underruns_.load(); }
uint32_t AudioPlaybackEngine::ClippedChannels() const { return impl_->limiter_.ClippedChannels(); }

AudioPlaybackEngine::WorkerPass AudioPlaybackEngine::RunWorkerPass(bool idleTimeoutPassed) {
  if (!impl_->manual_) return WorkerPass::Waiting;
  return impl_->Pass(true, idleTimeoutPassed);
}

size_t AudioPlaybackEngine::RetainedDecoderCount() const { return impl_->manual_ ? impl_->retained_.size() : 0; }

}  // namespace rmt::engine
