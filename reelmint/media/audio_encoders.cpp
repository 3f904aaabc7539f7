#include "reelmint/media/audio_encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <climits>
#include <system_error>

#include "reelmint/media/ffmpeg_error.h"
#include "reelmint/media/media_library_log.h"
#include "zo/core/text.h"
#include "zo/platform/durable_file.h"
#include "zo/platform/path_utils.h"
#include "zo/platform/staging_paths.h"

namespace rmt::media {
namespace detail {
namespace {

// Input is converted in slices of this many frames so FFmpeg's int counts
// never overflow.
constexpr int64_t kSliceFrames = 1 << 16;

bool UsesBitRate(ExportAudioCodec codec) {
  switch (codec) {
    case ExportAudioCodec::Aac:
    case ExportAudioCodec::Opus:
    case ExportAudioCodec::Vorbis:
    case ExportAudioCodec::Mp3:
    case ExportAudioCodec::Mp2:
      return true;
    default:
      return false;
  }
}

}  // namespace

int EncoderSampleRate(const AVCodec* encoder, int wanted) {
  const int rate = std::max(wanted, 8000);
  if (encoder == nullptr || encoder->supported_samplerates == nullptr || encoder->supported_samplerates[0] == 0) {
    return rate;
  }
  int above = 0;
  int largest = 0;
  for (const int* r = encoder->supported_samplerates; *r != 0; ++r) {
    if (*r == rate) return rate;
    if (*r > rate && (above == 0 || *r < above)) above = *r;
    largest = std::max(largest, *r);
  }
  return above != 0 ? above : largest;
}

struct AttachedAudioEncoder::State {
  AVFormatContext* output = nullptr;  // not owned
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  AVStream* stream = nullptr;
  int channels = 0;
  int inputRate = 0;
  int blockFrames = 0;
  int64_t nextPts = 0;
  bool finished = false;
  std::vector<uint8_t*> planes;

  ~State() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    if (fifo != nullptr) av_audio_fifo_free(fifo);
    swr_free(&resampler);
    avcodec_free_context(&codec);
  }
};

AttachedAudioEncoder::AttachedAudioEncoder() = default;
AttachedAudioEncoder::~AttachedAudioEncoder() = default;

void AttachedAudioEncoder::Close() {
  state_.reset();
  name_.clear();
}

bool AttachedAudioEncoder::IsOpen() const { return state_ != nullptr && !state_->finished; }

int AttachedAudioEncoder::EncodedSampleRate() const { return state_ != nullptr ? state_->codec->sample_rate : 0; }

int64_t AttachedAudioEncoder::PendingFrames() const {
  return state_ != nullptr ? av_audio_fifo_size(state_->fifo) : 0;
}

bool AttachedAudioEncoder::Fail(std::string sentence) {
  error_ = std::move(sentence);
  return false;
}

bool AttachedAudioEncoder::Open(AVFormatContext* output, const AudioEncoderSettings& settings) {
  Close();
  QuietMediaLibraryLogOnce();
  const char* name = ExportAudioCodecName(settings.audioCodec);
  const AVCodec* encoder = name != nullptr ? avcodec_find_encoder_by_name(name) : nullptr;
  if (encoder == nullptr || output == nullptr || settings.sampleRate <= 0 || settings.channels < 1 ||
      settings.channels > 64) {
    return Fail("The export audio format is invalid or unavailable.");
  }
  auto state = std::make_unique<State>();
  state->output = output;
  state->channels = settings.channels;
  state->inputRate = settings.sampleRate;
  AVCodecContext* c = state->codec = avcodec_alloc_context3(encoder);
  if (c == nullptr) return Fail("Could not allocate the export audio encoder.");
  c->sample_rate = EncoderSampleRate(encoder, settings.sampleRate);
  av_channel_layout_default(&c->ch_layout, settings.channels);
  c->sample_fmt = encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  c->time_base = AVRational{1, c->sample_rate};
  if (UsesBitRate(settings.audioCodec)) c->bit_rate = std::max<int64_t>(settings.audioBitRate, 64'000);
  if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int code = avcodec_open2(c, encoder, nullptr);
  if (code < 0) return Fail(FFmpegErrorSentence("Could not open the export audio encoder", code));

  state->stream = avformat_new_stream(output, nullptr);
  if (state->stream == nullptr) return Fail("Could not create the export audio stream.");
  state->stream->time_base = c->time_base;
  code = avcodec_parameters_from_context(state->stream->codecpar, c);
  if (code < 0) return Fail(FFmpegErrorSentence("Could not configure the export audio stream", code));

  AVChannelLayout inputLayout{};
  av_channel_layout_default(&inputLayout, settings.channels);
  code = swr_alloc_set_opts2(&state->resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &inputLayout,
                             AV_SAMPLE_FMT_FLT, settings.sampleRate, 0, nullptr);
  av_channel_layout_uninit(&inputLayout);
  if (code >= 0) code = swr_init(state->resampler);
  if (code < 0) return Fail(FFmpegErrorSentence("Could not initialize export audio conversion", code));

  state->blockFrames = c->frame_size > 0 ? c->frame_size : 4096;
  state->fifo = av_audio_fifo_alloc(c->sample_fmt, settings.channels, state->blockFrames);
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (state->fifo == nullptr || state->frame == nullptr || state->packet == nullptr) {
    return Fail("Could not allocate export audio state.");
  }
  state_ = std::move(state);
  name_ = zo::ToWide(encoder->name);
  return true;
}

bool AttachedAudioEncoder::WriteSamples(const float* samples, int64_t frames) {
  if (!IsOpen() || frames < 0 || (samples == nullptr && frames != 0)) {
    return Fail("The export audio block is invalid.");
  }
  if (frames == 0) return true;
  int64_t values = 0;
  if (__builtin_mul_overflow(frames, static_cast<int64_t>(state_->channels), &values)) {
    return Fail("The export audio block is too large.");
  }
  State& s = *state_;
  for (int64_t done = 0; done < frames;) {
    const int slice = static_cast<int>(std::min(frames - done, kSliceFrames));
    const uint8_t* input = reinterpret_cast<const uint8_t*>(samples + done * s.channels);
    const int room = swr_get_out_samples(s.resampler, slice);
    if (room < 0 || av_audio_fifo_realloc(s.fifo, av_audio_fifo_size(s.fifo) + room) < 0) {
      return Fail("Could not convert export audio: " + FFmpegErrorText(AVERROR(ENOMEM)));
    }
    // Convert straight into the fifo's free space through a scratch frame.
    AVFrame* scratch = s.frame;
    av_frame_unref(scratch);
    scratch->format = s.codec->sample_fmt;
    scratch->sample_rate = s.codec->sample_rate;
    av_channel_layout_copy(&scratch->ch_layout, &s.codec->ch_layout);
    scratch->nb_samples = std::max(room, 1);
    int code = av_frame_get_buffer(scratch, 64);
    if (code < 0) return Fail(FFmpegErrorSentence("Could not allocate an export audio frame", code));
    const int converted = swr_convert(s.resampler, scratch->extended_data, room, &input, slice);
    if (converted < 0) return Fail(FFmpegErrorSentence("Could not convert export audio", converted));
    if (av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(scratch->extended_data), converted) < converted) {
      return Fail("Could not convert export audio: " + FFmpegErrorText(AVERROR(ENOMEM)));
    }
    av_frame_unref(scratch);
    done += slice;
    while (av_audio_fifo_size(s.fifo) >= s.blockFrames) {
      if (!EncodeBlock(s.blockFrames)) return false;
    }
  }
  return true;
}

bool AttachedAudioEncoder::EncodeBlock(int frames) {
  if (frames < 1) return true;
  State& s = *state_;
  AVFrame* frame = s.frame;
  av_frame_unref(frame);
  frame->format = s.codec->sample_fmt;
  frame->sample_rate = s.codec->sample_rate;
  if (av_channel_layout_copy(&frame->ch_layout, &s.codec->ch_layout) < 0) {
    return Fail("Could not copy the export audio layout.");
  }
  frame->nb_samples = frames;
  int code = av_frame_get_buffer(frame, 64);
  if (code < 0) return Fail(FFmpegErrorSentence("Could not allocate an export audio frame", code));
  const int read = av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(frame->extended_data), frames);
  if (read < 0) return Fail(FFmpegErrorSentence("Could not convert export audio", read));
  frame->nb_samples = read;
  frame->pts = s.nextPts;
  s.nextPts += read;
  code = avcodec_send_frame(s.codec, frame);
  if (code == AVERROR(EAGAIN)) {
    if (!Drain()) return false;
    code = avcodec_send_frame(s.codec, frame);
  }
  av_frame_unref(frame);
  if (code < 0) return Fail(FFmpegErrorSentence("Could not submit export audio", code));
  return Drain();
}

bool AttachedAudioEncoder::Drain() {
  State& s = *state_;
  for (;;) {
    int code = avcodec_receive_packet(s.codec, s.packet);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return Fail(FFmpegErrorSentence("Could not receive an exported audio packet", code));
    av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    code = av_interleaved_write_frame(s.output, s.packet);
    av_packet_unref(s.packet);
    if (code < 0) return Fail(FFmpegErrorSentence("Could not mux the exported audio", code));
  }
}

bool AttachedAudioEncoder::Finish() {
  if (!IsOpen()) return false;
  State& s = *state_;
  if (s.inputRate != s.codec->sample_rate) {
    // What the resampler still holds back.
    for (;;) {
      const int room = std::max(swr_get_out_samples(s.resampler, 0), 0);
      if (room == 0) break;
      AVFrame* scratch = s.frame;
      av_frame_unref(scratch);
      scratch->format = s.codec->sample_fmt;
      scratch->sample_rate = s.codec->sample_rate;
      av_channel_layout_copy(&scratch->ch_layout, &s.codec->ch_layout);
      scratch->nb_samples = room;
      int code = av_frame_get_buffer(scratch, 64);
      if (code < 0) return Fail(FFmpegErrorSentence("Could not allocate an export audio frame", code));
      const int converted = swr_convert(s.resampler, scratch->extended_data, room, nullptr, 0);
      if (converted < 0) return Fail(FFmpegErrorSentence("Could not convert export audio", converted));
      if (converted == 0) break;
      av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(scratch->extended_data), converted);
      av_frame_unref(scratch);
    }
  }
  while (av_audio_fifo_size(s.fifo) > 0) {
    if (!EncodeBlock(std::min(av_audio_fifo_size(s.fifo), s.blockFrames))) return false;
  }
  const int code = avcodec_send_frame(s.codec, nullptr);
  if (code < 0 && code != AVERROR_EOF) return Fail(FFmpegErrorSentence("Could not flush the export audio encoder", code));
  if (!Drain()) return false;
  s.finished = true;
  return true;
}

}  // namespace detail

AudioEncoder::AudioEncoder() = default;
AudioEncoder::~AudioEncoder() { Close(); }

bool AudioEncoder::Fail(std::string sentence) {
  error_ = std::move(sentence);
  return false;
}

bool AudioEncoder::IsOpen() const { return headerWritten_ && !committed_; }

const std::wstring& AudioEncoder::EncoderName() const { return audio_.EncoderName(); }

void AudioEncoder::Close() {
  audio_.Close();
  if (output_ != nullptr) {
    if (output_->pb != nullptr) avio_closep(&output_->pb);
    avformat_free_context(output_);
    output_ = nullptr;
  }
  if (!committed_ && !staging_.empty()) zo::platform::RemoveFile(staging_);
  staging_.clear();
  headerWritten_ = false;
  committed_ = false;
  settings_ = {};
}

bool AudioEncoder::Open(const AudioEncoderSettings& settings) {
  Close();
  if (settings.path.empty() || settings.audioCodec == ExportAudioCodec::None) {
    return Fail("The audio export settings are invalid.");
  }
  settings_ = settings;
  staging_ = zo::platform::StagingPathFor(settings.path);
  zo::platform::RemoveFile(staging_);
  const std::filesystem::path folder = settings.path.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      staging_.clear();
      return Fail("The audio export directory could not be created.");
    }
  }
  const char* muxer = ExportContainerFormatName(settings.container);
  if (muxer == nullptr || avformat_alloc_output_context2(&output_, nullptr, muxer, nullptr) < 0 || output_ == nullptr) {
    output_ = nullptr;
    return Fail("Could not allocate the audio export container.");
  }
  if (!audio_.Open(output_, settings)) return Fail(audio_.LastError());
  AVDictionary* ioOptions = nullptr;
  av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + staging_.string();
  int code = avio_open2(&output_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
  av_dict_free(&ioOptions);
  if (code < 0) return Fail("Could not open the audio export staging file: " + detail::FFmpegErrorText(code));
  code = avformat_write_header(output_, nullptr);
  if (code < 0) return Fail("Could not write the audio export header: " + detail::FFmpegErrorText(code));
  headerWritten_ = true;
  return true;
}

bool AudioEncoder::WriteSamples(const float* samples, int64_t frames) {
  if (!IsOpen()) return Fail("The export audio block is invalid.");
  if (!audio_.WriteSamples(samples, frames)) return Fail(audio_.LastError());
  return true;
}

bool AudioEncoder::Finish() {
  if (!IsOpen()) return false;
  if (!audio_.Finish()) return Fail(audio_.LastError());
  int code = av_write_trailer(output_);
  if (code < 0) return Fail("Could not finish the audio export: " + detail::FFmpegErrorText(code));
  code = avio_closep(&output_->pb);
  if (code < 0) return Fail("Could not close the audio export: " + detail::FFmpegErrorText(code));
  if (!zo::platform::CommitFile(staging_, settings_.path, zo::platform::BackupPathFor(settings_.path))) {
    return Fail("The audio export could not be committed.");
  }
  committed_ = true;
  return true;
}

}  // namespace rmt::media
