#include "zo/audio/null_audio_backend.h"

#include <thread>
#include <utility>

namespace zo::audio {

// Holds the open stream's target for the length of one call from the clock's
// side; closing the stream waits until no such call runs.
struct NullAudioBackend::Clock::Use {
  explicit Use(Clock& clock) : clock(clock) {
    clock.inUse_.fetch_add(1);
    target = clock.target_.load();
  }
  ~Use() { clock.inUse_.fetch_sub(1); }
  Clock& clock;
  AudioRenderTarget* target = nullptr;
};

bool NullAudioBackend::Clock::PumpInto(float* const* buffers, int bufferCount, uint32_t frames) {
  Use use(*this);
  if (use.target == nullptr) return false;
  use.target->Render(buffers, bufferCount, frames, timeNs_.load(std::memory_order_relaxed));
  return true;
}

std::vector<float> NullAudioBackend::Clock::Pump(uint32_t frames) {
  const int channels = channels_.load();
  if (channels <= 0) return {};
  std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(channels), -1.0f);
  float* buffer = out.data();
  if (!PumpInto(&buffer, 1, frames)) return {};
  return out;
}

bool NullAudioBackend::Clock::ReportLatency(int64_t frames) {
  Use use(*this);
  if (use.target == nullptr) return false;
  use.target->SetOutputLatency(frames);
  return true;
}

bool NullAudioBackend::Clock::SignalOutputChanged() {
  Use use(*this);
  if (use.target == nullptr) return false;
  use.target->OutputChanged();
  return true;
}

class NullAudioBackend::Stream final : public AudioOutputStream {
 public:
  Stream(std::shared_ptr<Script> script, std::shared_ptr<Clock> clock, std::string deviceId)
      : script_(std::move(script)), clock_(std::move(clock)), deviceId_(std::move(deviceId)) {}

  ~Stream() override {
    clock_->target_.store(nullptr);
    clock_->channels_.store(0);
    while (clock_->inUse_.load() != 0) std::this_thread::yield();
    std::lock_guard lock(script_->mutex);
    ++script_->closeCalls;
  }

  std::string DeviceId() const override { return deviceId_; }

 private:
  std::shared_ptr<Script> script_;
  std::shared_ptr<Clock> clock_;
  std::string deviceId_;
};

NullAudioBackend::NullAudioBackend() : script_(std::make_shared<Script>()), clock_(std::make_shared<Clock>()) {}

AudioBackendListing NullAudioBackend::ListDevices(AudioDeviceKind kind, std::stop_token) {
  std::function<void()> during;
  {
    std::lock_guard lock(script_->mutex);
    ++script_->listCalls;
    during = script_->duringList;
  }
  if (during) during();
  std::lock_guard lock(script_->mutex);
  AudioBackendListing listing;
  listing.status = kind == AudioDeviceKind::Input ? script_->inputListStatus : script_->outputListStatus;
  if (listing.status == 0) listing.devices = kind == AudioDeviceKind::Input ? script_->inputs : script_->outputs;
  return listing;
}

AudioBackendDevice NullAudioBackend::DescribeOutput(const std::string& id) {
  std::lock_guard lock(script_->mutex);
  for (const AudioBackendDevice& device : script_->outputs) {
    if (id.empty() ? device.isDefault : device.id == id) return device;
  }
  return {};
}

AudioOpenResult NullAudioBackend::OpenOutput(const AudioStreamParams& params, AudioRenderTarget& target) {
  AudioOpenResult result;
  std::string deviceId;
  {
    std::lock_guard lock(script_->mutex);
    ++script_->openCalls;
    script_->lastOpen = params;
    if (script_->openFailure) {
      result.failure = *script_->openFailure;
      result.status = script_->openFailureStatus;
      result.detail = script_->openFailureDetail;
      script_->openFailure.reset();
      return result;
    }
    if (script_->openedDeviceId) {
      deviceId = *script_->openedDeviceId;
    } else {
      for (const AudioBackendDevice& device : script_->outputs) {
        if (params.deviceId.empty() ? device.isDefault : device.id == params.deviceId) deviceId = device.id;
      }
    }
  }
  result.stream = std::make_unique<Stream>(script_, clock_, deviceId);
  clock_->channels_.store(params.channels);
  clock_->target_.store(&target);
  return result;
}

}  // namespace zo::audio
