// The system audio backend on PulseAudio (and servers speaking its protocol),
// through the threaded main loop. Device ids are sink and source names, names
// are their descriptions; monitor sources are loopback, not capture inputs.
//
// Every call into libpulse from our threads holds the main loop's lock; the
// callbacks run on the loop's thread with the lock already held. An open output
// stream reports an output change when the stream fails, is moved to another
// sink or suspended, when its sink is removed, or when the connection to the
// server is lost.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "zo/audio/audio_backend.h"
#include "zo/audio/playback_channel_layout.h"
#include "zo/core/app_info.h"
#include "zo/core/text.h"

namespace zo::audio {
namespace {

// How far ahead of the speaker the stream asks to be filled.
constexpr pa_usec_t kTargetLatencyUs = 30'000;

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

pa_channel_position_t ToPulse(SpeakerPosition position) {
  switch (position) {
    case SpeakerPosition::Mono: return PA_CHANNEL_POSITION_MONO;
    case SpeakerPosition::FrontLeft: return PA_CHANNEL_POSITION_FRONT_LEFT;
    case SpeakerPosition::FrontRight: return PA_CHANNEL_POSITION_FRONT_RIGHT;
    case SpeakerPosition::FrontCenter: return PA_CHANNEL_POSITION_FRONT_CENTER;
    case SpeakerPosition::LowFrequency: return PA_CHANNEL_POSITION_LFE;
    case SpeakerPosition::RearLeft: return PA_CHANNEL_POSITION_REAR_LEFT;
    case SpeakerPosition::RearRight: return PA_CHANNEL_POSITION_REAR_RIGHT;
    case SpeakerPosition::RearCenter: return PA_CHANNEL_POSITION_REAR_CENTER;
    case SpeakerPosition::SideLeft: return PA_CHANNEL_POSITION_SIDE_LEFT;
    case SpeakerPosition::SideRight: return PA_CHANNEL_POSITION_SIDE_RIGHT;
    case SpeakerPosition::Discrete: break;
  }
  return PA_CHANNEL_POSITION_INVALID;
}

bool MakeChannelMap(int channels, pa_channel_map& map) {
  const PlaybackChannelLayout layout = detail::PlaybackChannelLayoutFor(channels);
  if (layout.channels != channels || channels < 1 || channels > static_cast<int>(PA_CHANNELS_MAX)) return false;
  pa_channel_map_init(&map);
  map.channels = static_cast<uint8_t>(channels);
  for (int c = 0; c < channels; ++c) {
    map.map[c] = layout.discrete ? static_cast<pa_channel_position_t>(PA_CHANNEL_POSITION_AUX0 + c)
                                 : ToPulse(layout.positions[static_cast<size_t>(c)]);
  }
  return pa_channel_map_valid(&map) != 0;
}

class PulseOutputStream;

// One connection to the server: a threaded main loop and a context, made on first
// use and made again when the server connection was lost.
class PulseConnection {
 public:
  PulseConnection() = default;
  ~PulseConnection() { Close(); }

  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Called without the lock. 0 when ready, else the server's error number (or
  // -1 for a requested stop).
  int Ensure(const std::stop_token& stop) {
    if (loop_ != nullptr) {
      pa_threaded_mainloop_lock(loop_);
      const bool ready = pa_context_get_state(context_) == PA_CONTEXT_READY;
      pa_threaded_mainloop_unlock(loop_);
      if (ready) return 0;
      Close();
    }
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return PA_ERR_INTERNAL;
    const std::string name = ToUtf8(GetAppInfo().displayName);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), name.empty() ? "zo" : name.c_str());
    if (context_ == nullptr) {
      Close();
      return PA_ERR_INTERNAL;
    }
    pa_context_set_state_callback(context_, &PulseConnection::OnContextState, this);
    pa_context_set_subscribe_callback(context_, &PulseConnection::OnSubscription, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      const int error = pa_context_errno(context_);
      Close();
      return error != 0 ? error : PA_ERR_CONNECTIONREFUSED;
    }
    if (pa_threaded_mainloop_start(loop_) < 0) {
      Close();
      return PA_ERR_INTERNAL;
    }
    int error = 0;
    {
      // Ends before Close, so a late stop request never finds the loop gone.
      std::stop_callback wake(stop, [this] { Wake(); });
      pa_threaded_mainloop_lock(loop_);
      pa_context_state_t state = pa_context_get_state(context_);
      while (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) && !stop.stop_requested()) {
        pa_threaded_mainloop_wait(loop_);
        state = pa_context_get_state(context_);
      }
      error = state == PA_CONTEXT_READY ? 0 : stop.stop_requested() ? -1 : pa_context_errno(context_);
      pa_threaded_mainloop_unlock(loop_);
    }
    if (error != 0) Close();
    return error;
  }

  // Waits (lock held) until `op` has finished, the connection failed or a stop
  // was requested; releases the operation. True when it finished.
  bool Await(pa_operation* op, const std::stop_token& stop) {
    if (op == nullptr) return false;
    pa_operation_set_state_callback(
        op, [](pa_operation*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        loop_);
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !stop.stop_requested() &&
           PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
      pa_threaded_mainloop_wait(loop_);
    }
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    if (!done) pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
  }

  void Lock() { pa_threaded_mainloop_lock(loop_); }
  void Unlock() { pa_threaded_mainloop_unlock(loop_); }
  void Signal() { pa_threaded_mainloop_signal(loop_, 0); }
  pa_threaded_mainloop* Loop() const { return loop_; }
  pa_context* Context() const { return context_; }
  int Errno() const { return pa_context_errno(context_); }

  // Lock held: the stream that hears about server-side changes.
  void SetStream(PulseOutputStream* stream) { stream_ = stream; }

 private:
  void Wake() {
    pa_threaded_mainloop_lock(loop_);
    pa_threaded_mainloop_signal(loop_, 0);
    pa_threaded_mainloop_unlock(loop_);
  }

  void Close() {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_set_subscribe_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }

  static void OnContextState(pa_context* context, void* userdata);
  static void OnSubscription(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                             void* userdata);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  PulseOutputStream* stream_ = nullptr;
};

// A playback stream of interleaved 32-bit floats. The write callback renders
// straight into the server's buffer.
class PulseOutputStream final : public AudioOutputStream {
 public:
  PulseOutputStream(PulseConnection& connection, AudioRenderTarget& target, int sampleRate, int channels)
      : connection_(connection), target_(target), sampleRate_(sampleRate),
        frameBytes_(static_cast<size_t>(channels) * sizeof(float)) {}

  ~PulseOutputStream() override {
    connection_.Lock();
    connection_.SetStream(nullptr);
    if (stream_ != nullptr) Release();
    connection_.Unlock();
  }

  // Lock held. Connects and waits until the stream plays or failed.
  AudioOpenResult Open(const AudioStreamParams& params, const pa_sample_spec& spec, const pa_channel_map& map) {
    AudioOpenResult result;
    stream_ = pa_stream_new(connection_.Context(), "Playback", &spec, &map);
    if (stream_ == nullptr) {
      result.failure = AudioOpenResult::Failure::LayoutUnsupported;
      return result;
    }
    pa_stream_set_state_callback(stream_, &OnState, this);
    pa_stream_set_write_callback(stream_, &OnWrite, this);
    pa_stream_set_moved_callback(stream_, &OnMoved, this);
    pa_stream_set_suspended_callback(stream_, &OnSuspended, this);

    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatencyUs, &spec));
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(-1);
    const char* device = params.deviceId.empty() ? nullptr : params.deviceId.c_str();
    // A stream on a named output must not be moved elsewhere by the server
    // when that output goes away: the owner is told the output stopped.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                PA_STREAM_ADJUST_LATENCY);
    if (device != nullptr) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_playback(stream_, device, &attributes, flags, nullptr, nullptr) < 0) {
      result.failure = AudioOpenResult::Failure::DeviceNotOpened;
      result.status = connection_.Errno();
      Release();
      return result;
    }
    pa_stream_state_t state = pa_stream_get_state(stream_);
    while (state != PA_STREAM_READY && PA_STREAM_IS_GOOD(state)) {
      pa_threaded_mainloop_wait(connection_.Loop());
      state = pa_stream_get_state(stream_);
    }
    if (state != PA_STREAM_READY) {
      const int error = connection_.Errno();
      if (device != nullptr && error == PA_ERR_NOENTITY) {
        result.failure = AudioOpenResult::Failure::DeviceNotOpened;
        result.status = error;
      } else {
        result.failure = AudioOpenResult::Failure::StartFailed;
        result.detail = pa_strerror(error);
      }
      Release();
      return result;
    }
    deviceName_ = pa_stream_get_device_name(stream_) != nullptr ? pa_stream_get_device_name(stream_) : "";
    deviceIndex_ = pa_stream_get_device_index(stream_);
    ready_ = true;
    connection_.SetStream(this);
    if (pa_operation* op = pa_context_subscribe(connection_.Context(), PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr)) {
      pa_operation_unref(op);
    }
    return result;
  }

  std::string DeviceId() const override { return deviceName_; }

  // Loop thread: the server connection failed or our sink went away.
  void ConnectionLost() { Changed(); }
  void SinkRemoved(uint32_t index) {
    if (index == deviceIndex_) Changed();
  }

 private:
  void Release() {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  void Changed() {
    if (ready_) target_.OutputChanged();
  }

  void Fill(size_t requested) {
    while (requested >= frameBytes_) {
      void* data = nullptr;
      size_t size = requested;
      if (pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr) return;
      size -= size % frameBytes_;
      if (size == 0) {
        pa_stream_cancel_write(stream_);
        return;
      }
      const auto frames = static_cast<uint32_t>(size / frameBytes_);
      // Frames already queued plus the ones about to be written stand between
      // this pull and the speaker.
      pa_usec_t queued = 0;
      int negative = 0;
      if (pa_stream_get_latency(stream_, &queued, &negative) == 0) {
        const int64_t queuedFrames =
            negative ? 0 : static_cast<int64_t>(queued * static_cast<pa_usec_t>(sampleRate_) / 1'000'000);
        target_.SetOutputLatency(queuedFrames + frames);
      }
      float* buffer = static_cast<float*>(data);
      target_.Render(&buffer, 1, frames, SteadyNowNs());
      if (pa_stream_write(stream_, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      requested -= size;
    }
  }

  static void OnState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseOutputStream*>(userdata);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->Changed();
    self->connection_.Signal();
  }
  static void OnWrite(pa_stream*, size_t bytes, void* userdata) { static_cast<PulseOutputStream*>(userdata)->Fill(bytes); }
  static void OnMoved(pa_stream*, void* userdata) { static_cast<PulseOutputStream*>(userdata)->Changed(); }
  static void OnSuspended(pa_stream* stream, void* userdata) {
    if (pa_stream_is_suspended(stream) == 1) static_cast<PulseOutputStream*>(userdata)->Changed();
  }

  PulseConnection& connection_;
  AudioRenderTarget& target_;
  const int sampleRate_;
  const size_t frameBytes_;
  pa_stream* stream_ = nullptr;
  std::string deviceName_;
  uint32_t deviceIndex_ = PA_INVALID_INDEX;
  bool ready_ = false;
};

void PulseConnection::OnContextState(pa_context* context, void* userdata) {
  auto* self = static_cast<PulseConnection*>(userdata);
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && self->stream_ != nullptr) {
    self->stream_->ConnectionLost();
  }
  pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulseConnection::OnSubscription(pa_context*, pa_subscription_event_type_t type, uint32_t index,
                                     void* userdata) {
  auto* self = static_cast<PulseConnection*>(userdata);
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (self->stream_ != nullptr && facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
    self->stream_->SinkRemoved(index);
  }
}

// What the listing callbacks fill.
struct ListState {
  PulseConnection* connection = nullptr;
  std::string defaultSink;
  std::string defaultSource;
  bool haveDefaults = false;
  std::string defaultName;
  std::vector<AudioBackendDevice> devices;
  bool failed = false;
};

AudioBackendDevice Describe(const char* name, const char* description, const pa_sample_spec& spec,
                            const std::string& defaultName) {
  AudioBackendDevice device;
  device.id = name != nullptr ? name : "";
  device.name = description != nullptr ? description : "";
  device.isDefault = !device.id.empty() && device.id == defaultName;
  device.sampleRate = static_cast<int32_t>(spec.rate);
  device.channels = spec.channels;
  return device;
}

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
  auto* state = static_cast<ListState*>(userdata);
  if (info == nullptr) {
    state->failed = true;
  } else {
    state->defaultSink = info->default_sink_name != nullptr ? info->default_sink_name : "";
    state->defaultSource = info->default_source_name != nullptr ? info->default_source_name : "";
    state->haveDefaults = true;
  }
  state->connection->Signal();
}

void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
  auto* state = static_cast<ListState*>(userdata);
  if (eol < 0) state->failed = true;
  if (eol == 0 && info != nullptr) {
    state->devices.push_back(Describe(info->name, info->description, info->sample_spec, state->defaultName));
  }
  if (eol != 0) state->connection->Signal();
}

void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* state = static_cast<ListState*>(userdata);
  if (eol < 0) state->failed = true;
  if (eol == 0 && info != nullptr && info->monitor_of_sink == PA_INVALID_INDEX) {
    state->devices.push_back(Describe(info->name, info->description, info->sample_spec, state->defaultName));
  }
  if (eol != 0) state->connection->Signal();
}

class PulseAudioBackend final : public AudioBackend {
 public:
  AudioBackendListing ListDevices(AudioDeviceKind kind, std::stop_token stop) override {
    AudioBackendListing listing;
    listing.status = connection_.Ensure(stop);
    if (listing.status != 0) return listing;
    ListState state;
    state.connection = &connection_;
    std::stop_callback wake(stop, [this] {
      connection_.Lock();
      connection_.Signal();
      connection_.Unlock();
    });
    connection_.Lock();
    const bool input = kind == AudioDeviceKind::Input;
    bool done = ReadDefaults(state, input, stop);
    if (done) {
      pa_operation* op = input ? pa_context_get_source_info_list(connection_.Context(), &OnSourceInfo, &state)
                               : pa_context_get_sink_info_list(connection_.Context(), &OnSinkInfo, &state);
      done = connection_.Await(op, stop) && !state.failed;
    }
    listing.status = done ? 0 : (connection_.Errno() != 0 ? connection_.Errno() : PA_ERR_UNKNOWN);
    connection_.Unlock();
    if (done) listing.devices = std::move(state.devices);
    return listing;
  }

  AudioBackendDevice DescribeOutput(const std::string& id) override {
    const std::stop_token never;
    if (connection_.Ensure(never) != 0) return {};
    ListState state;
    state.connection = &connection_;
    connection_.Lock();
    AudioBackendDevice found;
    if (ReadDefaults(state, false, never)) {
      const std::string name = id.empty() ? state.defaultName : id;
      if (!name.empty()) {
        pa_operation* op = pa_context_get_sink_info_by_name(connection_.Context(), name.c_str(), &OnSinkInfo, &state);
        if (connection_.Await(op, never) && !state.failed && !state.devices.empty()) found = state.devices.front();
      }
    }
    connection_.Unlock();
    return found;
  }

  AudioOpenResult OpenOutput(const AudioStreamParams& params, AudioRenderTarget& target) override {
    AudioOpenResult result;
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = static_cast<uint32_t>(params.sampleRate);
    spec.channels = static_cast<uint8_t>(params.channels);
    pa_channel_map map;
    if (params.channels < 1 || params.channels > static_cast<int>(PA_CHANNELS_MAX) || pa_sample_spec_valid(&spec) == 0 ||
        !MakeChannelMap(params.channels, map)) {
      result.failure = AudioOpenResult::Failure::LayoutUnsupported;
      return result;
    }
    const int error = connection_.Ensure(std::stop_token());
    if (error != 0) {
      result.failure = AudioOpenResult::Failure::StartFailed;
      result.detail = pa_strerror(error);
      return result;
    }
    auto stream = std::make_unique<PulseOutputStream>(connection_, target, params.sampleRate, params.channels);
    connection_.Lock();
    result = stream->Open(params, spec, map);
    connection_.Unlock();
    if (result.failure == AudioOpenResult::Failure::None) result.stream = std::move(stream);
    return result;
  }

 private:
  // Lock held: reads the server's default sink or source name into `state`.
  bool ReadDefaults(ListState& state, bool input, const std::stop_token& stop) {
    pa_operation* op = pa_context_get_server_info(connection_.Context(), &OnServerInfo, &state);
    if (!connection_.Await(op, stop) || state.failed || !state.haveDefaults) return false;
    state.defaultName = input ? state.defaultSource : state.defaultSink;
    return true;
  }

  PulseConnection connection_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateSystemAudioBackend() { return std::make_unique<PulseAudioBackend>(); }

}  // namespace zo::audio
