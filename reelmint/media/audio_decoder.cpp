#include "reelmint/media/audio_decoder.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "reelmint/media/ffmpeg_error.h"
#include "reelmint/media/ffmpeg_input.h"
#include "reelmint/media/ffmpeg_probe.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/media/media_library_log.h"
#include "reelmint/project/media_item.h"
#include "zo/core/tick_time.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace rmt::media {
namespace {

constexpr int kRamBufferBytes = 262144;
constexpr int kFifoFrames = 4096;

}  // namespace

struct AudioDecoder::Impl {
  // RAM input: the cursor sits first so that FFmpeg's opaque can reach the
  // decoder for cancellation.
  detail::MemoryCursor cursor;
  AVIOContext* io = nullptr;
  detail::InputGuard guard;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwrContext* resampler = nullptr;
  // What the resampler was made for.
  AVChannelLayout resamplerLayout{};
  int resamplerFormat = -1;
  int resamplerRate = 0;
  AVAudioFifo* fifo = nullptr;
  std::vector<float> scratch;
  int streamIndex = -1;
  int outputRate = 8000;
  int outputChannels = 1;
  bool drained = false;
  bool flushed = false;
  bool packetHeld = false;
  int64_t target = -1;   // output samples
  int64_t running = -1;  // output samples
  std::optional<int64_t> lastPacketTime;
  int64_t streamStart = 0;  // stream units
  AudioCancelCheck cancel;
  bool canceled = false;
  std::string error;

  ~Impl() { Release(); }

  void Release() {
    if (fifo != nullptr) av_audio_fifo_free(fifo);
    fifo = nullptr;
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerLayout);
    if (packet != nullptr) av_packet_free(&packet);
    if (frame != nullptr) av_frame_free(&frame);
    if (codec != nullptr) avcodec_free_context(&codec);
    if (format != nullptr) avformat_close_input(&format);
    if (io != nullptr) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  void MarkCanceled() {
    canceled = true;
    error.clear();
  }

  // Polls the check; never lets its exception escape (this runs inside
  // FFmpeg's callbacks).
  bool PollCancel() noexcept {
    if (canceled) return true;
    if (!cancel) return false;
    bool answer = true;
    try {
      answer = cancel();
    } catch (...) {
      answer = true;
    }
    if (answer) MarkCanceled();
    return answer;
  }

  bool Fail(std::string text) {
    if (!canceled) error = std::move(text);
    return false;
  }

  // A failed FFmpeg call: cancellation when FFmpeg was told to exit or the
  // check says so, else the sentence with FFmpeg's text.
  bool FailCall(const char* prefix, int code) {
    if (code == AVERROR_EXIT) MarkCanceled();
    if (canceled) return false;
    return Fail(prefix + detail::FFmpegErrorText(code));
  }

  static int Interrupt(void* opaque) noexcept { return static_cast<Impl*>(opaque)->PollCancel() ? 1 : 0; }

  static int ReadRam(void* opaque, uint8_t* buffer, int size) noexcept {
    auto* self = static_cast<Impl*>(opaque);
    if (self->PollCancel()) return AVERROR_EXIT;
    return detail::ReadMemory(&self->cursor, buffer, size);
  }

  static int64_t SeekRam(void* opaque, int64_t offset, int whence) noexcept {
    auto* self = static_cast<Impl*>(opaque);
    if (self->PollCancel()) return AVERROR_EXIT;
    return detail::SeekMemory(&self->cursor, offset, whence);
  }

  bool IsOpen() const {
    return format != nullptr && codec != nullptr && resampler != nullptr && fifo != nullptr && streamIndex >= 0;
  }

  // Makes the resampler for input of this layout, format and rate.
  bool BuildResampler(const AVChannelLayout& layoutIn, int formatIn, int rateIn) {
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerLayout);
    AVChannelLayout in{};
    if (layoutIn.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&layoutIn) == 0) {
      av_channel_layout_default(&in, std::max(layoutIn.nb_channels, 1));
    } else {
      av_channel_layout_copy(&in, &layoutIn);
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, outputChannels);
    const int made = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLT, outputRate, &in,
                                         static_cast<AVSampleFormat>(formatIn), rateIn, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (made < 0 || resampler == nullptr) {
      av_channel_layout_uninit(&in);
      return false;
    }
    if (swr_init(resampler) < 0) {
      swr_free(&resampler);
      av_channel_layout_uninit(&in);
      return false;
    }
    av_channel_layout_copy(&resamplerLayout, &layoutIn);
    av_channel_layout_uninit(&in);
    resamplerFormat = formatIn;
    resamplerRate = rateIn;
    return true;
  }

  bool BuildResamplerForCodec() { return BuildResampler(codec->ch_layout, codec->sample_fmt, codec->sample_rate); }

  bool Open(const std::filesystem::path& path, int index, IntermediateCache* ramCache) {
    if (PollCancel()) return false;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    if (ramCache != nullptr) bytes = ramCache->Acquire(path, nullptr);
    format = avformat_alloc_context();
    if (format == nullptr) return Fail("FFmpeg could not allocate an audio input context.");
    format->flags |= AVFMT_FLAG_FAST_SEEK;
    format->interrupt_callback.callback = Interrupt;
    format->interrupt_callback.opaque = this;
    AllowSourceDeletionWhileReading(format);
    guard.allowedUrl = bytes ? std::string() : detail::FileUrl(path);
    detail::GuardInput(format, &guard);
    if (bytes) {
      auto* buffer = static_cast<uint8_t*>(av_malloc(kRamBufferBytes));
      if (buffer == nullptr) return Fail("FFmpeg could not allocate a RAM audio buffer.");
      cursor = detail::MemoryCursor{bytes, 0};
      io = avio_alloc_context(buffer, kRamBufferBytes, 0, this, ReadRam, nullptr, SeekRam);
      if (io == nullptr) {
        av_free(buffer);
        return Fail("FFmpeg could not allocate RAM audio I/O.");
      }
      format->pb = io;
      format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVDictionary* options = detail::GuardedOpenOptions();
    const int opened = avformat_open_input(&format, bytes ? nullptr : guard.allowedUrl.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
      format = nullptr;  // freed by FFmpeg
      return FailCall("FFmpeg could not open audio: ", opened);
    }
    const int found = avformat_find_stream_info(format, nullptr);
    if (found < 0) return FailCall("FFmpeg could not read audio streams: ", found);
    if (PollCancel()) return false;

    if (index >= 0 && static_cast<unsigned>(index) < format->nb_streams &&
        format->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      streamIndex = index;
    } else {
      streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }
    if (streamIndex < 0) return Fail("The media has no decodable audio stream.");
    const AVStream* stream = format->streams[streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) return Fail("FFmpeg has no decoder for this audio codec.");
    codec = avcodec_alloc_context3(decoder);
    if (codec == nullptr || avcodec_parameters_to_context(codec, stream->codecpar) < 0) {
      return Fail("FFmpeg could not configure the audio decoder.");
    }
    codec->pkt_timebase = stream->time_base;
    codec->thread_count = 1;
    const int codecOpened = avcodec_open2(codec, decoder, nullptr);
    if (codecOpened < 0) return FailCall("FFmpeg could not open the audio decoder: ", codecOpened);

    if (!BuildResamplerForCodec()) {
      return Fail(resampler == nullptr ? "FFmpeg could not configure audio resampling."
                                       : "FFmpeg could not initialize audio resampling.");
    }
    fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, outputChannels, kFifoFrames);
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (fifo == nullptr || packet == nullptr || frame == nullptr) {
      return Fail("FFmpeg could not allocate audio decode buffers.");
    }
    streamStart = detail::MediaStartInStream(format, stream);
    return !PollCancel();
  }

  // Converts a decoded picture (or, without one, the resampler's remainder)
  // and queues what lies at or after the seek target.
  bool Queue(const AVFrame* picture) {
    if (picture != nullptr &&
        (picture->format != resamplerFormat || picture->sample_rate != resamplerRate ||
         av_channel_layout_compare(&picture->ch_layout, &resamplerLayout) != 0)) {
      // The stream changed its parameters: finish what the old resampler
      // holds, then convert from the new ones.
      if (!Queue(nullptr)) return false;
      if (!BuildResampler(picture->ch_layout, picture->format, picture->sample_rate)) {
        return Fail("FFmpeg could not configure audio resampling.");
      }
    }
    const int inCount = picture != nullptr ? picture->nb_samples : 0;
    const int capacity = swr_get_out_samples(resampler, inCount);
    if (capacity <= 0) return true;
    scratch.resize(static_cast<std::size_t>(capacity) * outputChannels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(scratch.data())};
    const int converted =
        swr_convert(resampler, out, capacity, picture != nullptr ? const_cast<const uint8_t**>(picture->extended_data) : nullptr,
                    inCount);
    if (converted < 0) return FailCall("FFmpeg audio resampling failed: ", converted);
    if (converted == 0) return true;

    int64_t skip = 0;
    if (target >= 0 && picture != nullptr) {
      int64_t units = picture->best_effort_timestamp;
      if (units == AV_NOPTS_VALUE) units = picture->pts;
      if (units == AV_NOPTS_VALUE) units = picture->pkt_dts;
      if (units == AV_NOPTS_VALUE && lastPacketTime) units = *lastPacketTime;
      int64_t position = 0;
      if (units != AV_NOPTS_VALUE) {
        const AVRational tb = format->streams[streamIndex]->time_base;
        const int64_t ticks =
            zo::detail::MulDivRound(units - streamStart, static_cast<long long>(tb.num) * zo::kTicksPerSecond, tb.den);
        position = zo::TicksToSamples(ticks, outputRate);
      } else if (running >= 0) {
        position = running;
      } else {
        return true;  // nowhere to place these samples
      }
      running = position + converted;
      if (position + converted <= target) return true;
      skip = std::max<int64_t>(target - position, 0);
      target = -1;
    } else if (running >= 0) {
      running += converted;
    }

    const int count = converted - static_cast<int>(skip);
    if (av_audio_fifo_space(fifo) < count && av_audio_fifo_realloc(fifo, av_audio_fifo_size(fifo) + count) < 0) {
      return Fail("FFmpeg could not grow the audio decode queue.");
    }
    void* data[1] = {scratch.data() + skip * outputChannels};
    if (av_audio_fifo_write(fifo, data, count) < count) return Fail("FFmpeg could not queue decoded audio.");
    return true;
  }

  // The end of the stream: the resampler's remainder, once.
  bool FlushOnce() {
    if (flushed) return true;
    flushed = true;
    return Queue(nullptr);
  }

  // Decodes until the queue holds samples, the stream ends or a step fails.
  bool DecodeSome() {
    while (!PollCancel()) {
      const int received = avcodec_receive_frame(codec, frame);
      if (received == AVERROR_EOF) return FlushOnce();
      if (received >= 0) {
        const bool queued = Queue(frame);
        av_frame_unref(frame);
        if (!queued) return false;
        if (av_audio_fifo_size(fifo) > 0) return true;
        continue;
      }
      if (received != AVERROR(EAGAIN)) return FailCall("FFmpeg audio decode failed: ", received);
      if (drained) return FlushOnce();
      if (!packetHeld) {
        const int read = av_read_frame(format, packet);
        if (read < 0) {
          if (read == AVERROR_EXIT || PollCancel()) {
            MarkCanceled();
            return false;
          }
          if (read != AVERROR_EOF) Fail("FFmpeg could not read from the media: " + detail::FFmpegErrorText(read));
          avcodec_send_packet(codec, nullptr);
          drained = true;
          continue;
        }
        if (packet->stream_index != streamIndex) {
          av_packet_unref(packet);
          continue;
        }
        if (packet->pts != AV_NOPTS_VALUE) lastPacketTime = packet->pts;
        packetHeld = true;
      }
      const int sent = avcodec_send_packet(codec, packet);
      if (sent == AVERROR(EAGAIN)) continue;  // receive the pending frames first
      av_packet_unref(packet);
      packetHeld = false;
      if (sent < 0) return FailCall("FFmpeg rejected an audio packet: ", sent);
    }
    return false;
  }
};

AudioDecoder::AudioDecoder() : impl_(std::make_unique<Impl>()) { QuietMediaLibraryLogOnce(); }
AudioDecoder::~AudioDecoder() = default;
AudioDecoder::AudioDecoder(AudioDecoder&&) noexcept = default;
AudioDecoder& AudioDecoder::operator=(AudioDecoder&&) noexcept = default;

void AudioDecoder::Close() { impl_ = std::make_unique<Impl>(); }

bool AudioDecoder::Open(const std::filesystem::path& path, int streamIndex, int sampleRate, int channels,
                        IntermediateCache* cache, AudioCancelCheck cancel) {
  Close();
  Impl& d = *impl_;
  d.cancel = std::move(cancel);
  d.outputRate = std::max(sampleRate, 8000);
  d.outputChannels = std::max(channels, 1);
  if (d.Open(path, streamIndex, cache)) return true;
  // Keep the failure's sentence and the canceled state, free the rest.
  d.Release();
  return false;
}

bool AudioDecoder::Open(const rmt::project::MediaItem& item, int streamIndex, int sampleRate, int channels,
                        IntermediateCache* cache, AudioCancelCheck cancel) {
  const bool optimized =
      item.optimizedState == rmt::project::OptimizedMediaState::Ready && !item.optimizedPath.empty();
  return Open(optimized ? item.optimizedPath : item.path, streamIndex, sampleRate, channels, cache,
              std::move(cancel));
}

void AudioDecoder::SetCancelCheck(AudioCancelCheck cancel) {
  impl_->cancel = std::move(cancel);
  impl_->canceled = false;
  impl_->error.clear();
}

bool AudioDecoder::Seek(int64_t ticks) {
  Impl& d = *impl_;
  if (!d.IsOpen() || d.canceled) return false;
  if (ticks < 0) ticks = 0;
  const AVRational tb = d.format->streams[d.streamIndex]->time_base;
  const int64_t units = zo::TicksToStreamTime(ticks, zo::Rational{tb.num, tb.den}) + d.streamStart;
  const int sought = av_seek_frame(d.format, d.streamIndex, units, AVSEEK_FLAG_BACKWARD);
  if (sought < 0) return d.FailCall("FFmpeg could not seek audio: ", sought);
  if (d.PollCancel()) return false;
  avcodec_flush_buffers(d.codec);
  if (!d.BuildResamplerForCodec()) return d.Fail("FFmpeg could not reset audio resampling.");
  av_audio_fifo_reset(d.fifo);
  if (d.packetHeld) av_packet_unref(d.packet);
  d.packetHeld = false;
  d.drained = false;
  d.flushed = false;
  d.target = zo::TicksToSamples(ticks, d.outputRate);
  d.running = -1;
  d.lastPacketTime.reset();
  return true;
}

int64_t AudioDecoder::ReadFrames(float* out, int64_t frames) {
  Impl& d = *impl_;
  if (!d.IsOpen() || frames <= 0 || out == nullptr || d.canceled) return 0;
  int64_t written = 0;
  while (written < frames) {
    if (d.PollCancel()) break;
    if (av_audio_fifo_size(d.fifo) == 0 && !d.DecodeSome()) break;
    const int64_t count = std::min<int64_t>(frames - written, av_audio_fifo_size(d.fifo));
    if (count <= 0) break;
    void* data[1] = {out + written * d.outputChannels};
    const int read = av_audio_fifo_read(d.fifo, data, static_cast<int>(count));
    if (read <= 0) break;
    written += read;
  }
  return written;
}

bool AudioDecoder::IsOpen() const { return impl_->IsOpen(); }
int AudioDecoder::OutputSampleRate() const { return impl_->outputRate; }
int AudioDecoder::OutputChannels() const { return impl_->outputChannels; }
bool AudioDecoder::WasCanceled() const { return impl_->canceled; }
const std::string& AudioDecoder::LastError() const { return impl_->error; }

}  // namespace rmt::media
