#include "reelmint/exporting/loudness_normalization.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "reelmint/media/ffmpeg_error.h"
#include "zo/platform/durable_file_ops.h"

namespace rmt::exporting {
namespace {

constexpr int64_t kChunkFrames = 4096;

using rmt::media::detail::FFmpegErrorSentence;

bool Fail(std::string* error, std::string sentence) {
  if (error != nullptr) *error = std::move(sentence);
  return false;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}

// The raw output file, made new and written through the platform's file
// calls so it is never opened through a link or over an existing file.
class RawFile {
 public:
  ~RawFile() { Close(); }

  bool Create(const std::filesystem::path& path) {
    fd_ = zo::platform::ActiveFileOps().CreateExclusive(path, 0600);
    return fd_ >= 0;
  }

  // Writes `count` floats, little-endian.
  bool Write(const float* values, size_t count) {
    if (fd_ < 0) return false;
    if constexpr (std::endian::native == std::endian::little) {
      return zo::platform::ActiveFileOps().Write(fd_, values, count * sizeof(float)) == 0;
    } else {
      std::vector<uint32_t> swapped(count);
      std::memcpy(swapped.data(), values, count * sizeof(float));
      for (uint32_t& v : swapped) v = __builtin_bswap32(v);
      return zo::platform::ActiveFileOps().Write(fd_, swapped.data(), count * sizeof(float)) == 0;
    }
  }

  bool Close() {
    if (fd_ < 0) return true;
    const int result = zo::platform::ActiveFileOps().Close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_ = -1;
};

// One normalisation call's filter graph, counters, figures and output file.
struct LoudnessGraph {
  ~LoudnessGraph() {
    if (graph != nullptr) avfilter_graph_free(&graph);
  }

  bool AppendAvailable(std::string* error);
  bool Finish(std::string* error);

  AVFilterGraph* graph = nullptr;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  int64_t submitted = 0;  // also the next input timestamp
  int64_t written = 0;
  int64_t expected = 0;
  LoudnessReport figures;
  RawFile file;
};

bool LoudnessGraph::AppendAvailable(std::string* error) {
  AVFrame* frame = av_frame_alloc();
  if (frame == nullptr) return Fail(error, "A normalized audio frame could not be allocated.");
  for (;;) {
    const int rc = av_buffersink_get_frame(sink, frame);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    if (rc < 0) {
      av_frame_free(&frame);
      return Fail(error, FFmpegErrorSentence("Normalized audio could not be read", rc));
    }
    if (frame->format != AV_SAMPLE_FMT_FLT || frame->ch_layout.nb_channels != channels) {
      av_frame_free(&frame);
      return Fail(error, "Loudness normalization returned an unexpected audio format.");
    }
    double value = 0;
    if (const AVDictionaryEntry* e = av_dict_get(frame->metadata, "lavfi.r128.I", nullptr, 0)) {
      if (detail::ParseMeterValue(e->value, &value)) figures.integratedLufs = value;
    }
    if (const AVDictionaryEntry* e = av_dict_get(frame->metadata, "lavfi.r128.LRA", nullptr, 0)) {
      if (detail::ParseMeterValue(e->value, &value)) figures.loudnessRangeLu = value;
    }
    if (const AVDictionaryEntry* e = av_dict_get(frame->metadata, "lavfi.r128.true_peak", nullptr, 0)) {
      if (detail::ParseMeterValue(e->value, &value) && value > 0) {
        const double dbtp = 20.0 * std::log10(value);
        if (dbtp > figures.maximumTruePeakDbtp) figures.maximumTruePeakDbtp = dbtp;
      }
    }
    const int64_t take = std::min<int64_t>(frame->nb_samples, expected - written);
    if (take > 0) {
      if (!file.Write(reinterpret_cast<const float*>(frame->extended_data[0]), static_cast<size_t>(take * channels))) {
        av_frame_free(&frame);
        return Fail(error, "Normalized audio could not be written.");
      }
      written += take;
    }
    av_frame_unref(frame);
  }
  av_frame_free(&frame);
  return true;
}

bool LoudnessGraph::Finish(std::string* error) {
  const int rc = av_buffersrc_add_frame_flags(source, nullptr, 0);
  if (rc < 0 && rc != AVERROR_EOF) {
    return Fail(error, FFmpegErrorSentence("Loudness normalization could not be finalized", rc));
  }
  if (!AppendAvailable(error)) return false;
  // The filters may deliver a little less than they were given; the file
  // always holds the export's length.
  if (written < expected) {
    const std::vector<float> silence(static_cast<size_t>(kChunkFrames * channels), 0.0f);
    while (written < expected) {
      const int64_t n = std::min(kChunkFrames, expected - written);
      if (!file.Write(silence.data(), static_cast<size_t>(n * channels))) {
        return Fail(error, "Normalized audio could not be padded to the export duration.");
      }
      written += n;
    }
  }
  if (!file.Close()) return Fail(error, "The normalized audio temporary file could not be finalized.");
  return true;
}

// Builds source -> loudnorm -> [alimiter] -> aresample -> ebur128 -> aformat -> sink.
bool Configure(LoudnessGraph& g, const LoudnessSettings& loudness, std::string* error) {
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, g.channels);
  char layoutText[128] = {};
  const int described = av_channel_layout_describe(&layout, layoutText, sizeof layoutText);
  av_channel_layout_uninit(&layout);
  if (described < 0) {
    return Fail(error, FFmpegErrorSentence("The loudness channel layout could not be described", described));
  }
  const AVFilter* abuffer = avfilter_get_by_name("abuffer");
  const AVFilter* loudnorm = avfilter_get_by_name("loudnorm");
  const AVFilter* aresample = avfilter_get_by_name("aresample");
  const AVFilter* aformat = avfilter_get_by_name("aformat");
  const AVFilter* ebur128 = avfilter_get_by_name("ebur128");
  const AVFilter* abuffersink = avfilter_get_by_name("abuffersink");
  const AVFilter* alimiter = loudness.truePeakLimiter ? avfilter_get_by_name("alimiter") : nullptr;
  if (abuffer == nullptr || loudnorm == nullptr || aresample == nullptr || aformat == nullptr ||
      ebur128 == nullptr || abuffersink == nullptr || (loudness.truePeakLimiter && alimiter == nullptr)) {
    return Fail(error, "The FFmpeg loudness filters are unavailable.");
  }

  int rc = 0;
  AVFilterContext* previous = nullptr;
  const auto add = [&](const AVFilter* filter, const char* name, const std::string& args) {
    AVFilterContext* context = nullptr;
    rc = avfilter_graph_create_filter(&context, filter, name, args.empty() ? nullptr : args.c_str(), nullptr,
                                      g.graph);
    if (rc < 0) return static_cast<AVFilterContext*>(nullptr);
    if (previous != nullptr && (rc = avfilter_link(previous, 0, context, 0)) < 0) return static_cast<AVFilterContext*>(nullptr);
    previous = context;
    return context;
  };
  const auto fail = [&] {
    return Fail(error, FFmpegErrorSentence("The loudness filter graph could not be configured", rc));
  };

  char args[512];
  std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=flt:channel_layout=%s", g.sampleRate,
                g.sampleRate, layoutText);
  if ((g.source = add(abuffer, "source", args)) == nullptr) return fail();
  const std::string target = Fixed(g.figures.targetLufs, 3);
  if (add(loudnorm, "loudness", "I=" + target + ":LRA=7.0:TP=0.0:linear=false:print_format=none") == nullptr) {
    return fail();
  }
  if (loudness.truePeakLimiter && add(alimiter, "limiter", detail::LimiterArguments(loudness)) == nullptr) {
    return fail();
  }
  // The meter accepts any channel layout on FFmpeg 5.1, so format negotiation
  // cannot pick one unless the resampler names its output layout.
  if (add(aresample, "resample", std::to_string(g.sampleRate) + ":ochl=" + layoutText) == nullptr) return fail();
  if (add(ebur128, "meter", "metadata=1:peak=true") == nullptr) return fail();
  std::snprintf(args, sizeof args, "sample_fmts=flt:sample_rates=%d:channel_layouts=%s", g.sampleRate, layoutText);
  if (add(aformat, "format", args) == nullptr) return fail();
  if ((g.sink = add(abuffersink, "sink", std::string())) == nullptr) return fail();
  if ((rc = avfilter_graph_config(g.graph, nullptr)) < 0) return fail();
  return true;
}

bool SubmitChunk(LoudnessGraph& g, const float* samples, int64_t n, std::string* error) {
  AVFrame* frame = av_frame_alloc();
  if (frame == nullptr) return Fail(error, "A loudness input frame could not be allocated.");
  frame->format = AV_SAMPLE_FMT_FLT;
  frame->sample_rate = g.sampleRate;
  av_channel_layout_default(&frame->ch_layout, g.channels);
  frame->nb_samples = static_cast<int>(n);
  frame->pts = g.submitted;
  int rc = av_frame_get_buffer(frame, 0);
  if (rc >= 0) rc = av_frame_make_writable(frame);
  if (rc >= 0) {
    std::memcpy(frame->extended_data[0], samples, static_cast<size_t>(n * g.channels) * sizeof(float));
    rc = av_buffersrc_add_frame_flags(g.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
  }
  av_frame_free(&frame);
  if (rc < 0) return Fail(error, FFmpegErrorSentence("Audio could not be submitted for loudness normalization", rc));
  return true;
}

}  // namespace

namespace detail {

std::string LimiterArguments(const LoudnessSettings& loudness) {
  char limit[64];
  const double gain = std::pow(10.0, loudness.maximumTruePeakDbtp / 20.0);
  const auto end = std::to_chars(limit, limit + sizeof limit, gain, std::chars_format::general, 12).ptr;
  return "limit=" + std::string(limit, end) + ":attack=" + Fixed(loudness.lookAheadMilliseconds, 3) +
         ":release=" + Fixed(loudness.releaseMilliseconds, 3) + ":level=false:latency=true";
}

bool ParseMeterValue(const char* text, double* value) {
  if (text == nullptr) return false;
  const char* end = text + std::strlen(text);
  double parsed = 0;
  const auto result = std::from_chars(text, end, parsed);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

}  // namespace detail

bool NormalizeAudioToRawFile(const LoudnessSettings& loudness, int32_t sampleRate, int32_t channels, int64_t frames,
                             const LoudnessAudioReader& read, const std::filesystem::path& rawPath,
                             LoudnessReport* report, std::string* error,
                             const std::function<void(int64_t, int64_t)>& progress,
                             const std::function<bool()>& cancelled, std::string* warning) {
  if (!loudness.enabled || !read || sampleRate < 8000 || rawPath.empty() || frames < 1 ||
      (channels != 1 && channels != 2 && channels != 6)) {
    return Fail(error, "The loudness normalization request is invalid.");
  }
  LoudnessGraph g;
  g.graph = avfilter_graph_alloc();
  if (g.graph == nullptr) return Fail(error, "The loudness filter graph could not be allocated.");
  g.sampleRate = sampleRate;
  g.channels = channels;
  g.expected = frames;
  g.figures = LoudnessReport{LoudnessTargetLufs(loudness), -99, 0, -99, sampleRate, channels, frames};
  if (!Configure(g, loudness, error)) return false;
  if (!g.file.Create(rawPath)) return Fail(error, "The normalized audio temporary file could not be created.");

  std::vector<float> buffer(static_cast<size_t>(kChunkFrames * channels));
  int64_t pulled = 0;
  while (pulled < frames) {
    if (cancelled && cancelled()) return Fail(error, "Loudness normalization was canceled.");
    const int64_t n = std::min(frames - pulled, kChunkFrames);
    if (read(buffer.data(), n) < n) return Fail(error, "The export audio mixer ended during loudness analysis.");
    if (!SubmitChunk(g, buffer.data(), n, error)) return false;
    g.submitted += n;
    if (!g.AppendAvailable(error)) return false;
    pulled += n;
    if (progress) progress(pulled, frames);
  }
  if (!g.Finish(error)) return false;
  if (report != nullptr) *report = g.figures;
  if (warning != nullptr) *warning = LoudnessResultWarning(loudness, g.figures);
  return true;
}

std::string LoudnessResultWarning(const LoudnessSettings& loudness, const LoudnessReport& report) {
  std::string warning;
  if (report.integratedLufs <= -99) {
    warning = "The loudness of the normalized audio could not be measured.";
  } else if (std::fabs(report.integratedLufs - report.targetLufs) > kLoudnessTargetToleranceLu) {
    warning = "The normalized audio measures " + Fixed(report.integratedLufs, 1) + " LUFS, more than " +
              Fixed(kLoudnessTargetToleranceLu, 1) + " LU from the " + Fixed(report.targetLufs, 1) +
              " LUFS target.";
  }
  const double ceiling = loudness.truePeakLimiter ? loudness.maximumTruePeakDbtp : 0.0;
  if (report.maximumTruePeakDbtp > ceiling + kTruePeakToleranceDb) {
    if (!warning.empty()) warning += ' ';
    warning += "The normalized audio peaks at " + Fixed(report.maximumTruePeakDbtp, 1) + " dBTP, above the " +
               Fixed(ceiling, 1) + " dBTP ceiling.";
  }
  return warning;
}

}  // namespace rmt::exporting
