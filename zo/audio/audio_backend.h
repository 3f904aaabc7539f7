#pragma once
// The seam between the platform-neutral audio devices and the sound server. The
// system backend talks to PulseAudio (audio_backend_pulse_linux.cpp); tests use
// NullAudioBackend, whose audio clock the test pumps by hand.

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "zo/audio/audio_device.h"

namespace zo::audio {

/// A device as the sound server describes it (UTF-8 throughout).
struct AudioBackendDevice {
  std::string id;
  std::string name;
  bool isDefault = false;
  int32_t sampleRate = 0;
  int32_t channels = 0;
};

/// The devices of one kind in the server's order; `status` 0 on success, else
/// the server's error number and no devices.
struct AudioBackendListing {
  int status = 0;
  std::vector<AudioBackendDevice> devices;
};

/// What a running output stream drives. Implemented by the output device.
class AudioRenderTarget {
 public:
  /// Audio thread: fill `frames` frames. One buffer holds interleaved samples of
  /// every channel; several buffers are one channel each. `timeNs` is the
  /// steady-clock time of this pull in nanoseconds. Must neither lock nor
  /// allocate.
  virtual void Render(float* const* buffers, int bufferCount, uint32_t frames, int64_t timeNs) = 0;
  /// Frames between the latest pull and the speaker; any thread.
  virtual void SetOutputLatency(int64_t frames) = 0;
  /// The output the stream plays on changed, failed or went away; any thread
  /// except the one destroying the stream.
  virtual void OutputChanged() = 0;

 protected:
  ~AudioRenderTarget() = default;
};

/// A running output stream. Destroying it stops the stream and returns once no
/// Render or OutputChanged call of it runs any more.
class AudioOutputStream {
 public:
  virtual ~AudioOutputStream() = default;
  /// The id of the device the stream actually plays on; empty when unknown.
  virtual std::string DeviceId() const = 0;
};

struct AudioStreamParams {
  int sampleRate = 0;
  int channels = 0;
  std::string deviceId;  ///< empty: the server's default output
};

struct AudioOpenResult {
  enum class Failure { None, DeviceNotOpened, LayoutUnsupported, StartFailed };
  std::unique_ptr<AudioOutputStream> stream;  ///< set exactly when failure is None
  Failure failure = Failure::None;
  int status = 0;      ///< the server's error number for DeviceNotOpened
  std::string detail;  ///< the server's description for StartFailed; may be empty
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Lists outputs, or capture inputs for `Input`, as the server orders them.
  virtual AudioBackendListing ListDevices(AudioDeviceKind kind, std::stop_token stop) = 0;
  /// Describes the output with this id, or the default output for an empty id;
  /// an empty record when there is none.
  virtual AudioBackendDevice DescribeOutput(const std::string& id) = 0;
  /// Opens and starts an output stream that calls `target` until destroyed.
  virtual AudioOpenResult OpenOutput(const AudioStreamParams& params, AudioRenderTarget& target) = 0;
};

/// The backend of the system's sound server.
std::unique_ptr<AudioBackend> CreateSystemAudioBackend();

namespace detail {

/// Describes the output with this id (the default output for an empty id) as the
/// lists show it; an empty record when there is no such output.
AudioDeviceInfo RenderDeviceInfo(AudioBackend& backend, const std::string& id);

/// EnumerateAudioDevices on a given backend.
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioBackend& backend, AudioDeviceKind kind,
                                                   std::stop_token stop, std::string* error);

/// HasAudioDevice on a given backend.
bool HasAudioDevice(AudioBackend& backend, AudioDeviceKind kind);

}  // namespace detail

}  // namespace zo::audio
