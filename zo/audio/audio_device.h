#pragma once
// The one interface through which the system plays and records sound in real
// time, the record that describes a device, and the functions that list the
// system's devices.
//
// An owner fills an AudioRingBuffer on its own thread; the device's real-time
// callback drains it into the system output (or fills it from an input). The
// owner polls counters, levels, the last error and the stop reason from its own
// thread. Start and Stop must not be called on the audio thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "zo/audio/audio_level_meter.h"

namespace zo::audio {

class AudioRingBuffer;

enum class AudioDeviceKind : int { Output = 0, Input = 1 };

/// One listed device.
struct AudioDeviceInfo {
  std::string id;        ///< persistent identifier (the sound server's sink or source name); empty: no device
  std::wstring name;     ///< shown to the user
  bool isDefault = false;
  int32_t sampleRate = 0;  ///< nominal rate in Hz; 0 when unknown
  int32_t channels = 0;    ///< channels of the device; 0 when unknown
};

class AudioDevice {
 public:
  /// Stops the device.
  virtual ~AudioDevice() = default;

  /// Starts playback from `source`; false with LastError() on failure.
  virtual bool Start(int sampleRate, int channels, AudioRingBuffer* source) = 0;
  /// Starts recording into `sink`; false with LastError() on failure.
  virtual bool StartCapture(int sampleRate, int channels, AudioRingBuffer* sink) = 0;
  /// Starts recording what the system plays.
  virtual bool StartLoopback(int sampleRate, int channels, AudioRingBuffer* sink);
  /// The device to use at the next start; empty means the system default.
  virtual void SetPreferredDevice(std::string id);
  /// The device actually opened; empty when not running.
  virtual AudioDeviceInfo ActiveDevice() const;
  /// Stops and returns once the audio callbacks have ended.
  virtual void Stop() = 0;
  /// Asks the device to stop without waiting.
  virtual void RequestStop();
  /// True while the device delivers or takes audio.
  virtual bool Running() const = 0;
  /// Frames heard so far.
  virtual uint64_t PlayedFrames() const = 0;
  /// Frames heard at `when`, interpolated from the last callback.
  virtual uint64_t PlayedFramesAt(std::chrono::steady_clock::time_point when) const;
  /// Frames delivered by the hardware so far.
  virtual uint64_t CapturedFrames() const = 0;
  /// Steady-clock nanoseconds of the first played sample; 0 when unknown.
  virtual int64_t FirstPlayedSampleTime() const;
  /// Steady-clock nanoseconds of the first captured sample; 0 when none yet.
  virtual int64_t FirstCapturedSampleTime() const;
  virtual void ResetFirstCapturedSampleTime();
  /// Playback callbacks that found the ring short.
  virtual uint64_t Underruns() const = 0;
  /// Capture deliveries that did not fit into the ring.
  virtual uint64_t Overruns() const = 0;
  /// Peaks since the last call, then cleared.
  virtual AudioLevels TakeLevels() = 0;
  /// The full sentence of the last start failure; empty after a clean start.
  virtual const std::string& LastError() const = 0;
  /// Why a running device stopped by itself; empty when it did not.
  virtual std::string StopReason() const = 0;

  /// A new, stopped output device on the system's sound server; never null.
  static std::unique_ptr<AudioDevice> Create();
};

/// Lists the devices of a kind, sorted with the default first (outputs then by
/// name). On failure the list is empty and `error`, when given, holds a sentence;
/// a requested stop gives an empty list without error.
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop,
                                                   std::string* error);
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop);
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind);

/// True when the system has any device of the kind.
bool HasAudioDevice(AudioDeviceKind kind);

}  // namespace zo::audio
