#include "reelmint/media/ffmpeg_probe.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <system_error>

#include "reelmint/media/ffmpeg_compat.h"
#include "reelmint/media/ffmpeg_error.h"
#include "reelmint/media/ffmpeg_input.h"
#include "reelmint/media/ffmpeg_metadata.h"
#include "reelmint/media/ffmpeg_runtime.h"
#include "reelmint/media/media_classification.h"
#include "reelmint/media/media_color_info.h"
#include "reelmint/media/media_probe_result.h"
#include "zo/core/text.h"
#include "zo/platform/path_text.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
}

namespace rmt::media {
namespace {

using rmt::project::MediaAlphaMode;
using rmt::project::MediaFieldOrder;

constexpr long long kTicksPerSecond = 254016000000LL;
constexpr int kMemoryBufferBytes = 65536;

constexpr const char* kUnsupportedRuntime =
    "The loaded FFmpeg libraries are unsupported or enable GPL/nonfree components.";

// What a probe lets FFmpeg do: open `input.allowedUrl` once (nothing for
// in-memory input) and run until the deadline.
struct ProbeGuard {
  std::chrono::steady_clock::time_point deadline;
  detail::InputGuard input;
};

int InterruptAtDeadline(void* opaque) {
  const auto* guard = static_cast<const ProbeGuard*>(opaque);
  return std::chrono::steady_clock::now() >= guard->deadline ? 1 : 0;
}

void GuardContext(AVFormatContext* context, ProbeGuard* guard) {
  detail::GuardInput(context, &guard->input);
  context->interrupt_callback.callback = InterruptAtDeadline;
  context->interrupt_callback.opaque = guard;
}

AVDictionary* OpenOptions() {
  AVDictionary* options = detail::GuardedOpenOptions();
  av_dict_set(&options, "export_xmp", "1", 0);
  return options;
}

void BeginInfo(MediaInfo& info, const std::filesystem::path& path) {
  info.path = path;
  info.name = zo::platform::WideFromPathBytes(path.filename().native());
}

zo::Rational Reduced(AVRational r, zo::Rational fallback) {
  if (r.num <= 0 || r.den <= 0) return fallback;
  const long long g = std::gcd(static_cast<long long>(r.num), static_cast<long long>(r.den));
  return zo::Rational{r.num / g, r.den / g};
}

int RotationFromAngle(double angle) {
  // Clockwise degrees are minus the matrix's counter-clockwise angle.
  const long long degrees = std::llround(-angle);  // half away from zero
  return static_cast<int>(((degrees % 360) + 360) % 360);
}

long long TicksOf(int64_t duration, AVRational timeBase) {
  if (duration < 1 || timeBase.den == 0) return 0;
  return zo::detail::MulDivRound(duration, static_cast<long long>(timeBase.num) * kTicksPerSecond, timeBase.den);
}

MediaFieldOrder FieldOrderOf(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_TT:
    case AV_FIELD_TB: return MediaFieldOrder::UpperFirst;
    case AV_FIELD_BB:
    case AV_FIELD_BT: return MediaFieldOrder::LowerFirst;
    default: return MediaFieldOrder::Progressive;
  }
}

// The rotation a still image's first decoded frame carries (EXIF orientation
// for JPEG), decoded on one thread at the lowest resolution; 0 on any failure.
int FirstFrameRotation(AVFormatContext* context, const AVStream* stream) {
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (decoder == nullptr) return 0;
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int rotation = 0;
  bool gotFrame = false;
  if (codec != nullptr && packet != nullptr && frame != nullptr &&
      avcodec_parameters_to_context(codec, stream->codecpar) >= 0) {
    codec->thread_count = 1;
    codec->lowres = decoder->max_lowres;
    if (avcodec_open2(codec, decoder, nullptr) >= 0) {
      while (!gotFrame && av_read_frame(context, packet) >= 0) {
        const bool ours = packet->stream_index == stream->index;
        const int sent = ours ? avcodec_send_packet(codec, packet) : 0;
        av_packet_unref(packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) break;
        if (ours) gotFrame = avcodec_receive_frame(codec, frame) >= 0;
      }
      if (!gotFrame && avcodec_send_packet(codec, nullptr) >= 0) gotFrame = avcodec_receive_frame(codec, frame) >= 0;
    }
  }
  if (gotFrame) {
    const AVFrameSideData* side = av_frame_get_side_data(frame, AV_FRAME_DATA_DISPLAYMATRIX);
    if (side != nullptr && side->size >= 36) {
      const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(side->data));
      if (!std::isnan(angle)) rotation = RotationFromAngle(angle);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  return rotation;
}

void ReadVideoStream(AVFormatContext* context, AVStream* stream, bool stillImage, MediaInfo& info) {
  const AVCodecParameters* par = stream->codecpar;
  info.width = std::max(par->width, 0);
  info.height = std::max(par->height, 0);
  AVRational rate = av_guess_frame_rate(context, stream, nullptr);
  if (rate.num <= 0 || rate.den <= 0) rate = stream->avg_frame_rate;
  info.frameRate = Reduced(rate, zo::Rational{0, 1});
  info.codec = zo::ToWide(avcodec_get_name(par->codec_id));
  info.codecProfile = par->profile;
  info.codecLevel = par->level;

  const auto format = static_cast<AVPixelFormat>(par->format);
  if (const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format)) {
    info.pixelFormat = zo::ToWide(desc->name);
    int depth = 0;
    for (int i = 0; i < desc->nb_components; ++i) depth = std::max(depth, desc->comp[i].depth);
    if (desc->nb_components > 0) info.videoBitDepth = depth;
    info.alphaMode = (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0 ? MediaAlphaMode::Straight : MediaAlphaMode::Ignore;
  }

  AVRational sar = stream->sample_aspect_ratio;
  if (sar.num < 1 || sar.den < 1) sar = par->sample_aspect_ratio;
  info.pixelAspect = Reduced(sar, zo::Rational{1, 1});
  info.fieldOrder = FieldOrderOf(par->field_order);

  info.rotationDegrees = 0;
  std::size_t matrixSize = 0;
  const uint8_t* matrix = ffcompat::StreamDisplayMatrix(stream, &matrixSize);
  double angle = NAN;
  if (matrix != nullptr && matrixSize >= 36) angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
  if (!std::isnan(angle)) {
    info.rotationDegrees = RotationFromAngle(angle);
  } else if (const AVDictionaryEntry* rotate = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
    info.rotationDegrees = ((std::atoi(rotate->value) % 360) + 360) % 360;
  }
  if (stillImage && info.rotationDegrees == 0) info.rotationDegrees = FirstFrameRotation(context, stream);

  info.color = ReadMediaColorInfo(par->color_space, par->color_range, par->color_trc, par->color_primaries, format,
                                  par->width, par->height, stillImage);
  info.videoDuration = TicksOf(stream->duration, stream->time_base);
}

// Reads the stream information of an opened input and closes it.
CoreMediaProbeResult CompleteProbe(AVFormatContext* context, CoreMediaProbeResult result) {
  MediaInfo& info = result.info;
  const int found = avformat_find_stream_info(context, nullptr);
  if (found < 0) {
    result.error = "FFmpeg could not read stream metadata: " + detail::FFmpegErrorText(found);
    result.ffmpegError = found;
    avformat_close_input(&context);
    return result;
  }

  AVStream* video = nullptr;
  AVStream* firstVideo = nullptr;
  AVStream* audio = nullptr;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    AVStream* stream = context->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      ++info.videoStreams;
      if (firstVideo == nullptr) firstVideo = stream;
      if (video == nullptr && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) video = stream;
    } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      ++info.audioStreams;
      if (audio == nullptr) audio = stream;
    }
  }
  if (video == nullptr) video = firstVideo;
  const bool stillImage = IsStillImagePath(info.path);

  if (video != nullptr) ReadVideoStream(context, video, stillImage, info);
  if (audio != nullptr) {
    info.sampleRate = std::max(audio->codecpar->sample_rate, 0);
    info.channelCount = std::max(ffcompat::ChannelCount(audio->codecpar), 0);
    if (info.codec.empty()) info.codec = zo::ToWide(avcodec_get_name(audio->codecpar->codec_id));
  }

  long long candidate = video != nullptr ? std::max(info.videoDuration, 0LL) : 0;
  if (audio != nullptr && audio->duration > 0 && audio->time_base.den != 0) {
    candidate = std::max(candidate, TicksOf(audio->duration, audio->time_base));
  }
  info.duration = context->duration > 0 ? zo::detail::MulDivRound(context->duration, kTicksPerSecond, AV_TIME_BASE)
                                        : candidate;

  const AVDictionary* container = context->metadata;
  const AVDictionary* streamTags = video != nullptr ? video->metadata : (audio != nullptr ? audio->metadata : nullptr);
  auto& meta = info.metadata;
  meta.title = detail::MetadataValue(container, streamTags, {"title"});
  meta.creator = detail::MetadataValue(container, streamTags, {"artist", "author", "creator"});
  meta.description = detail::MetadataValue(container, streamTags, {"description", "comment", "synopsis"});
  meta.rights = detail::MetadataValue(container, streamTags, {"copyright", "rights"});
  meta.date = detail::MetadataValue(container, streamTags, {"date", "creation_time", "year"});
  meta.keywords = detail::MetadataValue(container, streamTags, {"keywords", "subject", "genre"});

  const AVDictionaryEntry* xmp = av_dict_get(container, "xmp", nullptr, 0);
  if (xmp != nullptr && xmp->value != nullptr && xmp->value[0] != '\0') {
    const std::string_view text = xmp->value;
    auto fill = [&](std::wstring& field, std::string_view name, bool all) {
      if (field.empty()) field = detail::XmpListValue(text, name, all);
    };
    fill(meta.title, "title", false);
    fill(meta.creator, "creator", false);
    fill(meta.description, "description", false);
    fill(meta.rights, "rights", false);
    fill(meta.date, "date", false);
    fill(meta.keywords, "subject", true);
  }

  info.offline = false;
  if (video == nullptr && audio == nullptr) {
    result.error = "The file has no supported video or audio streams.";
    result.noStreams = true;
  }
  avformat_close_input(&context);
  return result;
}

ProbeGuard MakeGuard(const ProbeLimits& limits, std::string allowedUrl) {
  ProbeGuard guard;
  guard.deadline = std::chrono::steady_clock::now() + limits.timeout;
  guard.input.allowedUrl = std::move(allowedUrl);
  return guard;
}

}  // namespace

namespace detail {

int ReadMemory(void* opaque, uint8_t* buffer, int size) {
  auto* cursor = static_cast<MemoryCursor*>(opaque);
  if (cursor == nullptr || !cursor->bytes || cursor->bytes->empty() || size <= 0) return AVERROR_EOF;
  const auto total = static_cast<int64_t>(cursor->bytes->size());
  if (cursor->position < 0 || cursor->position >= total) return AVERROR_EOF;
  const int64_t count = std::min<int64_t>(size, total - cursor->position);
  std::memcpy(buffer, cursor->bytes->data() + cursor->position, static_cast<std::size_t>(count));
  cursor->position += count;
  return static_cast<int>(count);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
  auto* cursor = static_cast<MemoryCursor*>(opaque);
  if (cursor == nullptr || !cursor->bytes || cursor->bytes->empty()) return AVERROR(EINVAL);
  const auto total = static_cast<int64_t>(cursor->bytes->size());
  if (whence == AVSEEK_SIZE) return total;
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = cursor->position; break;
    case SEEK_END: base = total; break;
    default: return AVERROR(EINVAL);
  }
  if ((offset > 0 && base > INT64_MAX - offset)) return AVERROR(EINVAL);
  const int64_t target = base + offset;
  if (target < 0 || target > total) return AVERROR(EINVAL);
  cursor->position = target;
  return target;
}

}  // namespace detail

CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path, const ProbeLimits& limits) {
  CoreMediaProbeResult result;
  BeginInfo(result.info, path);
  if (!QueryFFmpegRuntime().supported) {
    result.error = kUnsupportedRuntime;
    return result;
  }
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) || ec) {
    result.error = "The media file does not exist or is not a regular file.";
    return result;
  }
  const SourceIdentity identity = ReadSourceIdentity(path);
  result.info.identityHigh = identity.identityHigh;
  result.info.identityLow = identity.identityLow;
  result.info.fileSize = identity.fileSize;
  result.info.sourceWriteStamp = identity.sourceWriteStamp;
  result.info.sourceChangeStamp = identity.sourceChangeStamp;

  AVFormatContext* context = avformat_alloc_context();
  if (context == nullptr) {
    result.error = "FFmpeg could not allocate a format context.";
    return result;
  }
  context->flags |= AVFMT_FLAG_FAST_SEEK;
  // Only the file protocol, so that a name such as "http:..." or "concat:..."
  // is never taken for a URL.
  const std::string url = detail::FileUrl(path);
  ProbeGuard guard = MakeGuard(limits, url);
  GuardContext(context, &guard);
  AVDictionary* options = OpenOptions();
  const int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    result.error = "FFmpeg could not open the media: " + detail::FFmpegErrorText(opened);
    result.ffmpegError = opened;
    return result;
  }
  return CompleteProbe(context, std::move(result));
}

CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path,
                                    std::shared_ptr<const std::vector<uint8_t>> bytes, const ProbeLimits& limits) {
  CoreMediaProbeResult result;
  BeginInfo(result.info, path);
  result.info.fileSize = bytes ? bytes->size() : 0;
  if (!QueryFFmpegRuntime().supported) {
    result.error = kUnsupportedRuntime;
    return result;
  }
  if (!bytes || bytes->empty()) {
    result.error = "The RAM media asset is empty.";
    return result;
  }
  auto* buffer = static_cast<uint8_t*>(av_malloc(kMemoryBufferBytes));
  if (buffer == nullptr) {
    result.error = "FFmpeg could not allocate a RAM media buffer.";
    return result;
  }
  detail::MemoryCursor cursor{std::move(bytes), 0};
  AVIOContext* io = avio_alloc_context(buffer, kMemoryBufferBytes, 0, &cursor, detail::ReadMemory, nullptr,
                                       detail::SeekMemory);
  if (io == nullptr) {
    av_free(buffer);
    result.error = "FFmpeg could not allocate a RAM media context.";
    return result;
  }
  auto freeIo = [&io] {
    av_freep(&io->buffer);
    avio_context_free(&io);
  };
  AVFormatContext* context = avformat_alloc_context();
  if (context == nullptr) {
    freeIo();
    result.error = "FFmpeg could not allocate a format context.";
    return result;
  }
  context->pb = io;
  context->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FAST_SEEK;
  ProbeGuard guard = MakeGuard(limits, std::string());  // nothing may be opened
  GuardContext(context, &guard);
  AVDictionary* options = OpenOptions();
  const int opened = avformat_open_input(&context, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    result.error = "FFmpeg could not open RAM media: " + detail::FFmpegErrorText(opened);
    result.ffmpegError = opened;
  } else {
    result = CompleteProbe(context, std::move(result));
  }
  freeIo();
  return result;
}

bool HasVideoDecoder(const std::wstring& codecName) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(zo::ToUtf8(codecName).c_str());
  return descriptor != nullptr && descriptor->type == AVMEDIA_TYPE_VIDEO &&
         avcodec_find_decoder(descriptor->id) != nullptr;
}

bool HasInputProtocol(const std::string& urlOrPath) {
  const std::size_t separator = urlOrPath.find("://");
  if (separator == std::string::npos) return true;
  if (separator == 0) return false;
  std::string scheme = urlOrPath.substr(0, separator);
  for (char& c : scheme) c = static_cast<char>(zo::AsciiToLower(static_cast<wchar_t>(static_cast<unsigned char>(c))));
  void* state = nullptr;
  while (const char* name = avio_enum_protocols(&state, 0)) {
    if (scheme == name) return true;
  }
  return av_find_input_format(scheme.c_str()) != nullptr;
}

}  // namespace rmt::media
