#include "reelmint/media/video_encoder_config.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <climits>
#include <string_view>

#include "zo/core/tick_time.h"

namespace rmt::media {
namespace {

using rmt::project::ColorInfo;
using rmt::project::ColorMatrix;
using rmt::project::ColorPrimaries;
using rmt::project::ColorRange;
using rmt::project::ColorTransfer;
using C = ExportVideoCodec;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Highest quality, balanced, fastest.
const char* BySpeed(EncoderSpeed speed, const char* highest, const char* balanced, const char* fastest) {
  switch (speed) {
    case EncoderSpeed::HighestQuality:
      return highest;
    case EncoderSpeed::Balanced:
      return balanced;
    default:
      return fastest;
  }
}

void Set(AVDictionary** options, const char* key, const char* value) { av_dict_set(options, key, value, 0); }

void SetNumber(AVDictionary** options, const char* key, long long value) {
  av_dict_set(options, key, std::to_string(value).c_str(), 0);
}

bool IsLevelCodec(C codec) { return codec == C::H264 || codec == C::Hevc; }

}  // namespace

std::vector<VideoEncoderChoice> VideoEncoderCandidates(ExportVideoCodec codec, int bitDepth,
                                                       VideoChromaSubsampling chroma, const std::wstring&) {
  const bool deep = bitDepth >= 10;
  auto one = [](const char* name, AVPixelFormat format) {
    return std::vector<VideoEncoderChoice>{{name, false, static_cast<int>(format)}};
  };
  switch (codec) {
    case C::H264:
      return one("libx264", deep ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_NV12);
    case C::Hevc:
      return one("libx265", deep ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P);
    case C::ProRes:
      return one("prores_ks", AV_PIX_FMT_YUV422P10LE);
    case C::DnxHr:
      return one("dnxhd", AV_PIX_FMT_YUV422P);
    case C::Ffv1:
      return one("ffv1", AV_PIX_FMT_BGRA);
    case C::Av1:
      return one("libsvtav1", deep ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P);
    case C::Vp9:
      switch (chroma) {
        case VideoChromaSubsampling::Yuv422:
          return one("libvpx-vp9", deep ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV422P);
        case VideoChromaSubsampling::Yuv444:
          return one("libvpx-vp9", deep ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV444P);
        default:
          return one("libvpx-vp9", deep ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P);
      }
    case C::Vp8:
      return one("libvpx", AV_PIX_FMT_YUV420P);
    case C::Theora:
      return one("libtheora", AV_PIX_FMT_YUV420P);
    case C::Mpeg2:
      return one("mpeg2video", AV_PIX_FMT_YUV420P);
    case C::Mpeg1:
      return one("mpeg1video", AV_PIX_FMT_YUV420P);
    case C::Mpeg4:
      return one("mpeg4", AV_PIX_FMT_YUV420P);
    case C::MotionJpeg:
      switch (chroma) {
        case VideoChromaSubsampling::Yuv420:
          return one("mjpeg", AV_PIX_FMT_YUVJ420P);
        case VideoChromaSubsampling::Yuv444:
          return one("mjpeg", AV_PIX_FMT_YUVJ444P);
        default:
          return one("mjpeg", AV_PIX_FMT_YUVJ422P);
      }
    case C::HuffYuv:
      return one("huffyuv", AV_PIX_FMT_BGRA);
    case C::UtVideo:
      return one("utvideo", AV_PIX_FMT_YUV422P);
    case C::QtAnimation:
      return one("qtrle", AV_PIX_FMT_ARGB);
    case C::CineForm:
      return one("cfhd", AV_PIX_FMT_YUV422P10LE);
    case C::Jpeg2000:
      // FFmpeg's own JPEG 2000 encoder takes no 10-bit 4:2:2 input; OpenJPEG does.
      return {{"libopenjpeg", false, AV_PIX_FMT_YUV422P10LE}, {"jpeg2000", false, AV_PIX_FMT_YUV422P10LE}};
    case C::Bmp:
      return one("bmp", AV_PIX_FMT_BGRA);
    case C::Dpx:
      return one("dpx", AV_PIX_FMT_GBRP10LE);
    case C::Gif:
      return one("gif", AV_PIX_FMT_PAL8);
    case C::Jpeg:
      return one("mjpeg", AV_PIX_FMT_YUVJ444P);
    case C::OpenExr:
      return one("exr", AV_PIX_FMT_GBRPF32LE);
    case C::Png:
      return one("png", AV_PIX_FMT_RGBA);
    case C::Targa:
      return one("targa", AV_PIX_FMT_BGRA);
    case C::Tiff:
      return one("tiff", AV_PIX_FMT_RGBA);
    default:
      return {};
  }
}

bool VideoCodecUsesBitRate(ExportVideoCodec codec) {
  switch (codec) {
    case C::H264:
    case C::Hevc:
    case C::Av1:
    case C::Vp9:
    case C::Vp8:
    case C::Theora:
    case C::Mpeg2:
    case C::Mpeg1:
    case C::Mpeg4:
    case C::MotionJpeg:
      return true;
    default:
      return false;
  }
}

int PixelFormatBitDepth(int pixelFormat) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
  if (desc == nullptr || desc->nb_components == 0) return 8;
  int depth = 0;
  for (int i = 0; i < desc->nb_components; ++i) depth = std::max(depth, desc->comp[i].depth);
  return depth < 1 ? 8 : depth;
}

int ColorTransferToAv(ColorTransfer transfer) {
  switch (transfer) {
    case ColorTransfer::Srgb:
      return AVCOL_TRC_IEC61966_2_1;
    case ColorTransfer::Bt1886:
      return AVCOL_TRC_BT709;
    case ColorTransfer::Gamma22:
      return AVCOL_TRC_GAMMA22;
    case ColorTransfer::Linear:
      return AVCOL_TRC_LINEAR;
    case ColorTransfer::Pq:
      return AVCOL_TRC_SMPTE2084;
    case ColorTransfer::Hlg:
      return AVCOL_TRC_ARIB_STD_B67;
    default:
      return AVCOL_TRC_UNSPECIFIED;
  }
}

int ColorMatrixToAv(ColorMatrix matrix) {
  switch (matrix) {
    case ColorMatrix::Rgb:
      return AVCOL_SPC_RGB;
    case ColorMatrix::Bt601:
      return AVCOL_SPC_SMPTE170M;
    case ColorMatrix::Bt709:
      return AVCOL_SPC_BT709;
    case ColorMatrix::Bt2020:
      return AVCOL_SPC_BT2020_NCL;
    default:
      return AVCOL_SPC_UNSPECIFIED;
  }
}

int ColorPrimariesToAv(ColorPrimaries primaries) {
  switch (primaries) {
    case ColorPrimaries::Bt601:
      return AVCOL_PRI_SMPTE170M;
    case ColorPrimaries::Bt709:
      return AVCOL_PRI_BT709;
    case ColorPrimaries::Bt2020:
      return AVCOL_PRI_BT2020;
    case ColorPrimaries::DciP3:
      return AVCOL_PRI_SMPTE432;
    default:
      return AVCOL_PRI_UNSPECIFIED;
  }
}

int ColorRangeToAv(ColorRange range) {
  switch (range) {
    case ColorRange::Limited:
      return AVCOL_RANGE_MPEG;
    case ColorRange::Full:
      return AVCOL_RANGE_JPEG;
    default:
      return AVCOL_RANGE_UNSPECIFIED;
  }
}

ColorInfo DeliveredColorInfo(ExportVideoCodec codec, const ColorInfo& color) {
  if (codec == C::None) return ColorInfo{};
  bool deep = false;
  switch (codec) {
    case C::Hevc:
    case C::Av1:
    case C::Vp9:
      deep = color.bitDepth > 9;
      break;
    case C::ProRes:
    case C::CineForm:
    case C::Jpeg2000:
    case C::Dpx:
    case C::OpenExr:
      deep = true;
      break;
    default:
      break;
  }
  const int depth = deep ? 10 : 8;
  const std::vector<VideoEncoderChoice> candidates =
      VideoEncoderCandidates(codec, depth, VideoChromaSubsampling::Automatic, L"");
  if (candidates.empty()) return color;
  ColorInfo resolved = detail::ResolveCodecColorInfo(codec, color, candidates.front().pixelFormat);
  resolved.bitDepth = static_cast<uint8_t>(depth);
  return resolved;
}

namespace detail {

ColorInfo ResolveCodecColorInfo(ExportVideoCodec codec, const ColorInfo& requested, int pixelFormat) {
  ColorInfo out = requested;
  const auto format = static_cast<AVPixelFormat>(pixelFormat);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  if (desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0) {
    out.matrix = ColorMatrix::Rgb;
    out.range = ColorRange::Full;
  } else {
    if (out.matrix == ColorMatrix::Auto || out.matrix == ColorMatrix::Rgb) out.matrix = ColorMatrix::Bt709;
    const bool jpegFormat =
        format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
    out.range = jpegFormat || requested.range == ColorRange::Full ? ColorRange::Full : ColorRange::Limited;
  }
  if (codec == C::Jpeg || codec == C::MotionJpeg) {
    out.matrix = ColorMatrix::Bt601;
    out.range = ColorRange::Full;
  }
  if (out.transfer == ColorTransfer::Auto) out.transfer = ColorTransfer::Bt1886;
  if (out.primaries == ColorPrimaries::Auto) out.primaries = ColorPrimaries::Bt709;
  out.bitDepth = static_cast<uint8_t>(PixelFormatBitDepth(pixelFormat));
  return out;
}

VideoProfile EffectiveVideoProfile(const EncoderSettings& settings) {
  if (settings.profile == VideoProfile::Automatic && settings.videoCodec == C::Hevc &&
      ResolvedBitDepth(settings) == 10) {
    return VideoProfile::Main10;
  }
  return settings.profile;
}

int AutomaticKeyframeInterval(const zo::Rational& frameRate, bool fragmented) {
  const long long gop = zo::detail::MulDivRound(fragmented ? 1 : 2, frameRate.num, frameRate.den);
  return static_cast<int>(std::clamp<long long>(gop, 1, INT_MAX));
}

void ConfigureVideoOptions(AVDictionary** options, const VideoEncoderChoice& candidate, ExportVideoCodec codec,
                           ExportContainer container, EncoderSpeed speed, VideoRateControl rateControl,
                           VideoProfile profile, int level) {
  const std::string& name = candidate.name;
  const bool cbr = rateControl == VideoRateControl::Constant;
  const bool fastest = speed == EncoderSpeed::Fastest;
  if (Contains(name, "_nvenc")) {
    Set(options, "rc", cbr ? "cbr" : "vbr");
    if (cbr) {
      Set(options, "cbr", "1");
      Set(options, "cbr_padding", "1");
    }
    Set(options, "preset", BySpeed(speed, "p7", "p4", "p1"));
    Set(options, "tune", BySpeed(speed, "hq", "hq", "ll"));
    Set(options, "rc-lookahead", BySpeed(speed, "32", "8", "0"));
    if (fastest) Set(options, "zerolatency", "1");
    Set(options, "spatial-aq", BySpeed(speed, "1", "1", "0"));
    Set(options, "temporal-aq", BySpeed(speed, "1", "0", "0"));
  } else if (Contains(name, "_amf")) {
    Set(options, "usage", "transcoding");
    Set(options, "rc", cbr ? "cbr" : "vbr_peak");
    Set(options, "quality", BySpeed(speed, "quality", "balanced", "speed"));
  } else if (Contains(name, "_qsv")) {
    Set(options, "preset", BySpeed(speed, "veryslow", "medium", "veryfast"));
  } else if (Contains(name, "_mf")) {
    Set(options, "hw_encoding", candidate.hardware ? "1" : "0");
    Set(options, "rate_control", cbr ? "cbr" : "pc_vbr");
    Set(options, "quality", BySpeed(speed, "100", "80", "60"));
  } else if (Contains(name, "_videotoolbox")) {
    Set(options, candidate.hardware ? "allow_sw" : "require_sw", "1");
    Set(options, "realtime", fastest ? "1" : "0");
    Set(options, "prio_speed", speed == EncoderSpeed::HighestQuality ? "0" : "1");
    if (cbr) Set(options, "constant_bit_rate", "1");
  } else if (name == "libx264" || name == "libx265") {
    // The software stand-ins for the platform encoders: speed picks the preset.
    Set(options, "preset", BySpeed(speed, "slow", "medium", "veryfast"));
    if (name == "libx264") {
      if (cbr) Set(options, "nal-hrd", "cbr");
    } else {
      // libx265 reads neither the context level nor a "level" option.
      // x265 logs on its own; keep it to errors like FFmpeg's log.
      std::string params = "log-level=error";
      if (level > 0) params += ":level-idc=" + std::to_string(level / 3);  // code = level × 30; x265 takes × 10
      if (cbr) params += ":hrd=1:strict-cbr=1";
      Set(options, "x265-params", params.c_str());
    }
  } else if (name == "ffv1") {
    Set(options, "level", "3");
    Set(options, "slicecrc", "1");
  } else if (name == "dnxhd") {
    Set(options, "profile", "dnxhr_hq");
  } else if (name == "prores_ks") {
    Set(options, "profile", "hq");
  } else if (name == "libsvtav1") {
    Set(options, "preset", BySpeed(speed, "6", "10", "13"));
  } else if (name == "libvpx" || name == "libvpx-vp9") {
    Set(options, "deadline", fastest ? "realtime" : "good");
    Set(options, "cpu-used", BySpeed(speed, "1", "4", "8"));
    if (name == "libvpx-vp9") Set(options, "row-mt", "1");
  } else if (codec == C::Png) {
    Set(options, "pred", BySpeed(speed, "mixed", "sub", "none"));
  } else if (codec == C::Tiff) {
    Set(options, "compression_algo", fastest ? "raw" : "lzw");
  } else if (codec == C::Gif) {
    Set(options, "global_palette", "0");
    if (container == ExportContainer::ImageSequence) Set(options, "gifimage", "1");
  } else if (codec == C::OpenExr) {
    Set(options, "compression", BySpeed(speed, "zip16", "zip1", "none"));
  }
  switch (profile) {
    case VideoProfile::Baseline:
      Set(options, "profile", "baseline");
      break;
    case VideoProfile::Main:
      Set(options, "profile", "main");
      break;
    case VideoProfile::Main10:
      Set(options, "profile", "main10");
      break;
    case VideoProfile::High:
      Set(options, "profile", "high");
      break;
    default:
      break;
  }
  if (IsLevelCodec(codec) && level > 0) SetNumber(options, "level", level);
}

void ConfigureColorSignalling(AVDictionary** options, const std::string& encoderName, const ColorInfo& resolved) {
  const bool nvenc = Contains(encoderName, "_nvenc");
  if (!nvenc && !Contains(encoderName, "_amf")) return;
  if (const char* n = av_color_space_name(static_cast<AVColorSpace>(ColorMatrixToAv(resolved.matrix)))) {
    Set(options, "colour_matrix", n);
  }
  if (const char* n = av_color_primaries_name(static_cast<AVColorPrimaries>(ColorPrimariesToAv(resolved.primaries)))) {
    Set(options, "colour_primaries", n);
  }
  if (const char* n =
          av_color_transfer_name(static_cast<AVColorTransferCharacteristic>(ColorTransferToAv(resolved.transfer)))) {
    Set(options, "transfer_characteristics", n);
  }
  if (nvenc) Set(options, "video_full_range_flag", resolved.range == ColorRange::Full ? "1" : "0");
}

void ConfigureEncoderThreads(AVCodecContext* context, const AVCodec* encoder, int requested,
                             unsigned hardwareThreads) {
  context->thread_count = 1;
  if (requested == 1 || encoder == nullptr) return;
  int count = requested;
  if (count <= 0) {
    if (hardwareThreads >= 8) {
      count = 8;
    } else if (hardwareThreads < 2) {
      return;
    } else {
      count = static_cast<int>(hardwareThreads);
    }
  }
  const AVCodecDescriptor* desc = avcodec_descriptor_get(encoder->id);
  const bool intraOnly = desc != nullptr && (desc->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
  const std::string_view name = encoder->name;
  if (intraOnly && (encoder->capabilities & AV_CODEC_CAP_FRAME_THREADS) != 0) {
    context->thread_count = count;
    context->thread_type = FF_THREAD_FRAME;
  } else if ((name == "prores_ks" || name == "dnxhd" || name == "ffv1") &&
             (encoder->capabilities & AV_CODEC_CAP_SLICE_THREADS) != 0) {
    context->thread_count = count;
    context->thread_type = FF_THREAD_SLICE;
  } else if ((encoder->capabilities & AV_CODEC_CAP_OTHER_THREADS) != 0) {
    // Encoders with threads of their own (x264, x265, SVT-AV1, libvpx) take
    // the count as their worker count.
    context->thread_count = count;
  }
}

int ConfigureVideoCodecContext(AVCodecContext* context, const AVCodec* encoder,
                               const VideoEncoderChoice& candidate, const EncoderSettings& settings,
                               bool globalHeader, unsigned hardwareThreads, AVDictionary** options,
                               ColorInfo* resolved) {
  const C codec = settings.videoCodec;
  context->width = settings.width;
  context->height = settings.height;
  context->time_base = AVRational{static_cast<int>(settings.frameRate.den), static_cast<int>(settings.frameRate.num)};
  context->framerate = AVRational{static_cast<int>(settings.frameRate.num), static_cast<int>(settings.frameRate.den)};
  context->pix_fmt = static_cast<AVPixelFormat>(candidate.pixelFormat);

  *resolved = ResolveCodecColorInfo(codec, settings.color, candidate.pixelFormat);
  context->color_primaries = static_cast<AVColorPrimaries>(ColorPrimariesToAv(resolved->primaries));
  context->color_trc = static_cast<AVColorTransferCharacteristic>(ColorTransferToAv(resolved->transfer));
  context->colorspace = static_cast<AVColorSpace>(ColorMatrixToAv(resolved->matrix));
  context->color_range = static_cast<AVColorRange>(ColorRangeToAv(resolved->range));

  const VideoProfile profile = EffectiveVideoProfile(settings);
  switch (profile) {
    case VideoProfile::Baseline:
      context->profile = FF_PROFILE_H264_BASELINE;
      break;
    case VideoProfile::Main:
      context->profile = codec == C::Hevc ? FF_PROFILE_HEVC_MAIN : FF_PROFILE_H264_MAIN;
      break;
    case VideoProfile::Main10:
      context->profile = FF_PROFILE_HEVC_MAIN_10;
      break;
    case VideoProfile::High:
      context->profile = FF_PROFILE_H264_HIGH;
      break;
    default:
      break;
  }
  if (settings.level > 0) context->level = settings.level;

  if (VideoCodecUsesBitRate(codec)) {
    const int64_t bitRate = std::max<int64_t>(settings.videoBitRate, 1'000'000);
    context->bit_rate = bitRate;
    if (settings.rateControl == VideoRateControl::Constant) {
      context->rc_max_rate = bitRate;
      context->rc_min_rate = bitRate;
      context->rc_buffer_size = static_cast<int>(std::min<int64_t>(bitRate, INT_MAX));
      // Three quarters, formed in 64 bits so a buffer near the 32-bit limit cannot overflow.
      context->rc_initial_buffer_occupancy = static_cast<int>(int64_t{context->rc_buffer_size} * 3 / 4);
    } else if (settings.maxVideoBitRate > 0) {
      context->rc_max_rate = settings.maxVideoBitRate;
      context->rc_buffer_size = static_cast<int>(std::min<int64_t>(settings.maxVideoBitRate, INT_MAX));
    }
    context->gop_size = settings.keyframeInterval > 0
                            ? settings.keyframeInterval
                            : AutomaticKeyframeInterval(settings.frameRate, settings.fragmented);
    const bool bFrames = IsLevelCodec(codec) && profile != VideoProfile::Baseline &&
                         settings.speed != EncoderSpeed::Fastest;
    context->max_b_frames = bFrames ? 2 : 0;
  }
  if (codec == C::Jpeg) {
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * (settings.speed == EncoderSpeed::HighestQuality ? 2
                                              : settings.speed == EncoderSpeed::Balanced     ? 3
                                                                                             : 5);
  }
  if (settings.pass == 1) {
    context->flags |= AV_CODEC_FLAG_PASS1;
  } else if (settings.pass == 2) {
    context->flags |= AV_CODEC_FLAG_PASS2;
    context->stats_in = av_strdup(settings.passStats.c_str());
    if (context->stats_in == nullptr) return AVERROR(ENOMEM);
  }
  if (globalHeader) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

  ConfigureVideoOptions(options, candidate, codec, settings.container, settings.speed, settings.rateControl,
                        profile, settings.level);
  if (!settings.forcedKeyframes.empty() &&
      (Contains(candidate.name, "_nvenc") || candidate.name == "libx264" || candidate.name == "libx265")) {
    Set(options, "forced-idr", "1");
  }
  ConfigureColorSignalling(options, candidate.name, *resolved);
  if (!candidate.hardware) ConfigureEncoderThreads(context, encoder, settings.encoderThreads, hardwareThreads);
  return 0;
}

AVBSFContext* CreateColorSignallingFilter(const AVCodecContext* context, ExportVideoCodec codec, bool hardware,
                                          const ColorInfo& resolved) {
  if (!hardware || !IsLevelCodec(codec)) return nullptr;
  const AVBitStreamFilter* filter = av_bsf_get_by_name(codec == C::H264 ? "h264_metadata" : "hevc_metadata");
  if (filter == nullptr) return nullptr;
  AVBSFContext* bsf = nullptr;
  if (av_bsf_alloc(filter, &bsf) < 0) return nullptr;
  bool ok = avcodec_parameters_from_context(bsf->par_in, context) >= 0;
  bsf->time_base_in = context->time_base;
  ok = ok && av_opt_set_int(bsf, "matrix_coefficients", ColorMatrixToAv(resolved.matrix), AV_OPT_SEARCH_CHILDREN) >= 0;
  ok = ok && av_opt_set_int(bsf, "colour_primaries", ColorPrimariesToAv(resolved.primaries),
                            AV_OPT_SEARCH_CHILDREN) >= 0;
  ok = ok && av_opt_set_int(bsf, "transfer_characteristics", ColorTransferToAv(resolved.transfer),
                            AV_OPT_SEARCH_CHILDREN) >= 0;
  ok = ok && av_opt_set_int(bsf, "video_full_range_flag", resolved.range == ColorRange::Full ? 1 : 0,
                            AV_OPT_SEARCH_CHILDREN) >= 0;
  ok = ok && av_bsf_init(bsf) >= 0;
  if (!ok) av_bsf_free(&bsf);
  return bsf;
}

}  // namespace detail
}  // namespace rmt::media
