#include "reelmint/media/export_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "reelmint/media/audio_encoders.h"
#include "reelmint/media/caption_track.h"
#include "reelmint/media/ffmpeg_compat.h"
#include "reelmint/media/ffmpeg_error.h"
#include "reelmint/media/media_library_log.h"
#include "reelmint/media/gif_palette.h"
#include "reelmint/media/video_encoder_config.h"
#include "reelmint/media/video_level_limits.h"
#include "zo/core/text.h"
#include "zo/core/tick_time.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/gpu_write_sync.h"
#include "zo/ui/graphics_device.h"

namespace rmt::media {
namespace {

using C = ExportVideoCodec;
using K = ExportContainer;
using rmt::project::ColorInfo;
using Clock = std::chrono::steady_clock;

std::atomic<int> g_conversionThreads{0};

constexpr uint8_t kXmpUuid[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                  0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
constexpr uint64_t kMaxXmpBoxPacket = 4'294'967'272ull;

template <class T>
bool OneOf(T value, std::initializer_list<T> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

int64_t MicrosSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// n × den × ticks per second / num, rounded; 0 for a rate with a zero part.
int64_t FrameTicks(int64_t n, const zo::Rational& rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  const __int128 product = static_cast<__int128>(rate.den) * zo::kTicksPerSecond;
  if (product > INT64_MAX || product < INT64_MIN) return n > 0 ? INT64_MAX : 0;
  return zo::detail::MulDivRound(n, static_cast<long long>(product), rate.num);
}

void NoFree(void*, uint8_t*) {}

// The second-pass statistics belong to us, not to the codec context.
void FreeVideoContext(AVCodecContext** context) {
  if (*context != nullptr) av_freep(&(*context)->stats_in);
  avcodec_free_context(context);
}

}  // namespace

namespace detail {

bool ValidateEncoderSettings(const EncoderSettings& s, bool hasGraphicsDevice) {
  // Captions.
  if (s.subtitleCodec == 0) {
    if (!s.subtitleCues.empty()) return false;
  } else {
    const bool paired = (s.subtitleCodec == 1 && OneOf(s.container, {K::Mp4, K::QuickTime})) ||
                        (s.subtitleCodec == 2 && s.container == K::Matroska);
    if (s.videoCodec == C::None || !paired || s.subtitleCues.empty()) return false;
  }
  for (size_t i = 0; i < s.subtitleCues.size(); ++i) {
    const EncoderSubtitleCue& cue = s.subtitleCues[i];
    if (cue.start < 0 || cue.start >= cue.end || cue.text.empty()) return false;
    if (i > 0 && cue.start < s.subtitleCues[i - 1].start) return false;
  }
  // The file carries something, somewhere.
  const bool audio = s.includeAudio && s.audioCodec != ExportAudioCodec::None;
  if ((s.videoCodec == C::None && !audio) || s.path.empty()) return false;
  // Durable fragments exist only in MP4 and QuickTime; refused here, before
  // any file is made.
  if (s.fragmented && !OneOf(s.container, {K::Mp4, K::QuickTime})) return false;
  // Metadata.
  if (!s.metadata.Empty() && !OneOf(s.container, {K::Mp4, K::QuickTime, K::Matroska, K::Wave, K::WebM, K::Ogg, K::Avi,
                                                  K::Mp3, K::Flac, K::Opus})) {
    return false;
  }
  if (!s.metadata.xmp.empty()) {
    if (!OneOf(s.container, {K::Mp4, K::QuickTime}) || s.metadata.xmp.size() > 16'777'216) return false;
  }
  if (s.container == K::ImageSequence) {
    if (audio || !OneOf(s.videoCodec, {C::Bmp, C::Dpx, C::Gif, C::Jpeg, C::OpenExr, C::Png, C::Targa, C::Tiff})) {
      return false;
    }
  } else {
    if (s.numberedSequence) return false;
    if (s.container == K::AnimatedGif) {
      if (audio || s.videoCodec != C::Gif || s.gifLoop < -1 || s.gifColors < 2 || s.gifColors > 256) return false;
    } else if (s.videoCodec == C::None) {
      return true;
    }
  }
  // Video.
  const C codec = s.videoCodec;
  if (s.width < 1 || s.height < 1 || s.frameRate.num == 0 || s.frameRate.den == 0 || !hasGraphicsDevice) return false;
  if (s.rateControl == VideoRateControl::Constant &&
      (!OneOf(codec, {C::H264, C::Hevc, C::Vp9, C::Vp8, C::Theora, C::Mpeg2, C::Mpeg1, C::Mpeg4}) ||
       s.maxVideoBitRate > 0)) {
    return false;
  }
  if (s.profile != VideoProfile::Automatic) {
    const bool allowed =
        (codec == C::Hevc && OneOf(s.profile, {VideoProfile::Main, VideoProfile::Main10})) ||
        (codec == C::H264 && OneOf(s.profile, {VideoProfile::Baseline, VideoProfile::Main, VideoProfile::High}));
    if (!allowed) return false;
  }
  if (!VideoLevelSupported(codec, s.level) ||
      !VideoLevelSupportsDelivery(codec, s.level, s.width, s.height, s.frameRate, s.profile,
                                  s.maxVideoBitRate > 0 ? s.maxVideoBitRate : s.videoBitRate)) {
    return false;
  }
  if (s.bitDepth != 0 && !((s.bitDepth == 8 || s.bitDepth == 10) && OneOf(codec, {C::Hevc, C::Av1, C::Vp9}))) {
    return false;
  }
  if (s.chromaSubsampling != VideoChromaSubsampling::Automatic && !OneOf(codec, {C::MotionJpeg, C::Vp9})) return false;
  if (s.requireHardware && !s.allowHardware) return false;
  if (s.pass != 0) {
    if ((s.pass != 1 && s.pass != 2) || !OneOf(codec, {C::Vp9, C::Vp8, C::Theora, C::Mpeg2, C::Mpeg1, C::Mpeg4})) {
      return false;
    }
    if (s.pass == 2 && s.passStats.empty()) return false;
  }
  const int depth = ResolvedBitDepth(s);
  if (codec == C::Hevc) {
    if (!s.allowHardware && depth == 10) return false;
    if (s.profile == VideoProfile::Main && depth != 8) return false;
    if (s.profile == VideoProfile::Main10 && depth != 10) return false;
  }
  if (s.maxVideoBitRate > 0 &&
      (!OneOf(codec, {C::H264, C::Hevc, C::Vp9, C::Vp8, C::Mpeg2, C::Mpeg1, C::Mpeg4}) ||
       s.maxVideoBitRate < s.videoBitRate)) {
    return false;
  }
  if (s.keyframeInterval > 0 &&
      !OneOf(codec, {C::H264, C::Hevc, C::Av1, C::Vp9, C::Vp8, C::Theora, C::Mpeg2, C::Mpeg1, C::Mpeg4})) {
    return false;
  }
  return true;
}

bool AppendXmpBox(const std::filesystem::path& file, const std::string& xmp) {
  if (xmp.size() >= kMaxXmpBoxPacket) return false;
  std::FILE* f = std::fopen(file.c_str(), "ab");
  if (f == nullptr) return false;
  const uint32_t size = static_cast<uint32_t>(24 + xmp.size());
  const uint8_t header[8] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size),
                             'u',                 'u',                 'i',               'd'};
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  ok = ok && std::fwrite(kXmpUuid, 1, sizeof kXmpUuid, f) == sizeof kXmpUuid;
  ok = ok && std::fwrite(xmp.data(), 1, xmp.size(), f) == xmp.size();
  ok = ok && std::fflush(f) == 0 && std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace detail

class Encoder::Impl {
 public:
  ~Impl() { Reset(); }

  bool Open(const EncoderSettings& settings, std::shared_ptr<zo::ui::GraphicsDevice> device);
  bool WriteVideoTexture(void* texture, int64_t frameNumber);
  bool WriteAudioSamples(const float* samples, int64_t frames);
  bool Finish();
  void Reset();
  bool WriteSubtitleCue(const EncoderSubtitleCue& cue);

  bool IsOpen() const { return headerWritten_ && !finished_ && (video_ != nullptr || audio_.IsOpen()); }

  EncoderSettings settings_;
  std::shared_ptr<zo::ui::GraphicsDevice> graphics_;
  std::shared_ptr<zo::platform::SoftGpuDevice> device_;
  std::shared_ptr<zo::platform::SoftGpuCommandQueue> queue_;
  std::shared_ptr<zo::platform::SoftGpuBuffer> readback_;
  size_t rowPitch_ = 0;
  AVFormatContext* output_ = nullptr;
  bool fileOpened_ = false;
  AVCodecContext* video_ = nullptr;
  detail::CaptionTrack captions_;
  bool captionsOn_ = false;
  detail::AttachedAudioEncoder audio_;
  AVFrame* frame_ = nullptr;
  AVFrame* source_ = nullptr;  // the readback buffer seen as a frame, not copied
  SwsContext* converter_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVBSFContext* filter_ = nullptr;
  size_t nextCue_ = 0;
  std::string error_;
  std::wstring encoderName_;
  std::string passStats_;
  ColorInfo resolved_;
  AVPixelFormat pixelFormat_ = AV_PIX_FMT_NONE;
  int surfaceBitDepth_ = 8;
  bool hardware_ = false;
  bool headerWritten_ = false;
  bool finished_ = false;
  int64_t convertMicros_ = 0;
  int64_t packetMicros_ = 0;
  int64_t readbackMicros_ = 0;

 private:
  bool Fail(std::string sentence) {
    error_ = std::move(sentence);
    return false;
  }
  bool FailCode(const char* prefix, int code) { return Fail(detail::FFmpegErrorSentence(prefix, code)); }
  bool OpenVideoEncoder();
  bool BuildConverter();
  bool DrainVideo();
  bool MuxVideo(AVPacket* packet);
  bool FlushFilter();
};

void Encoder::Impl::Reset() {
  sws_freeContext(converter_);
  converter_ = nullptr;
  av_frame_free(&frame_);
  av_frame_free(&source_);
  av_packet_free(&packet_);
  audio_.Close();
  captions_.Reset();
  captionsOn_ = false;
  FreeVideoContext(&video_);
  readback_.reset();
  queue_.reset();
  device_.reset();
  if (output_ != nullptr) {
    if (fileOpened_) avio_closep(&output_->pb);
    avformat_free_context(output_);
    output_ = nullptr;
  }
  fileOpened_ = false;
  videoStream_ = nullptr;
  av_bsf_free(&filter_);
  graphics_.reset();
  passStats_.clear();
  resolved_ = ColorInfo{};
  pixelFormat_ = AV_PIX_FMT_NONE;
  hardware_ = false;
  headerWritten_ = false;
  finished_ = false;
  nextCue_ = 0;
  encoderName_.clear();
  convertMicros_ = 0;
  packetMicros_ = 0;
  readbackMicros_ = 0;
}

bool Encoder::Impl::Open(const EncoderSettings& settings, std::shared_ptr<zo::ui::GraphicsDevice> device) {
  Reset();
  error_.clear();
  QuietMediaLibraryLogOnce();
  if (!detail::ValidateEncoderSettings(settings, device != nullptr)) {
    return Fail("The export encoder settings are invalid.");
  }
  settings_ = settings;
  std::sort(settings_.forcedKeyframes.begin(), settings_.forcedKeyframes.end());
  settings_.forcedKeyframes.erase(std::unique(settings_.forcedKeyframes.begin(), settings_.forcedKeyframes.end()),
                                  settings_.forcedKeyframes.end());
  const bool hasVideo = settings_.videoCodec != C::None;

  graphics_ = std::move(device);
  if (graphics_ != nullptr) {
    device_ = zo::platform::SoftGpuRetain<zo::platform::SoftGpuDevice>(graphics_->NativeDevice());
    if (device_ != nullptr) queue_ = device_->NewCommandQueue();
  }
  if (hasVideo && (device_ == nullptr || queue_ == nullptr)) {
    return Fail("The shared GPU does not expose a Metal export device.");
  }

  const std::string url = "file:" + settings_.path.string();
  int code = avformat_alloc_output_context2(&output_, nullptr, ExportContainerFormatName(settings_.container),
                                            url.c_str());
  if (code < 0 || output_ == nullptr) {
    output_ = nullptr;
    return FailCode("Could not create the export container", code < 0 ? code : AVERROR(ENOMEM));
  }
  // Muxers that open their own files (image sequences) stay on the file protocol too.
  output_->protocol_whitelist = av_strdup("file");

  if (hasVideo && !OpenVideoEncoder()) return false;

  if (settings_.includeAudio && settings_.audioCodec != ExportAudioCodec::None) {
    AudioEncoderSettings audio;
    audio.audioCodec = settings_.audioCodec;
    audio.container = settings_.container;
    audio.sampleRate = settings_.sampleRate;
    audio.channels = settings_.channels;
    audio.audioBitRate = settings_.audioBitRate;
    if (!audio_.Open(output_, audio)) return Fail(audio_.LastError());
    if (!hasVideo) encoderName_ = audio_.EncoderName();
  }
  if (settings_.subtitleCodec != 0) {
    if (!captions_.Create(output_, settings_.subtitleCodec, settings_.width, settings_.height)) {
      return Fail(captions_.LastError());
    }
    captionsOn_ = true;
  }

  av_dict_set(&output_->metadata, "encoder", "Reelmint", 0);
  const EncoderMetadata& m = settings_.metadata;
  const std::pair<const char*, const std::wstring*> fields[] = {{"title", &m.title},         {"artist", &m.artist},
                                                                {"comment", &m.comment},     {"copyright", &m.copyright},
                                                                {"date", &m.date},           {"keywords", &m.keywords}};
  for (const auto& [key, value] : fields) {
    if (!value->empty()) av_dict_set(&output_->metadata, key, zo::ToUtf8(*value).c_str(), 0);
  }

  if ((output_->oformat->flags & AVFMT_NOFILE) == 0) {
    AVDictionary* io = nullptr;
    av_dict_set(&io, "protocol_whitelist", "file", 0);
    code = avio_open2(&output_->pb, url.c_str(), AVIO_FLAG_WRITE, &output_->interrupt_callback, &io);
    av_dict_free(&io);
    if (code < 0) return FailCode("Could not open the export destination", code);
    fileOpened_ = true;
  }

  AVDictionary* options = nullptr;
  if (settings_.container == K::ImageSequence) {
    if (settings_.numberedSequence) {
      av_dict_set_int(&options, "start_number", settings_.startNumber, 0);
    } else {
      av_dict_set(&options, "update", "1", 0);
    }
  }
  if (settings_.container == K::AnimatedGif) av_dict_set_int(&options, "loop", settings_.gifLoop, 0);
  if (settings_.fragmented) {
    if (!OneOf(settings_.container, {K::Mp4, K::QuickTime})) {
      av_dict_free(&options);
      return Fail("Durable fragmented recording requires MP4 or QuickTime.");
    }
    output_->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    av_dict_set(&options, "movflags", "empty_moov+default_base_moof+frag_keyframe", 0);
    av_dict_set(&options, "frag_duration", "1000000", 0);
  }
  code = avformat_write_header(output_, &options);
  av_dict_free(&options);
  if (code < 0) return FailCode("Could not write the export header", code);
  headerWritten_ = true;
  if (settings_.fragmented && output_->pb != nullptr) avio_flush(output_->pb);

  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (frame_ == nullptr || packet_ == nullptr) {
    headerWritten_ = false;
    return Fail("Could not allocate export frame state.");
  }
  return true;
}

bool Encoder::Impl::OpenVideoEncoder() {
  const int depth = ResolvedBitDepth(settings_);
  const std::vector<VideoEncoderChoice> candidates =
      VideoEncoderCandidates(settings_.videoCodec, depth, settings_.chromaSubsampling, L"");
  const bool globalHeader = (output_->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  const unsigned hardwareThreads = std::thread::hardware_concurrency();
  std::string tried;
  int lastError = AVERROR_ENCODER_NOT_FOUND;
  for (const VideoEncoderChoice& candidate : candidates) {
    if (settings_.requireHardware ? !(candidate.hardware && settings_.allowHardware)
                                  : (candidate.hardware && !settings_.allowHardware)) {
      continue;
    }
    const AVCodec* encoder = avcodec_find_encoder_by_name(candidate.name.c_str());
    if (encoder == nullptr) continue;
    if (!tried.empty()) tried += ", ";
    tried += candidate.name;
    AVCodecContext* context = avcodec_alloc_context3(encoder);
    if (context == nullptr) {
      lastError = AVERROR(ENOMEM);
      continue;
    }
    AVDictionary* options = nullptr;
    ColorInfo resolved;
    int code = detail::ConfigureVideoCodecContext(context, encoder, candidate, settings_, globalHeader,
                                                  hardwareThreads, &options, &resolved);
    if (code >= 0) code = avcodec_open2(context, encoder, &options);
    av_dict_free(&options);
    if (code < 0) {
      lastError = code;
      FreeVideoContext(&context);
      continue;
    }
    video_ = context;
    pixelFormat_ = static_cast<AVPixelFormat>(candidate.pixelFormat);
    resolved_ = resolved;
    hardware_ = candidate.hardware;
    encoderName_ = zo::ToWide(candidate.name);
    filter_ = detail::CreateColorSignallingFilter(video_, settings_.videoCodec, hardware_, resolved_);
    break;
  }
  if (video_ == nullptr) {
    std::string prefix;
    if (tried.empty()) {
      prefix = settings_.requireHardware ? "No hardware encoder for the selected video format is present"
                                         : "No encoder for the selected video format is present";
    } else {
      prefix = std::string(settings_.requireHardware ? "Could not open any selected hardware video encoder ("
                                                     : "Could not open any selected video encoder (") +
               tried + ")";
    }
    return FailCode(prefix.c_str(), lastError);
  }

  surfaceBitDepth_ = PixelFormatBitDepth(pixelFormat_) <= 8 ? 8 : 10;
  rowPitch_ = (static_cast<size_t>(settings_.width) * 4 + 255) / 256 * 256;
  readback_ = device_->NewBuffer(rowPitch_ * static_cast<size_t>(settings_.height));
  if (readback_ == nullptr) return Fail("Could not allocate the encoder readback surface.");
  if (!(settings_.videoCodec == C::Gif && pixelFormat_ == AV_PIX_FMT_PAL8) && !BuildConverter()) return false;

  videoStream_ = avformat_new_stream(output_, nullptr);
  if (videoStream_ == nullptr) return Fail("Could not create the export video stream.");
  videoStream_->time_base = video_->time_base;
  videoStream_->avg_frame_rate = video_->framerate;
  int code = avcodec_parameters_from_context(videoStream_->codecpar, video_);
  if (code < 0) return FailCode("Could not configure the export video stream", code);
  if (filter_ != nullptr) {
    code = avcodec_parameters_copy(videoStream_->codecpar, filter_->par_out);
    if (code < 0) return FailCode("Could not apply the export color signalling", code);
  }
  return true;
}

bool Encoder::Impl::BuildConverter() {
  // The 10-bit surface holds red in bits 20-29 and blue in bits 0-9.
  const AVPixelFormat sourceFormat = surfaceBitDepth_ == 10 ? AV_PIX_FMT_X2RGB10LE : AV_PIX_FMT_BGRA;
  int threads = g_conversionThreads.load();
  if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  converter_ = sws_alloc_context();
  source_ = av_frame_alloc();
  bool ok = converter_ != nullptr && source_ != nullptr;
  ok = ok && av_opt_set_int(converter_, "srcw", settings_.width, 0) >= 0;
  ok = ok && av_opt_set_int(converter_, "srch", settings_.height, 0) >= 0;
  ok = ok && av_opt_set_int(converter_, "src_format", sourceFormat, 0) >= 0;
  ok = ok && av_opt_set_int(converter_, "dstw", settings_.width, 0) >= 0;
  ok = ok && av_opt_set_int(converter_, "dsth", settings_.height, 0) >= 0;
  ok = ok && av_opt_set_int(converter_, "dst_format", pixelFormat_, 0) >= 0;
  ok = ok && av_opt_set_int(converter_, "sws_flags", SWS_BICUBIC, 0) >= 0;
  ok = ok && av_opt_set_int(converter_, "threads", threads, 0) >= 0;
  ok = ok && sws_init_context(converter_, nullptr, nullptr) >= 0;
  if (ok) {
    source_->format = sourceFormat;
    source_->width = settings_.width;
    source_->height = settings_.height;
    source_->buf[0] = av_buffer_create(readback_->Contents(), readback_->Length(), NoFree, nullptr, 0);
    source_->data[0] = readback_->Contents();
    source_->linesize[0] = static_cast<int>(rowPitch_);
    ok = source_->buf[0] != nullptr;
  }
  if (!ok) return Fail("Could not initialize the export color converter.");
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(pixelFormat_);
  if (desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0) {
    const int space = resolved_.matrix == rmt::project::ColorMatrix::Bt601    ? SWS_CS_ITU601
                      : resolved_.matrix == rmt::project::ColorMatrix::Bt2020 ? SWS_CS_BT2020
                                                                              : SWS_CS_ITU709;
    const int* coefficients = sws_getCoefficients(space);
    const int destinationFull = resolved_.range == rmt::project::ColorRange::Full ? 1 : 0;
    if (sws_setColorspaceDetails(converter_, coefficients, 1, coefficients, destinationFull, 0, 1 << 16, 1 << 16) < 0) {
      return Fail("Could not configure the export color transform.");
    }
  }
  return true;
}

bool Encoder::Impl::WriteSubtitleCue(const EncoderSubtitleCue& cue) {
  if (!captions_.WriteCue(cue, static_cast<int64_t>(nextCue_))) return Fail(captions_.LastError());
  return true;
}

bool Encoder::Impl::WriteVideoTexture(void* texture, int64_t frameNumber) {
  convertMicros_ = 0;
  packetMicros_ = 0;
  readbackMicros_ = 0;
  if (video_ == nullptr || !headerWritten_ || finished_ || frameNumber < 0 || texture == nullptr) {
    return Fail("The export video frame is invalid.");
  }
  const int64_t frameTime = FrameTicks(frameNumber, settings_.frameRate);
  while (captionsOn_ && nextCue_ < settings_.subtitleCues.size() &&
         settings_.subtitleCues[nextCue_].start <= frameTime) {
    if (!WriteSubtitleCue(settings_.subtitleCues[nextCue_])) return false;
    ++nextCue_;
  }
  const auto surface = zo::platform::SoftGpuRetain<zo::platform::SoftGpuTexture>(texture);
  const auto wanted = surfaceBitDepth_ == 10 ? zo::platform::SoftGpuPixelFormat::kBgr10A2Unorm
                                             : zo::platform::SoftGpuPixelFormat::kBgra8Unorm;
  if (surface == nullptr || surface->Width() != static_cast<uint32_t>(settings_.width) ||
      surface->Height() != static_cast<uint32_t>(settings_.height) || surface->PixelFormat() != wanted) {
    return Fail("The compositor output does not match the Metal encoder surface.");
  }
  // The read-back covers the wait for the GPU work that draws the picture
  // and the copy out of the surface.
  const Clock::time_point readbackStart = Clock::now();
  zo::ui::AwaitMetalGpuWrite(texture);
  auto commands = queue_->NewCommandBuffer();
  auto blit = commands != nullptr ? commands->MakeBlitCommandEncoder() : nullptr;
  if (blit == nullptr) return Fail("Could not begin the Metal encoder readback.");
  blit->CopyTextureToBuffer(surface, {0, 0, surface->Width(), surface->Height()}, readback_, 0, rowPitch_);
  blit->EndEncoding();
  commands->Commit();
  commands->WaitUntilCompleted();
  if (commands->Status() != zo::platform::SoftGpuCommandBufferStatus::kCompleted) {
    return Fail("Could not read the compositor surface for this codec.");
  }
  readbackMicros_ = MicrosSince(readbackStart);

  const Clock::time_point convertStart = Clock::now();
  // The frame's planes are reused while the encoder keeps no reference to
  // them (software encoders copy the picture); otherwise fresh ones are taken.
  int code = 0;
  if (frame_->buf[0] == nullptr || av_frame_is_writable(frame_) == 0) {
    av_frame_unref(frame_);
    frame_->format = pixelFormat_;
    frame_->width = settings_.width;
    frame_->height = settings_.height;
    code = av_frame_get_buffer(frame_, 64);
    if (code < 0) return FailCode("Could not allocate a software encoder frame", code);
  }

  bool converted = false;
  if (converter_ == nullptr) {
    converted = ConvertBgraToPal8(readback_->Contents(), static_cast<ptrdiff_t>(rowPitch_), frame_,
                                  settings_.gifColors, settings_.gifDither);
  } else {
    converted = sws_scale_frame(converter_, frame_, source_) >= 0;
  }
  if (!converted) return Fail("Could not convert the compositor surface for encoding.");

  frame_->color_primaries = video_->color_primaries;
  frame_->color_trc = video_->color_trc;
  frame_->colorspace = video_->colorspace;
  frame_->color_range = video_->color_range;
  frame_->pts = frameNumber;
  ffcompat::SetFrameDuration(frame_, 1);
  const bool forced = std::binary_search(settings_.forcedKeyframes.begin(), settings_.forcedKeyframes.end(),
                                         frameNumber);
  frame_->pict_type = forced ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  ffcompat::SetFrameKey(frame_, forced);
  convertMicros_ = MicrosSince(convertStart);

  const Clock::time_point packetStart = Clock::now();
  code = avcodec_send_frame(video_, frame_);
  if (code == AVERROR(EAGAIN)) {
    if (!DrainVideo()) return false;
    code = avcodec_send_frame(video_, frame_);
  }
  if (code < 0) return FailCode("Could not submit a GPU frame to the encoder", code);
  const bool drained = DrainVideo();
  packetMicros_ = MicrosSince(packetStart);
  return drained;
}

bool Encoder::Impl::MuxVideo(AVPacket* packet) {
  av_packet_rescale_ts(packet, video_->time_base, videoStream_->time_base);
  packet->stream_index = videoStream_->index;
  const int code = av_interleaved_write_frame(output_, packet);
  av_packet_unref(packet);
  if (code < 0) return FailCode("Could not mux the exported video", code);
  return true;
}

bool Encoder::Impl::DrainVideo() {
  for (;;) {
    int code = avcodec_receive_packet(video_, packet_);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return FailCode("Could not receive an exported video packet", code);
    if (packet_->duration <= 0) packet_->duration = 1;
    if (settings_.pass == 1 && video_->stats_out != nullptr && video_->stats_out[0] != '\0') {
      const std::string stats = video_->stats_out;
      if (passStats_.empty() || stats.compare(0, passStats_.size(), passStats_) == 0) {
        passStats_ = stats;
      } else if (!(passStats_.size() >= stats.size() &&
                   passStats_.compare(passStats_.size() - stats.size(), stats.size(), stats) == 0)) {
        passStats_ += stats;
      }
    }
    if (filter_ == nullptr) {
      if (!MuxVideo(packet_)) return false;
      continue;
    }
    code = av_bsf_send_packet(filter_, packet_);
    if (code < 0) {
      av_packet_unref(packet_);
      return FailCode("Could not filter the exported video", code);
    }
    for (;;) {
      code = av_bsf_receive_packet(filter_, packet_);
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) break;
      if (code < 0) return FailCode("Could not filter the exported video", code);
      if (!MuxVideo(packet_)) return false;
    }
  }
}

bool Encoder::Impl::FlushFilter() {
  if (av_bsf_send_packet(filter_, nullptr) < 0) return true;
  for (;;) {
    const int code = av_bsf_receive_packet(filter_, packet_);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return FailCode("Could not flush the exported video filter", code);
    if (!MuxVideo(packet_)) return false;
  }
}

bool Encoder::Impl::WriteAudioSamples(const float* samples, int64_t frames) {
  if (!headerWritten_ || finished_ || !audio_.IsOpen() || (samples == nullptr && frames != 0)) {
    return Fail("The export audio block is invalid.");
  }
  if (!audio_.WriteSamples(samples, frames)) return Fail(audio_.LastError());
  return true;
}

bool Encoder::Impl::Finish() {
  if (!IsOpen()) return false;
  while (captionsOn_ && nextCue_ < settings_.subtitleCues.size()) {
    if (!WriteSubtitleCue(settings_.subtitleCues[nextCue_])) return false;
    ++nextCue_;
  }
  if (audio_.IsOpen() && !audio_.Finish()) return Fail(audio_.LastError());
  if (video_ != nullptr) {
    const int code = avcodec_send_frame(video_, nullptr);
    if (code < 0 && code != AVERROR_EOF) return FailCode("Could not flush the video encoder", code);
    if (!DrainVideo()) return false;
    if (settings_.pass == 1) {
      if (passStats_.empty() && video_->stats_out != nullptr) passStats_ = video_->stats_out;
      if (passStats_.empty()) return Fail("The first encoding pass produced no bitrate statistics.");
    }
    if (filter_ != nullptr && !FlushFilter()) return false;
  }
  int code = av_write_trailer(output_);
  if (code < 0) return FailCode(ExportFinalizeFailureMessage(false), code);
  if (fileOpened_) {
    fileOpened_ = false;
    code = avio_closep(&output_->pb);
    if (code < 0) return FailCode(ExportFinalizeFailureMessage(true), code);
  }
  if (!settings_.metadata.xmp.empty() && !detail::AppendXmpBox(settings_.path, settings_.metadata.xmp)) {
    return Fail("Could not append the embedded XMP packet.");
  }
  finished_ = true;
  return true;
}

Encoder::Encoder() : impl_(std::make_unique<Impl>()) { QuietMediaLibraryLogOnce(); }
Encoder::~Encoder() = default;

bool Encoder::Open(const EncoderSettings& settings, std::shared_ptr<zo::ui::GraphicsDevice> device) {
  if (impl_->Open(settings, std::move(device))) return true;
  // A failed open leaves a closed encoder that keeps its error text.
  std::string error = std::move(impl_->error_);
  impl_->Reset();
  impl_->error_ = std::move(error);
  return false;
}
bool Encoder::WriteVideoTexture(void* texture, int64_t frameNumber) {
  return impl_->WriteVideoTexture(texture, frameNumber);
}
bool Encoder::WriteAudioSamples(const float* samples, int64_t frames) {
  return impl_->WriteAudioSamples(samples, frames);
}
bool Encoder::Finish() { return impl_->Finish(); }
void Encoder::Close() { impl_->Reset(); }
bool Encoder::IsOpen() const { return impl_->IsOpen(); }
bool Encoder::HardwareAccelerated() const { return impl_->IsOpen() && impl_->hardware_; }
std::wstring Encoder::EncoderName() const { return impl_->encoderName_; }
int Encoder::VideoEncoderThreads() const {
  if (impl_->video_ == nullptr) return 0;
  return std::max(impl_->video_->thread_count, 1);
}
int Encoder::RequiredSurfaceBitDepth() const { return impl_->surfaceBitDepth_; }
std::string Encoder::VideoPassStats() const { return impl_->passStats_; }
ColorInfo Encoder::EncodedColorInfo() const {
  return impl_->video_ != nullptr ? impl_->resolved_ : impl_->settings_.color;
}
std::string Encoder::LastError() const { return impl_->error_; }
int64_t Encoder::LastConvertMicros() const { return impl_->convertMicros_; }
int64_t Encoder::LastPacketMicros() const { return impl_->packetMicros_; }
int64_t Encoder::LastReadbackMicros() const { return impl_->readbackMicros_; }
int64_t Encoder::LastColorConvertMicros() const { return 0; }
int64_t Encoder::LastHardwareUploadMicros() const { return 0; }
bool Encoder::LastUsedGpuNv12Conversion() const { return false; }
bool Encoder::LastUsedGpuP010Conversion() const { return false; }
bool Encoder::LastUsedDirectVaapiInterop() const { return false; }
int64_t Encoder::YuvViewCreations() const { return 0; }

void SetEncoderConversionThreadsForTest(int threads) { g_conversionThreads.store(std::max(threads, 0)); }

const char* ExportFinalizeFailureMessage(bool closeFailed) {
  return closeFailed ? "Could not close the export" : "Could not finish the export";
}

}  // namespace rmt::media
