#include <algorithm>
#include <string>
#include <utility>

#include "zo/audio/audio_backend.h"
#include "zo/audio/audio_device.h"
#include "zo/core/text.h"

namespace zo::audio {
namespace {

// More devices than this is taken for a corrupt answer of the server.
constexpr size_t kMaxListedDevices = 1024;

AudioDeviceInfo ToInfo(const AudioBackendDevice& device) {
  AudioDeviceInfo info;
  info.id = device.id;
  info.name = ToWide(device.name);
  info.isDefault = device.isDefault;
  info.sampleRate = device.sampleRate;
  info.channels = device.channels;
  return info;
}

AudioDeviceInfo ToOutputInfo(const AudioBackendDevice& device) {
  if (device.id.empty()) return {};
  AudioDeviceInfo info = ToInfo(device);
  if (info.name.empty()) info.name = ToWide(info.id);
  return info;
}

std::vector<AudioDeviceInfo> ListOutputs(AudioBackend& backend, const std::stop_token& stop, std::string* error) {
  AudioBackendListing listing = backend.ListDevices(AudioDeviceKind::Output, stop);
  if (stop.stop_requested()) return {};
  if (listing.status != 0) {
    if (error) *error = "PulseAudio could not enumerate audio outputs (" + std::to_string(listing.status) + ").";
    return {};
  }
  if (listing.devices.size() > kMaxListedDevices) {
    if (error) *error = "PulseAudio returned an invalid audio device list.";
    return {};
  }
  std::vector<AudioDeviceInfo> outputs;
  for (const AudioBackendDevice& device : listing.devices) {
    if (stop.stop_requested()) return {};
    AudioDeviceInfo info = ToOutputInfo(device);
    if (!info.id.empty() && info.channels > 0) outputs.push_back(std::move(info));
  }
  std::stable_sort(outputs.begin(), outputs.end(), [](const AudioDeviceInfo& a, const AudioDeviceInfo& b) {
    if (a.isDefault != b.isDefault) return a.isDefault;
    return a.name < b.name;  // by code value, a proper prefix first
  });
  return outputs;
}

std::vector<AudioDeviceInfo> ListInputs(AudioBackend& backend, const std::stop_token& stop, std::string* error) {
  AudioBackendListing listing = backend.ListDevices(AudioDeviceKind::Input, stop);
  if (stop.stop_requested()) return {};
  if (listing.status != 0 || listing.devices.size() > kMaxListedDevices) {
    if (error) {
      *error = "PulseAudio could not enumerate audio input devices. Restart the application, then try again.";
    }
    return {};
  }
  std::vector<AudioDeviceInfo> inputs;
  for (const AudioBackendDevice& device : listing.devices) {
    if (stop.stop_requested()) return {};
    inputs.push_back(ToInfo(device));  // kept even without channels
  }
  std::stable_sort(inputs.begin(), inputs.end(),
                   [](const AudioDeviceInfo& a, const AudioDeviceInfo& b) { return a.isDefault && !b.isDefault; });
  return inputs;
}

}  // namespace

namespace detail {

AudioDeviceInfo RenderDeviceInfo(AudioBackend& backend, const std::string& id) {
  return ToOutputInfo(backend.DescribeOutput(id));
}

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioBackend& backend, AudioDeviceKind kind,
                                                   std::stop_token stop, std::string* error) {
  if (error) error->clear();
  if (stop.stop_requested()) return {};
  return kind == AudioDeviceKind::Input ? ListInputs(backend, stop, error) : ListOutputs(backend, stop, error);
}

bool HasAudioDevice(AudioBackend& backend, AudioDeviceKind kind) {
  const AudioBackendListing listing = backend.ListDevices(kind, std::stop_token());
  if (listing.status != 0) return false;
  return std::any_of(listing.devices.begin(), listing.devices.end(),
                     [](const AudioBackendDevice& device) { return device.channels > 0; });
}

}  // namespace detail

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop, std::string* error) {
  if (error) error->clear();
  if (stop.stop_requested()) return {};
  const std::unique_ptr<AudioBackend> backend = CreateSystemAudioBackend();
  return detail::EnumerateAudioDevices(*backend, kind, std::move(stop), error);
}

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop) {
  return EnumerateAudioDevices(kind, std::move(stop), nullptr);
}

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind) {
  return EnumerateAudioDevices(kind, std::stop_token(), nullptr);
}

bool HasAudioDevice(AudioDeviceKind kind) {
  const std::unique_ptr<AudioBackend> backend = CreateSystemAudioBackend();
  return detail::HasAudioDevice(*backend, kind);
}

}  // namespace zo::audio
