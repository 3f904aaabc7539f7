#include "zo/audio/audio_device.h"

#include "zo/audio/audio_backend.h"
#include "zo/audio/output_audio_device.h"

namespace zo::audio {

bool AudioDevice::StartLoopback(int, int, AudioRingBuffer*) { return false; }
void AudioDevice::SetPreferredDevice(std::string) {}
AudioDeviceInfo AudioDevice::ActiveDevice() const { return {}; }
void AudioDevice::RequestStop() {}
uint64_t AudioDevice::PlayedFramesAt(std::chrono::steady_clock::time_point) const { return PlayedFrames(); }
int64_t AudioDevice::FirstPlayedSampleTime() const { return 0; }
int64_t AudioDevice::FirstCapturedSampleTime() const { return 0; }
void AudioDevice::ResetFirstCapturedSampleTime() {}

std::unique_ptr<AudioDevice> AudioDevice::Create() {
  return std::make_unique<OutputAudioDevice>(CreateSystemAudioBackend());
}

}  // namespace zo::audio
