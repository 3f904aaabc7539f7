#pragma once
// A small synchronous PulseAudio client for tests that need a sound server: it
// loads and unloads null sinks of their own (so tests running at the same time
// never hear each other) and records from a sink's monitor source.
//
// A new null sink renders in blocks of two seconds until a low-latency client
// has been attached across a restart of the sink, so the sinks made here start
// suspended: a recording attaches first and then resumes the sink, after which
// the monitor delivers within milliseconds.

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zo::audio::testing {

class PulseTestServer {
 public:
  PulseTestServer() {
    loop_ = pa_mainloop_new();
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "zo audio tests");
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    RunUntil([&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                          pa_context_get_state(context_) == PA_CONTEXT_READY; });
    ready_ = pa_context_get_state(context_) == PA_CONTEXT_READY;
  }

  ~PulseTestServer() {
    if (record_ != nullptr) {
      pa_stream_disconnect(record_);
      pa_stream_unref(record_);
    }
    for (uint32_t module : modules_) Unload(module);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_mainloop_free(loop_);
  }

  bool Ready() const { return ready_; }

  /// Loads a float stereo 48 kHz null sink named uniquely for this process;
  /// returns its name, or an empty string on failure.
  std::string AddNullSink(const std::string& stem, const std::string& description, uint32_t* module = nullptr) {
    const std::string name = "zo_test_" + std::to_string(getpid()) + "_" + stem;
    const std::string args = "sink_name=" + name + " rate=48000 channels=2 format=float32le sink_properties=device.description=" + description;
    struct Result {
      uint32_t index = PA_INVALID_INDEX;
      bool done = false;
    } result;
    pa_operation* op = pa_context_load_module(
        context_, "module-null-sink", args.c_str(),
        [](pa_context*, uint32_t index, void* userdata) {
          auto* r = static_cast<Result*>(userdata);
          r->index = index;
          r->done = true;
        },
        &result);
    if (op == nullptr) return {};
    RunUntil([&] { return result.done; });
    pa_operation_unref(op);
    if (result.index == PA_INVALID_INDEX) return {};
    modules_.push_back(result.index);
    if (module != nullptr) *module = result.index;
    return Suspend(name, true) ? name : std::string();
  }

  bool Suspend(const std::string& sink, bool suspend) {
    bool done = false, ok = false;
    struct Result {
      bool* done;
      bool* ok;
    } result{&done, &ok};
    pa_operation* op = pa_context_suspend_sink_by_name(
        context_, sink.c_str(), suspend ? 1 : 0,
        [](pa_context*, int success, void* userdata) {
          auto* r = static_cast<Result*>(userdata);
          *r->ok = success != 0;
          *r->done = true;
        },
        &result);
    if (op == nullptr) return false;
    RunUntil([&] { return done; });
    pa_operation_unref(op);
    return ok;
  }

  bool Unload(uint32_t module) {
    std::erase(modules_, module);
    bool done = false, ok = false;
    struct Result {
      bool* done;
      bool* ok;
    } result{&done, &ok};
    pa_operation* op = pa_context_unload_module(
        context_, module,
        [](pa_context*, int success, void* userdata) {
          auto* r = static_cast<Result*>(userdata);
          *r->ok = success != 0;
          *r->done = true;
        },
        &result);
    if (op == nullptr) return false;
    RunUntil([&] { return done; });
    pa_operation_unref(op);
    return ok;
  }

  /// Attaches a recording of stereo float 48 kHz frames to a suspended sink's
  /// monitor and resumes the sink. False on failure.
  bool StartRecording(const std::string& sink) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 2};
    record_ = pa_stream_new(context_, "monitor", &spec, nullptr);
    if (record_ == nullptr) return false;
    pa_buffer_attr attributes{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                              static_cast<uint32_t>(-1), static_cast<uint32_t>(pa_usec_to_bytes(10'000, &spec))};
    const std::string source = sink + ".monitor";
    if (pa_stream_connect_record(record_, source.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY) != 0) return false;
    RunUntil([&] { return pa_stream_get_state(record_) != PA_STREAM_CREATING; });
    return pa_stream_get_state(record_) == PA_STREAM_READY && Suspend(sink, false);
  }

  /// The next `frames` frames of the recording (fewer if it failed).
  std::vector<float> Record(uint32_t frames) {
    std::vector<float> samples;
    if (record_ == nullptr) return samples;
    RunUntil([&] {
      if (!PA_STREAM_IS_GOOD(pa_stream_get_state(record_))) return true;
      const void* data = nullptr;
      size_t bytes = 0;
      while (pa_stream_peek(record_, &data, &bytes) == 0 && bytes > 0) {
        const size_t count = bytes / sizeof(float);
        if (data != nullptr) {
          const auto* f = static_cast<const float*>(data);
          samples.insert(samples.end(), f, f + count);
        } else {
          samples.insert(samples.end(), count, 0.0f);  // a hole counts as silence
        }
        pa_stream_drop(record_);
      }
      return samples.size() >= static_cast<size_t>(frames) * 2;
    });
    samples.resize(std::min(samples.size(), static_cast<size_t>(frames) * 2));
    return samples;
  }

 private:
  // Iterates the loop until `done`, with a safety deadline so that a broken
  // server fails the test instead of hanging it.
  template <typename Done>
  void RunUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) return;
    }
  }

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* record_ = nullptr;
  bool ready_ = false;
  std::vector<uint32_t> modules_;
};

}  // namespace zo::audio::testing
