#include "reelmint/media/video_decoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "reelmint/media/ffmpeg_compat.h"
#include "reelmint/media/ffmpeg_error.h"
#include "reelmint/media/ffmpeg_input.h"
#include "reelmint/media/ffmpeg_probe.h"
#include "reelmint/media/hardware_decode.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/media/media_classification.h"
#include "reelmint/media/media_color_info.h"
#include "reelmint/media/media_library_log.h"
#include "reelmint/media/vector_frame_source.h"
#include "reelmint/project/media_item.h"
#include "zo/core/tick_time.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace rmt::media {
namespace {

using rmt::project::ColorInfo;
using rmt::project::ColorMatrix;
using rmt::project::ColorRange;
using rmt::project::MediaItem;

constexpr int kRamBufferBytes = 262144;
constexpr int kShortProbeBytes = 1048576;
constexpr int64_t kShortAnalyzeMicroseconds = 100000;

std::atomic<bool> gCachedParameters{true};
std::atomic<int> gHardwareThreads{1};
std::atomic<int> gScalerThreadsForTest{0};
std::atomic<int64_t> gCachedParameterOpens{0};
std::atomic<int64_t> gAnalyzedOpens{0};

// Same length and every character ASCII and equal.
bool SameAscii(const std::wstring& wide, const char* narrow) {
  if (narrow == nullptr || wide.size() != std::strlen(narrow)) return false;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] >= 128 || wide[i] != static_cast<unsigned char>(narrow[i])) return false;
  }
  return true;
}

// Empty when any character lies outside 1..127.
std::string NarrowAscii(const std::wstring& wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) {
    if (c < 1 || c > 127) return {};
    out.push_back(static_cast<char>(c));
  }
  return out;
}

int64_t RateDuration(zo::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zo::detail::MulDivRound(zo::kTicksPerSecond, rate.den, rate.num);
}

int64_t AvRateDuration(AVRational rate) {
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return zo::detail::MulDivRound(zo::kTicksPerSecond, rate.den, rate.num);
}

int64_t StreamTicks(int64_t units, AVRational timeBase) {
  if (timeBase.den == 0) return 0;
  return zo::detail::MulDivRound(units, static_cast<long long>(timeBase.num) * zo::kTicksPerSecond, timeBase.den);
}

bool IsHeifPath(const std::filesystem::path& path) {
  const std::wstring ext = detail::LowerExtension(path);
  return ext == L".heic" || ext == L".heif";
}

}  // namespace

struct VideoDecoder::Impl {
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  // RAM input.
  detail::MemoryCursor cursor;
  AVIOContext* io = nullptr;
  detail::InputGuard guard;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVBufferRef* hardwareDevice = nullptr;
  // Cached scaler and what it was made for.
  SwsContext* scaler = nullptr;
  int scalerWidth = 0;
  int scalerHeight = 0;
  int scalerFormat = -1;
  int scalerThreads = 0;
  int scalerStandard = -1;  // colour details last set on the scaler
  int scalerRange = -1;
  // Recycled CPU pixel buffers.
  std::shared_ptr<std::vector<uint8_t>> slots[2];
  int nextSlot = 0;
  int64_t reuseCount = 0;

  int streamIndex = -1;
  int hardwarePixelFormat = -1;
  bool stillImage = false;
  bool drained = false;
  bool hardwareAccelerated = false;
  bool hardwareAllowed = false;
  bool packetHeld = false;
  bool cachedParameters = false;
  bool fellBack = false;
  int64_t nominalDuration = 0;  // ticks
  int64_t streamStart = 0;      // stream units
  int64_t picturesMade = 0;
  int64_t lastPosition = 0;  // ticks
  std::string error;
  ColorInfo colorOverride;
  std::optional<VideoFrame> svgStill;
  std::unique_ptr<VectorFrameSource> vectorSource;
  int64_t vectorPosition = 0;
  MediaItem item;
  bool hasItem = false;
  std::optional<VideoFrame> heldStill;

  ~Impl() { Release(); }

  bool IsOpen() const { return codec != nullptr || vectorSource != nullptr || svgStill.has_value(); }

  void ReleaseInput() {
    if (packet != nullptr) av_packet_free(&packet);
    if (frame != nullptr) av_frame_free(&frame);
    if (codec != nullptr) avcodec_free_context(&codec);
    av_buffer_unref(&hardwareDevice);
    if (format != nullptr) avformat_close_input(&format);
    if (io != nullptr) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    cursor = {};
    guard = {};
  }

  void Release() {
    ReleaseInput();
    if (scaler != nullptr) sws_freeContext(scaler);
    scaler = nullptr;
    scalerWidth = scalerHeight = scalerThreads = 0;
    scalerFormat = -1;
  }

  bool Fail(std::string text) {
    error = std::move(text);
    return false;
  }

  // --- opening -------------------------------------------------------------

  bool OpenInput(const std::filesystem::path& path, const MediaItem* known, IntermediateCache* cache,
                 bool usesOwnPath) {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    if (cache != nullptr) bytes = cache->Acquire(path, nullptr);
    format = avformat_alloc_context();
    if (format == nullptr) return Fail("FFmpeg could not allocate a video input context.");
    format->flags |= AVFMT_FLAG_FAST_SEEK;
    if (known != nullptr) {
      format->probesize = kShortProbeBytes;
      format->max_analyze_duration = kShortAnalyzeMicroseconds;
    }
    AllowSourceDeletionWhileReading(format);
    guard.allowedUrl = bytes ? std::string() : detail::FileUrl(path);
    detail::GuardInput(format, &guard);
    if (bytes) {
      auto* buffer = static_cast<uint8_t*>(av_malloc(kRamBufferBytes));
      if (buffer == nullptr) {
        avformat_free_context(format);
        format = nullptr;
        return Fail("FFmpeg could not allocate a RAM video buffer.");
      }
      cursor = detail::MemoryCursor{bytes, 0};
      io = avio_alloc_context(buffer, kRamBufferBytes, 0, &cursor, detail::ReadMemory, nullptr, detail::SeekMemory);
      if (io == nullptr) {
        av_free(buffer);
        avformat_free_context(format);
        format = nullptr;
        return Fail("FFmpeg could not allocate RAM video I/O.");
      }
      format->pb = io;
      format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVDictionary* options = detail::GuardedOpenOptions();
    const int opened = avformat_open_input(&format, bytes ? nullptr : guard.allowedUrl.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
      format = nullptr;  // freed by FFmpeg
      return Fail("FFmpeg could not open video: " + detail::FFmpegErrorText(opened));
    }

    if (known != nullptr) {
      streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
      if (Trusted(*known, usesOwnPath)) {
        FillMissingParameters(*known);
        cachedParameters = true;
        ++gCachedParameterOpens;
        return true;
      }
    }
    const int found = avformat_find_stream_info(format, nullptr);
    if (found < 0) return Fail("FFmpeg could not read video streams: " + detail::FFmpegErrorText(found));
    streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (streamIndex < 0) return Fail("The media has no decodable video stream.");
    ++gAnalyzedOpens;
    return true;
  }

  // Whether the probed facts of the item describe this stream exactly, so
  // that stream analysis can be skipped.
  bool Trusted(const MediaItem& known, bool usesOwnPath) const {
    if (!gCachedParameters.load() || streamIndex < 0 || static_cast<unsigned>(streamIndex) >= format->nb_streams ||
        !usesOwnPath) {
      return false;
    }
    if (known.stillImage || known.videoStreams < 1 || known.width < 1 || known.height < 1 || known.codec.empty() ||
        known.pixelFormat.empty() || known.frameRate.num == 0 || known.frameRate.den == 0) {
      return false;
    }
    const AVStream* stream = format->streams[streamIndex];
    const AVCodecParameters* par = stream->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || avcodec_find_decoder(par->codec_id) == nullptr) return false;
    if (!SameAscii(known.codec, avcodec_get_name(par->codec_id))) return false;
    if (par->width != known.width || par->height != known.height) return false;
    int videoCount = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++videoCount;
    }
    if (videoCount != known.videoStreams) return false;
    if (stream->time_base.num <= 0 || stream->time_base.den <= 0) return false;
    if (known.videoDuration > 0 && stream->duration > 0 &&
        StreamTicks(stream->duration, stream->time_base) != known.videoDuration) {
      return false;
    }
    const AVRational avg = stream->avg_frame_rate;
    if (avg.num <= 0 || avg.den <= 0) return false;
    if (static_cast<__int128>(avg.num) * known.frameRate.den != static_cast<__int128>(known.frameRate.num) * avg.den) {
      return false;
    }
    const std::string pixelName = NarrowAscii(known.pixelFormat);
    const AVPixelFormat named = pixelName.empty() ? AV_PIX_FMT_NONE : av_get_pix_fmt(pixelName.c_str());
    if (named == AV_PIX_FMT_NONE) return false;
    return par->format == AV_PIX_FMT_NONE || par->format == named;
  }

  void FillMissingParameters(const MediaItem& known) {
    AVStream* stream = format->streams[streamIndex];
    AVCodecParameters* par = stream->codecpar;
    if (par->format == AV_PIX_FMT_NONE) par->format = av_get_pix_fmt(NarrowAscii(known.pixelFormat).c_str());
    const bool hasAspect = (stream->sample_aspect_ratio.num > 0 && stream->sample_aspect_ratio.den > 0) ||
                           (par->sample_aspect_ratio.num > 0 && par->sample_aspect_ratio.den > 0);
    if (!hasAspect && known.pixelAspect.num > 0 && known.pixelAspect.den > 0 && known.pixelAspect.num <= INT32_MAX &&
        known.pixelAspect.den <= INT32_MAX) {
      par->sample_aspect_ratio =
          AVRational{static_cast<int>(known.pixelAspect.num), static_cast<int>(known.pixelAspect.den)};
    }
    if (known.codecLevel >= 1 && (par->level == known.codecLevel || par->level < 1)) par->level = known.codecLevel;
    if (par->profile == FF_PROFILE_UNKNOWN && known.codecProfile != rmt::project::kUnknownCodecValue) {
      par->profile = known.codecProfile;
    }
  }

  static AVPixelFormat SelectFormat(AVCodecContext* context, const AVPixelFormat* offered) {
    const auto* self = context != nullptr ? static_cast<const Impl*>(context->opaque) : nullptr;
    if (self == nullptr || offered == nullptr || offered[0] == AV_PIX_FMT_NONE) return AV_PIX_FMT_NONE;
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
      if (*f == self->hardwarePixelFormat) return *f;
    }
    return offered[0];
  }

  bool NewCodecContext(const AVCodec* decoder, const AVStream* stream, bool* configured) {
    codec = avcodec_alloc_context3(decoder);
    if (codec == nullptr) return false;
    const int copied = avcodec_parameters_to_context(codec, stream->codecpar);
    if (copied < 0) {
      *configured = false;
      error = "FFmpeg could not configure the video decoder: " + detail::FFmpegErrorText(copied);
      return false;
    }
    codec->pkt_timebase = stream->time_base;
    codec->thread_count = 0;
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    return true;
  }

  bool OpenCodec() {
    const AVStream* stream = format->streams[streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) return Fail("FFmpeg has no decoder for this video codec.");
    bool configured = true;
    if (!NewCodecContext(decoder, stream, &configured)) {
      if (configured) return Fail("FFmpeg could not allocate a video decoder.");
      return false;
    }

    bool hardwareTried = false;
    hardwarePixelFormat = -1;
    if (hardwareAllowed && device && !stillImage &&
        CurrentHardwareDecodeBackend().DeviceDecodesVideo(*device)) {
      hardwareDevice = AcquireSharedHardwareDevice(device);
    }
    if (hardwareDevice != nullptr) {
      const AVPixelFormat pixel = CurrentHardwareDecodeBackend().HardwarePixelFormat(decoder);
      if (pixel == AV_PIX_FMT_NONE) {
        av_buffer_unref(&hardwareDevice);
      } else {
        hardwareTried = true;
        hardwarePixelFormat = pixel;
        codec->hw_device_ctx = av_buffer_ref(hardwareDevice);
        codec->opaque = this;
        codec->get_format = SelectFormat;
        const int threads = gHardwareThreads.load();
        if (threads > 0) {
          codec->thread_count = threads;
          codec->thread_type = FF_THREAD_SLICE;
        }
      }
    }

    int opened = avcodec_open2(codec, decoder, nullptr);
    if (opened < 0 && hardwareTried) {
      av_buffer_unref(&hardwareDevice);
      hardwarePixelFormat = -1;
      avcodec_free_context(&codec);
      configured = true;
      if (!NewCodecContext(decoder, stream, &configured)) {
        avcodec_free_context(&codec);
        return Fail("FFmpeg could not create a software video fallback.");
      }
      opened = avcodec_open2(codec, decoder, nullptr);
    }
    if (opened < 0) {
      avcodec_free_context(&codec);
      return Fail("FFmpeg could not open the video decoder: " + detail::FFmpegErrorText(opened));
    }
    if (packet == nullptr) packet = av_packet_alloc();
    if (frame == nullptr) frame = av_frame_alloc();
    if (packet == nullptr || frame == nullptr) return Fail("FFmpeg could not allocate video decode buffers.");
    hardwareAccelerated = hardwareDevice != nullptr;
    streamStart = detail::MediaStartInStream(format, stream);
    return true;
  }

  // --- decoding ------------------------------------------------------------

  void ReleaseHeldPacket() {
    if (packetHeld) av_packet_unref(packet);
    packetHeld = false;
  }

  bool SeekStream(int64_t ticks) {
    const AVStream* stream = format->streams[streamIndex];
    const int64_t target = zo::TicksToStreamTime(ticks, zo::Rational{stream->time_base.num, stream->time_base.den}) +
                           streamStart;
    const int sought = av_seek_frame(format, streamIndex, target, AVSEEK_FLAG_BACKWARD);
    if (sought < 0) return Fail("FFmpeg could not seek video: " + detail::FFmpegErrorText(sought));
    avcodec_flush_buffers(codec);
    drained = false;
    return true;
  }

  // Reopens the codec in software after a hardware failure and goes back to
  // the last requested position; at most once per open.
  bool TrySoftwareFallback() {
    if (!hardwareAllowed || hardwarePixelFormat < 0 || fellBack) return false;
    fellBack = true;
    hardwareAllowed = false;
    hardwareAccelerated = false;
    av_buffer_unref(&hardwareDevice);
    avcodec_free_context(&codec);
    hardwarePixelFormat = -1;
    drained = false;
    if (!OpenCodec()) return false;
    ReleaseHeldPacket();
    if (!SeekStream(lastPosition)) return false;
    error.clear();
    return true;
  }

  int ReceiveFrame() {
    if (hardwareAccelerated) return CurrentHardwareDecodeBackend().ReceiveFrame(codec, frame);
    return avcodec_receive_frame(codec, frame);
  }

  std::optional<VideoFrame> DecodeFFmpeg() {
    for (;;) {
      const int received = ReceiveFrame();
      if (received == AVERROR(EAGAIN)) {
        if (drained) return std::nullopt;
        if (!packetHeld) {
          bool readFailed = false;
          for (;;) {
            const int read = av_read_frame(format, packet);
            if (read < 0) {
              if (read != AVERROR_EOF) error = "FFmpeg could not read from the media: " + detail::FFmpegErrorText(read);
              readFailed = true;
              break;
            }
            if (packet->stream_index == streamIndex) break;
            av_packet_unref(packet);
          }
          if (readFailed) {
            avcodec_send_packet(codec, nullptr);
            drained = true;
            continue;
          }
          packetHeld = true;
        }
        const int sent = avcodec_send_packet(codec, packet);
        if (sent == AVERROR(EAGAIN)) continue;
        av_packet_unref(packet);
        packetHeld = false;
        if (sent < 0) {
          if (TrySoftwareFallback()) continue;
          error = "FFmpeg rejected a video packet: " + detail::FFmpegErrorText(sent);
          return std::nullopt;
        }
        continue;
      }
      if (received >= 0) {
        std::optional<VideoFrame> made = MakeFrame();
        if (made) return made;
        if (TrySoftwareFallback()) continue;
        return std::nullopt;
      }
      if (received == AVERROR_EOF) return std::nullopt;
      if (TrySoftwareFallback()) continue;
      error = "FFmpeg video decode failed: " + detail::FFmpegErrorText(received);
      return std::nullopt;
    }
  }

  std::shared_ptr<std::vector<uint8_t>> SoftwarePixels(std::size_t bytes) {
    for (auto& slot : slots) {
      if (slot && slot.use_count() == 1 && slot->capacity() >= bytes) {
        slot->resize(bytes);
        ++reuseCount;
        return slot;
      }
    }
    auto fresh = std::make_shared<std::vector<uint8_t>>(bytes);
    slots[nextSlot] = fresh;
    nextSlot ^= 1;
    return fresh;
  }

  static int ScalerThreads() {
    const int fixed = gScalerThreadsForTest.load();
    if (fixed > 0) return fixed;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  }

  bool PrepareScaler(int width, int height, int source, int threads) {
    if (scaler != nullptr && width == scalerWidth && height == scalerHeight && source == scalerFormat &&
        threads == scalerThreads) {
      return true;
    }
    if (scaler != nullptr) sws_freeContext(scaler);
    scaler = sws_alloc_context();
    if (scaler == nullptr) return false;
    av_opt_set_int(scaler, "srcw", width, 0);
    av_opt_set_int(scaler, "srch", height, 0);
    av_opt_set_int(scaler, "src_format", source, 0);
    av_opt_set_int(scaler, "dstw", width, 0);
    av_opt_set_int(scaler, "dsth", height, 0);
    av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(scaler, "threads", threads, 0);
    if (sws_init_context(scaler, nullptr, nullptr) < 0) {
      sws_freeContext(scaler);
      scaler = nullptr;
      return false;
    }
    scalerStandard = -1;
    scalerRange = -1;
    scalerWidth = width;
    scalerHeight = height;
    scalerFormat = source;
    scalerThreads = threads;
    return true;
  }

  std::optional<VideoFrame> MakeFrame() {
    std::optional<VideoFrame> result = BuildFrame();
    av_frame_unref(frame);
    if (result) ++picturesMade;
    return result;
  }

  std::optional<VideoFrame> BuildFrame() {
    const AVStream* stream = format->streams[streamIndex];
    const AVRational tb = stream->time_base;
    VideoFrame out;
    int64_t time = frame->best_effort_timestamp;
    if (time == AV_NOPTS_VALUE) time = frame->pts;
    if (time != AV_NOPTS_VALUE && tb.den != 0) out.timestamp = std::max<int64_t>(StreamTicks(time - streamStart, tb), 0);

    int64_t nominal = nominalDuration;
    if (nominal <= 0) nominal = AvRateDuration(stream->avg_frame_rate);
    if (nominal <= 0) nominal = AvRateDuration(stream->r_frame_rate);
    const int64_t pictureDuration = ffcompat::FrameDuration(frame);
    if (pictureDuration > 0) {
      out.duration = StreamTicks(pictureDuration, tb);
      const bool matroska = format->iformat != nullptr && format->iformat->name != nullptr &&
                            std::strstr(format->iformat->name, "matroska") != nullptr;
      if (pictureDuration == 1 && matroska && out.duration * 2 < nominal) out.duration = nominal;
    } else if (nominal > 0) {
      out.duration = nominal;
    }

    out.width = frame->width;
    out.height = frame->height;
    const AVColorSpace space = frame->colorspace != AVCOL_SPC_UNSPECIFIED ? frame->colorspace : codec->colorspace;
    const AVColorRange range = frame->color_range != AVCOL_RANGE_UNSPECIFIED ? frame->color_range : codec->color_range;
    const AVColorTransferCharacteristic transfer =
        frame->color_trc != AVCOL_TRC_UNSPECIFIED ? frame->color_trc : codec->color_trc;
    const AVColorPrimaries primaries =
        frame->color_primaries != AVCOL_PRI_UNSPECIFIED ? frame->color_primaries : codec->color_primaries;
    auto pixel = static_cast<AVPixelFormat>(frame->format);
    const bool hardwarePicture = hardwarePixelFormat >= 0 && frame->format == hardwarePixelFormat;
    if (hardwarePicture && codec->sw_pix_fmt != AV_PIX_FMT_NONE) pixel = codec->sw_pix_fmt;
    const ColorInfo color = ApplyColorOverride(
        ReadMediaColorInfo(space, range, transfer, primaries, pixel, frame->width, frame->height, stillImage),
        colorOverride);

    if (hardwarePicture && frame->data[3] != nullptr) {
      AVFrame* clone = av_frame_clone(frame);
      if (clone == nullptr) {
        error = "FFmpeg could not retain a GPU video surface.";
        return std::nullopt;
      }
      out.storage = 1;
      out.surfaceFormat = VideoSurfaceFormat::NativeYuv;
      out.nativeSurface = clone->data[3];
      out.surfaceIndex = static_cast<int32_t>(reinterpret_cast<intptr_t>(clone->data[1]));
      out.keepAlive = std::shared_ptr<void>(clone, [](void* f) {
        auto* owned = static_cast<AVFrame*>(f);
        av_frame_free(&owned);
      });
      out.color = color;
      return out;
    }

    const int width = frame->width;
    const int height = frame->height;
    if (width < 1 || height < 1 || width > 1073741823) {
      error = "The software video frame dimensions are invalid.";
      return std::nullopt;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t spare = width < 65 ? 256 : rowBytes;
    std::shared_ptr<std::vector<uint8_t>> pixels = SoftwarePixels(rowBytes * static_cast<std::size_t>(height) + spare);
    if (!PrepareScaler(width, height, frame->format, ScalerThreads())) {
      error = "FFmpeg could not prepare the software video frame.";
      return std::nullopt;
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    const bool rgbSource = desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0;
    if (!rgbSource) {
      const int standard = color.matrix == ColorMatrix::Bt601    ? SWS_CS_ITU601
                           : color.matrix == ColorMatrix::Bt2020 ? SWS_CS_BT2020
                                                                 : SWS_CS_ITU709;
      const int range = color.range == ColorRange::Full ? 1 : 0;
      // Setting the details rebuilds the scaler's tables: only when they change.
      if (standard != scalerStandard || range != scalerRange) {
        const int* coefficients = sws_getCoefficients(standard);
        sws_setColorspaceDetails(scaler, coefficients, range, coefficients, 1, 0, 1 << 16, 1 << 16);
        scalerStandard = standard;
        scalerRange = range;
      }
    }
    uint8_t* planes[4] = {pixels->data(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(rowBytes), 0, 0, 0};
    const int scaled = sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
    if (scaled < 0) {
      error = "FFmpeg could not convert the software video frame.";
      return std::nullopt;
    }
    pixels->resize(rowBytes * static_cast<std::size_t>(height));
    out.storage = 0;
    out.surfaceFormat = VideoSurfaceFormat::Bgra8;
    out.pixels = std::move(pixels);
    out.rowBytes = static_cast<int64_t>(rowBytes);
    out.color = color;
    out.color.matrix = ColorMatrix::Rgb;
    out.color.range = ColorRange::Full;
    out.color.bitDepth = 8;
    return out;
  }
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) { QuietMediaLibraryLogOnce(); }
VideoDecoder::~VideoDecoder() = default;
VideoDecoder::VideoDecoder(VideoDecoder&&) noexcept = default;
VideoDecoder& VideoDecoder::operator=(VideoDecoder&&) noexcept = default;

void VideoDecoder::Close() { impl_ = std::make_unique<Impl>(); }

bool VideoDecoder::Open(const MediaItem& item, std::shared_ptr<zo::ui::GraphicsDevice> device,
                        IntermediateCache* cache) {
  const bool optimized =
      item.optimizedState == rmt::project::OptimizedMediaState::Ready && !item.optimizedPath.empty();
  const std::filesystem::path path = optimized ? item.optimizedPath : item.path;

  auto begin = [&] {
    Close();
    impl_->device = device;
    impl_->colorOverride = item.colorOverride;
  };
  begin();
  Impl& d = *impl_;
  const VectorFrameSourceOpeners& openers = CurrentVectorFrameSourceOpeners();

  if (IsLottiePath(path)) {
    if (!openers.lottie) return d.Fail("This build of Reelmint cannot play Lottie animations.");
    std::string error;
    d.vectorSource = openers.lottie(item, path, device, &error);
    if (!d.vectorSource) return d.Fail(error.empty() ? "Reelmint could not open this Lottie animation." : error);
    d.item = item;
    d.hasItem = true;
    return true;
  }

  const bool still = IsStillImagePath(path);
  if (IsSvgPath(path)) {
    std::string error;
    if (item.stillImage) {
      if (!openers.svgStill) return d.Fail("This build of Reelmint cannot read SVG files.");
      std::optional<VideoFrame> raster = openers.svgStill(item, path, &error);
      if (!raster || raster->width < 1 || raster->height < 1 || !raster->pixels || raster->pixels->empty()) {
        return d.Fail(error.empty() ? "Reelmint could not rasterize this SVG." : error);
      }
      d.stillImage = true;
      d.svgStill = std::move(raster);
      return true;
    }
    if (!openers.svgAnimation) return d.Fail("This build of Reelmint cannot read SVG files.");
    d.vectorSource = openers.svgAnimation(item, path, &error);
    if (!d.vectorSource) return d.Fail(error.empty() ? "Reelmint could not open this SVG animation." : error);
    d.item = item;
    d.hasItem = true;
    return true;
  }
  // FFmpeg 5.1 has no HEIF demuxer: say so instead of a demuxer error.
  if (IsHeifPath(path)) return d.Fail("Reelmint cannot decode HEIF images on this system.");

  auto setUp = [&](Impl& s) {
    s.stillImage = still;
    s.hardwareAllowed = !item.softwareDecodeOnly;
    s.nominalDuration = RateDuration(item.interpretation.frameRate);
    if (s.nominalDuration == 0) s.nominalDuration = RateDuration(item.frameRate);
  };
  setUp(d);
  if (d.OpenInput(path, &item, cache, !optimized) && d.OpenCodec()) return true;

  begin();
  Impl& second = *impl_;
  setUp(second);
  return second.OpenInput(path, nullptr, cache, !optimized) && second.OpenCodec();
}

bool VideoDecoder::Seek(int64_t ticks) {
  Impl& d = *impl_;
  if (ticks < 0) ticks = 0;
  if (d.vectorSource) {
    d.vectorPosition = ticks;
    return true;
  }
  if (d.svgStill || d.stillImage) {
    d.lastPosition = ticks;
    return d.IsOpen();
  }
  if (d.codec == nullptr || d.format == nullptr) return d.Fail("The video decoder is not open.");
  d.ReleaseHeldPacket();
  if (!d.SeekStream(ticks)) return false;
  d.lastPosition = ticks;
  return true;
}

std::optional<VideoFrame> VideoDecoder::DecodeNext() {
  Impl& d = *impl_;
  if (d.vectorSource) {
    std::optional<VideoFrame> frame = d.vectorSource->DecodeNext(d.item, &d.vectorPosition);
    d.error = d.vectorSource->LastError();
    return frame;
  }
  if (d.svgStill) return d.svgStill;
  if (d.heldStill) return d.heldStill;
  if (d.codec == nullptr) return std::nullopt;
  std::optional<VideoFrame> frame = d.DecodeFFmpeg();
  if (frame && d.stillImage) d.heldStill = frame;
  return frame;
}

bool VideoDecoder::IsOpen() const { return impl_->IsOpen(); }
bool VideoDecoder::HardwareAccelerated() const { return impl_->hardwareAccelerated; }
bool VideoDecoder::OpenedFromCachedParameters() const { return impl_->cachedParameters; }
const std::string& VideoDecoder::LastError() const { return impl_->error; }

void VideoDecoder::ReleaseRecycledPictures() {
  impl_->slots[0].reset();
  impl_->slots[1].reset();
}

int64_t VideoDecoder::RecycledPicturesForTest() const { return impl_->reuseCount; }

void SetVideoDecoderCachedParametersEnabled(bool enabled) { gCachedParameters.store(enabled); }
bool VideoDecoderCachedParametersEnabled() { return gCachedParameters.load(); }
void SetVideoDecoderHardwareThreadCount(int count) { gHardwareThreads.store(std::max(count, 0)); }
int VideoDecoderHardwareThreadCount() { return gHardwareThreads.load(); }
void SetVideoDecoderSoftwareScalerThreadsForTest(int count) { gScalerThreadsForTest.store(std::max(count, 0)); }
int64_t VideoDecoderCachedParameterOpenCount() { return gCachedParameterOpens.load(); }
int64_t VideoDecoderAnalyzedOpenCount() { return gAnalyzedOpens.load(); }
void ResetVideoDecoderOpenCounts() {
  gCachedParameterOpens.store(0);
  gAnalyzedOpens.store(0);
}
int VideoDecoderSharedHardwareDeviceCount() { return SharedHardwareDeviceCount(); }

void SetVideoDecoderVaapiPolicy(VaapiDecodePolicy /*policy*/) {}
VaapiDecodePolicy VideoDecoderVaapiPolicy() { return VaapiDecodePolicy::Off; }
bool VaapiZeroCopyCanImport(bool first, bool second, bool third) { return first && !second && !third; }

}  // namespace rmt::media
