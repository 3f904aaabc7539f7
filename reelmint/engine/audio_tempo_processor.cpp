#include "reelmint/engine/audio_tempo_processor.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace rmt::engine {

namespace {

std::string WithCode(const char* message, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(message) + ": " + text;
}

}  // namespace

std::vector<double> TempoStageFactors(double speed) {
  std::vector<double> factors;
  double rest = speed;
  while (rest > 2.0) {
    factors.push_back(2.0);
    rest /= 2.0;
  }
  while (rest < 0.5) {
    factors.push_back(0.5);
    rest *= 2.0;
  }
  if (std::fabs(rest - 1.0) > 1e-7) factors.push_back(rest);
  return factors;
}

struct AudioTempoProcessor::Impl {
  AVFilterGraph* graph = nullptr;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  double speed = 1.0;
  int64_t submitted = 0;
  bool inputEnded = false;
  bool outputFinished = false;
  std::vector<float> output;
  size_t readOffset = 0;  // in floats

  ~Impl() { avfilter_graph_free(&graph); }

  bool Collect(std::string& error) {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
      error = "A pitch-preserving audio frame could not be allocated.";
      return false;
    }
    bool ok = true;
    for (;;) {
      const int rc = av_buffersink_get_frame(sink, frame);
      if (rc == AVERROR(EAGAIN)) break;
      if (rc == AVERROR_EOF) {
        outputFinished = true;
        break;
      }
      if (rc < 0) {
        error = WithCode("Pitch-preserving audio could not be read", rc);
        ok = false;
        break;
      }
      if (frame->format != AV_SAMPLE_FMT_FLT || frame->ch_layout.nb_channels != channels) {
        error = "Pitch-preserving audio returned an unexpected format.";
        av_frame_unref(frame);
        ok = false;
        break;
      }
      const float* data = reinterpret_cast<const float*>(frame->extended_data[0]);
      output.insert(output.end(), data, data + static_cast<size_t>(frame->nb_samples) * channels);
      av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return ok;
  }
};

AudioTempoProcessor::AudioTempoProcessor() : impl_(std::make_unique<Impl>()) {}
AudioTempoProcessor::~AudioTempoProcessor() = default;

void AudioTempoProcessor::Reset() { impl_ = std::make_unique<Impl>(); }

bool AudioTempoProcessor::Configure(int32_t sampleRate, int32_t channels, double speed, std::string& error) {
  Reset();
  if (sampleRate < 1 || channels < 1 || !std::isfinite(speed) || speed < 0.01 || speed > 100.0) {
    error = "Pitch-preserving audio speed must be between 1% and 10000%.";
    return false;
  }
  Impl& d = *impl_;
  d.graph = avfilter_graph_alloc();
  if (d.graph == nullptr) {
    error = "The pitch-preserving audio graph could not be allocated.";
    return false;
  }
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, channels);
  char layoutText[128] = {};
  const int described = av_channel_layout_describe(&layout, layoutText, sizeof layoutText);
  av_channel_layout_uninit(&layout);
  if (described < 0) {
    error = WithCode("The audio channel layout could not be described", described);
    Reset();
    return false;
  }
  const AVFilter* abuffer = avfilter_get_by_name("abuffer");
  const AVFilter* atempo = avfilter_get_by_name("atempo");
  const AVFilter* aformat = avfilter_get_by_name("aformat");
  const AVFilter* abuffersink = avfilter_get_by_name("abuffersink");
  if (abuffer == nullptr || atempo == nullptr || aformat == nullptr || abuffersink == nullptr) {
    error = "The FFmpeg audio tempo filters are unavailable.";
    Reset();
    return false;
  }
  const auto fail = [&](int rc) {
    error = WithCode("The pitch-preserving audio graph could not be configured", rc);
    Reset();
    return false;
  };
  char args[512];
  std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=flt:channel_layout=%s", sampleRate,
                sampleRate, layoutText);
  int rc = avfilter_graph_create_filter(&d.source, abuffer, "source", args, nullptr, d.graph);
  if (rc < 0) return fail(rc);
  AVFilterContext* previous = d.source;
  const std::vector<double> factors = TempoStageFactors(speed);
  for (size_t n = 0; n < factors.size(); ++n) {
    char name[32];
    char factor[64];
    std::snprintf(name, sizeof name, "tempo%d", static_cast<int>(n));
    std::snprintf(factor, sizeof factor, "%.12g", factors[n]);
    AVFilterContext* stage = nullptr;
    rc = avfilter_graph_create_filter(&stage, atempo, name, factor, nullptr, d.graph);
    if (rc < 0) return fail(rc);
    rc = avfilter_link(previous, 0, stage, 0);
    if (rc < 0) return fail(rc);
    previous = stage;
  }
  AVFilterContext* format = nullptr;
  std::snprintf(args, sizeof args, "sample_fmts=flt:sample_rates=%d:channel_layouts=%s", sampleRate, layoutText);
  rc = avfilter_graph_create_filter(&format, aformat, "format", args, nullptr, d.graph);
  if (rc < 0) return fail(rc);
  rc = avfilter_graph_create_filter(&d.sink, abuffersink, "sink", nullptr, nullptr, d.graph);
  if (rc < 0) return fail(rc);
  if ((rc = avfilter_link(previous, 0, format, 0)) < 0) return fail(rc);
  if ((rc = avfilter_link(format, 0, d.sink, 0)) < 0) return fail(rc);
  if ((rc = avfilter_graph_config(d.graph, nullptr)) < 0) return fail(rc);
  d.sampleRate = sampleRate;
  d.channels = channels;
  d.speed = speed;
  return true;
}

bool AudioTempoProcessor::Matches(int32_t sampleRate, int32_t channels, double speed) const {
  return impl_->graph != nullptr && impl_->sampleRate == sampleRate && impl_->channels == channels &&
         std::fabs(impl_->speed - speed) <= 1e-7;
}

bool AudioTempoProcessor::Push(const float* frames, int64_t count, std::string& error) {
  Impl& d = *impl_;
  if (count <= 0 || frames == nullptr || d.graph == nullptr) return true;
  if (d.inputEnded) {
    error = "Pitch-preserving audio was submitted after its input ended.";
    return false;
  }
  AVFrame* frame = av_frame_alloc();
  if (frame == nullptr) {
    error = "A pitch-preserving input frame could not be allocated.";
    return false;
  }
  frame->format = AV_SAMPLE_FMT_FLT;
  frame->sample_rate = d.sampleRate;
  av_channel_layout_default(&frame->ch_layout, d.channels);
  frame->nb_samples = static_cast<int>(count);
  frame->pts = d.submitted;
  if (av_frame_get_buffer(frame, 0) < 0) {
    av_frame_free(&frame);
    error = "A pitch-preserving input frame could not be allocated.";
    return false;
  }
  std::memcpy(frame->extended_data[0], frames, static_cast<size_t>(count) * d.channels * sizeof(float));
  const int rc = av_buffersrc_add_frame_flags(d.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
  av_frame_free(&frame);
  if (rc < 0) {
    error = WithCode("Pitch-preserving audio could not be submitted", rc);
    return false;
  }
  d.submitted += count;
  return d.Collect(error);
}

bool AudioTempoProcessor::Finish(std::string& error) {
  Impl& d = *impl_;
  if (d.graph == nullptr || d.inputEnded) return true;
  d.inputEnded = true;
  const int rc = av_buffersrc_add_frame_flags(d.source, nullptr, 0);
  if (rc < 0 && rc != AVERROR_EOF) {
    error = WithCode("Pitch-preserving audio could not be finalized", rc);
    return false;
  }
  return d.Collect(error);
}

int64_t AudioTempoProcessor::Take(float* out, int64_t maxFrames) {
  Impl& d = *impl_;
  if (out == nullptr || maxFrames <= 0 || d.channels < 1) return 0;
  const int64_t available = static_cast<int64_t>(d.output.size() - d.readOffset) / d.channels;
  const int64_t n = std::min(available, maxFrames);
  std::copy_n(d.output.data() + d.readOffset, n * d.channels, out);
  d.readOffset += static_cast<size_t>(n * d.channels);
  if (d.readOffset >= d.output.size()) {
    d.output.clear();
    d.readOffset = 0;
  }
  return n;
}

bool AudioTempoProcessor::OutputFinished() const { return impl_->outputFinished; }

int64_t AudioTempoProcessor::PendingFrames() const {
  if (impl_->channels < 1) return 0;
  return static_cast<int64_t>(impl_->output.size() - impl_->readOffset) / impl_->channels;
}

}  // namespace rmt::engine
