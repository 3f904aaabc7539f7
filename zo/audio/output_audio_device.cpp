#include "zo/audio/output_audio_device.h"

#include <algorithm>
#include <array>
#include <utility>

#include "zo/audio/audio_ring_buffer.h"
#include "zo/audio/audio_session.h"

namespace zo::audio {
namespace {

constexpr int kMaxChannels = kAudioLevelMaxChannels;

std::string OpenFailureSentence(const AudioOpenResult& result) {
  switch (result.failure) {
    case AudioOpenResult::Failure::DeviceNotOpened:
      return "The selected audio output could not be opened (PulseAudio " + std::to_string(result.status) + ").";
    case AudioOpenResult::Failure::LayoutUnsupported:
      return "The audio output channel layout is unsupported.";
    case AudioOpenResult::Failure::StartFailed:
    case AudioOpenResult::Failure::None:
      break;
  }
  if (result.detail.empty()) return "PulseAudio could not start the audio output.";
  return "PulseAudio could not start the audio output: " + result.detail + ".";
}

}  // namespace

OutputAudioDevice::OutputAudioDevice(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

OutputAudioDevice::~OutputAudioDevice() { Stop(); }

bool OutputAudioDevice::Fail(std::string sentence) {
  stream_.reset();
  running_.store(false);
  activeDevice_ = {};
  source_ = nullptr;
  lastError_ = std::move(sentence);
  return false;
}

bool OutputAudioDevice::Start(int sampleRate, int channels, AudioRingBuffer* source) {
  Stop();
  std::lock_guard startLock(startMutex_);

  if (channels < 1 || channels > kMaxChannels || sampleRate <= 0 || source == nullptr ||
      source->Channels() != channels) {
    return Fail("The audio output format is invalid.");
  }

  source_ = source;
  sampleRate_ = sampleRate;
  channels_ = channels;
  renderedFrames_.store(0);
  outputLatency_.store(0);
  PublishTiming(Timing{});
  capturedFrames_.store(0);
  underruns_.store(0);
  overruns_.store(0);
  levels_.Reset(std::min(channels, kMaxChannels));
  lastError_.clear();
  {
    std::lock_guard reasonLock(reasonMutex_);
    stopReason_.clear();
  }

  const AudioDeviceInfo wanted = detail::RenderDeviceInfo(*backend_, preferredId_);
  if (wanted.id.empty() || wanted.channels <= 0) {
    return Fail(preferredId_.empty() ? "No system audio output is available."
                                     : "The selected audio output is not connected.");
  }
  if (!ActivatePlaybackSession()) return Fail("The audio session could not be activated.");

  AudioStreamParams params;
  params.sampleRate = sampleRate;
  params.channels = channels;
  params.deviceId = preferredId_;
  AudioOpenResult opened = backend_->OpenOutput(params, *this);
  if (opened.failure != AudioOpenResult::Failure::None || !opened.stream) {
    return Fail(OpenFailureSentence(opened));
  }
  stream_ = std::move(opened.stream);
  running_.store(true);

  // The server may place a stream elsewhere than asked (a missing or refused
  // sink): only the output that was asked for counts as started.
  const std::string activeId = stream_->DeviceId();
  AudioDeviceInfo active = activeId.empty() ? AudioDeviceInfo{} : detail::RenderDeviceInfo(*backend_, activeId);
  if (active.id.empty() || (!preferredId_.empty() && active.id != preferredId_)) {
    return Fail("PulseAudio did not open the requested audio output.");
  }
  activeDevice_ = std::move(active);
  {
    std::lock_guard lock(observer_.mutex);
    observer_.enabled = true;
    observer_.pending = false;
  }
  return true;
}

bool OutputAudioDevice::StartCapture(int, int, AudioRingBuffer*) {
  lastError_ = "This audio device provides playback only.";
  return false;
}

void OutputAudioDevice::SetPreferredDevice(std::string id) { preferredId_ = std::move(id); }

AudioDeviceInfo OutputAudioDevice::ActiveDevice() const { return activeDevice_; }

void OutputAudioDevice::Stop() {
  running_.store(false);
  {
    std::unique_lock lock(observer_.mutex);
    observer_.enabled = false;
    observer_.idle.wait(lock, [this] { return observer_.inProgress == 0; });
  }
  std::lock_guard startLock(startMutex_);
  running_.store(false);
  stream_.reset();
  source_ = nullptr;
  activeDevice_ = {};
}

bool OutputAudioDevice::Running() const { return running_.load(); }

void OutputAudioDevice::Render(float* const* buffers, int bufferCount, uint32_t frames, int64_t timeNs) {
  if (frames == 0) return;
  AudioRingBuffer* source = source_;
  uint64_t n = 0;
  if (bufferCount == 1) {
    float* out = buffers[0];
    const size_t ch = static_cast<size_t>(channels_);
    if (source != nullptr) n = source->Read(out, frames);
    if (n > 0) levels_.PublishInterleaved(out, n);
    std::fill(out + n * ch, out + static_cast<size_t>(frames) * ch, 0.0f);
  } else if (bufferCount > 1) {
    std::array<float*, kMaxChannels> planes{};
    const int used = std::min(bufferCount, kMaxChannels);
    std::copy_n(buffers, used, planes.begin());
    if (source != nullptr) n = source->ReadPlanar(planes.data(), frames);
    if (n > 0) levels_.PublishPlanar(planes.data(), n);
    for (int b = 0; b < used; ++b) {
      float* plane = planes[static_cast<size_t>(b)];
      if (plane != nullptr) std::fill(plane + n, plane + frames, 0.0f);
    }
  }
  // A drained finite stream is no underrun.
  if (n < frames && (source == nullptr || !source->endOfStream.load(std::memory_order_acquire))) {
    underruns_.fetch_add(1, std::memory_order_relaxed);
  }
  const uint64_t old = renderedFrames_.fetch_add(frames, std::memory_order_relaxed);
  const int64_t heard = static_cast<int64_t>(old + frames) - outputLatency_.load(std::memory_order_relaxed);
  PublishTiming(Timing{heard > 0 ? static_cast<uint64_t>(heard) : 0, timeNs, sampleRate_, frames});
}

void OutputAudioDevice::SetOutputLatency(int64_t frames) {
  outputLatency_.store(std::max<int64_t>(frames, 0), std::memory_order_relaxed);
}

void OutputAudioDevice::PublishTiming(const Timing& timing) {
  // One writer (the audio thread, or Start while no stream runs): the sequence is
  // odd while the fields change. The fields are stored with release ordering, so
  // a reader that sees any new field also sees the odd sequence afterwards.
  const uint64_t sequence = timingSequence_.load(std::memory_order_relaxed);
  timingSequence_.store(sequence + 1, std::memory_order_relaxed);
  timingFrames_.store(timing.frames, std::memory_order_release);
  timingTimeNs_.store(timing.timeNs, std::memory_order_release);
  timingSampleRate_.store(timing.sampleRate, std::memory_order_release);
  timingCallbackFrames_.store(timing.callbackFrames, std::memory_order_release);
  timingSequence_.store(sequence + 2, std::memory_order_release);
}

OutputAudioDevice::Timing OutputAudioDevice::ReadTiming() const {
  Timing timing;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const uint64_t before = timingSequence_.load(std::memory_order_acquire);
    timing.frames = timingFrames_.load(std::memory_order_acquire);
    timing.timeNs = timingTimeNs_.load(std::memory_order_acquire);
    timing.sampleRate = timingSampleRate_.load(std::memory_order_acquire);
    timing.callbackFrames = timingCallbackFrames_.load(std::memory_order_acquire);
    const uint64_t after = timingSequence_.load(std::memory_order_relaxed);
    if (before == after && before % 2 == 0) return timing;
  }
  return timing;  // torn three times: the frames as read
}

uint64_t OutputAudioDevice::PlayedFrames() const {
  const int64_t heard = static_cast<int64_t>(renderedFrames_.load(std::memory_order_relaxed)) -
                        outputLatency_.load(std::memory_order_relaxed);
  return heard > 0 ? static_cast<uint64_t>(heard) : 0;
}

uint64_t OutputAudioDevice::PlayedFramesAt(std::chrono::steady_clock::time_point when) const {
  const Timing timing = ReadTiming();
  const int64_t whenNs = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  if (timing.timeNs == 0 || timing.sampleRate <= 0 || whenNs <= timing.timeNs) return timing.frames;
  double extra = static_cast<double>(whenNs - timing.timeNs) * timing.sampleRate / 1e9;
  if (timing.callbackFrames != 0) extra = std::min(extra, static_cast<double>(timing.callbackFrames));
  return timing.frames + static_cast<uint64_t>(extra);
}

uint64_t OutputAudioDevice::CapturedFrames() const { return capturedFrames_.load(); }
uint64_t OutputAudioDevice::Underruns() const { return underruns_.load(); }
uint64_t OutputAudioDevice::Overruns() const { return overruns_.load(); }
AudioLevels OutputAudioDevice::TakeLevels() { return levels_.Take(); }
const std::string& OutputAudioDevice::LastError() const { return lastError_; }

std::string OutputAudioDevice::StopReason() const {
  std::lock_guard lock(reasonMutex_);
  return stopReason_;
}

void OutputAudioDevice::MarkOutputChanged() {
  if (!running_.exchange(false)) return;
  std::lock_guard lock(reasonMutex_);
  if (stopReason_.empty()) stopReason_ = "The system audio output changed.";
}

void OutputAudioDevice::OutputChanged() {
  {
    std::lock_guard lock(observer_.mutex);
    if (!observer_.enabled) return;
    if (observer_.inCallback) {
      observer_.pending = true;
      return;
    }
    observer_.inCallback = true;
    ++observer_.inProgress;
  }
  // Ends the call on every path: Stop waits for the count to reach zero.
  struct Lease {
    ChangeObserver& observer;
    ~Lease() {
      std::lock_guard lock(observer.mutex);
      observer.inCallback = false;
      if (--observer.inProgress == 0) observer.idle.notify_all();
    }
  } lease{observer_};

  MarkOutputChanged();
  std::unique_lock lock(observer_.mutex);
  while (observer_.enabled && observer_.pending) {
    observer_.pending = false;
    lock.unlock();
    MarkOutputChanged();
    lock.lock();
  }
}

}  // namespace zo::audio
