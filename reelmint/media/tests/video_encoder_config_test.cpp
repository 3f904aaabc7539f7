#include "reelmint/media/video_encoder_config.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include <climits>
#include <memory>
#include <string>

namespace rmt::media {
namespace {

using rmt::project::ColorInfo;
using rmt::project::ColorMatrix;
using rmt::project::ColorPrimaries;
using rmt::project::ColorRange;
using rmt::project::ColorTransfer;
using C = ExportVideoCodec;

std::string FormatName(int format) {
  const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
  return name != nullptr ? name : "?";
}

TEST(VideoEncoderConfigTest, CandidatesByCodecDepthAndChroma) {
  struct Case {
    C codec;
    int depth;
    VideoChromaSubsampling chroma;
    const char* name;
    const char* format;
  };
  using S = VideoChromaSubsampling;
  const Case cases[] = {
      {C::H264, 8, S::Automatic, "libx264", "nv12"},
      {C::H264, 10, S::Automatic, "libx264", "yuv420p10le"},
      {C::Hevc, 8, S::Automatic, "libx265", "yuv420p"},
      {C::Hevc, 12, S::Automatic, "libx265", "yuv420p10le"},
      {C::MotionJpeg, 8, S::Automatic, "mjpeg", "yuvj422p"},
      {C::MotionJpeg, 8, S::Yuv420, "mjpeg", "yuvj420p"},
      {C::Jpeg, 8, S::Yuv420, "mjpeg", "yuvj444p"},
      {C::Vp9, 10, S::Yuv422, "libvpx-vp9", "yuv422p10le"},
      {C::Vp9, 8, S::Yuv444, "libvpx-vp9", "yuv444p"},
      {C::Gif, 8, S::Automatic, "gif", "pal8"},
      {C::Dpx, 8, S::Automatic, "dpx", "gbrp10le"},
      {C::QtAnimation, 8, S::Automatic, "qtrle", "argb"},
  };
  for (const Case& c : cases) {
    const auto list = VideoEncoderCandidates(c.codec, c.depth, c.chroma, L"");
    ASSERT_EQ(list.size(), 1u) << c.name;
    EXPECT_EQ(list[0].name, c.name);
    EXPECT_EQ(FormatName(list[0].pixelFormat), c.format) << c.name;
    EXPECT_FALSE(list[0].hardware);
  }
  const auto j2k = VideoEncoderCandidates(C::Jpeg2000, 10, S::Automatic, L"");
  ASSERT_EQ(j2k.size(), 2u);
  EXPECT_EQ(j2k[0].name, "libopenjpeg");
  EXPECT_EQ(j2k[1].name, "jpeg2000");
  EXPECT_TRUE(VideoEncoderCandidates(C::None, 8, S::Automatic, L"").empty());
  EXPECT_TRUE(VideoEncoderCandidates(static_cast<C>(27), 8, S::Automatic, L"").empty());
}

TEST(VideoEncoderConfigTest, BitRateCodecsAndPixelDepths) {
  EXPECT_TRUE(VideoCodecUsesBitRate(C::MotionJpeg));
  EXPECT_TRUE(VideoCodecUsesBitRate(C::Theora));
  EXPECT_FALSE(VideoCodecUsesBitRate(C::ProRes));
  EXPECT_FALSE(VideoCodecUsesBitRate(C::Jpeg));
  EXPECT_EQ(PixelFormatBitDepth(AV_PIX_FMT_NV12), 8);
  EXPECT_EQ(PixelFormatBitDepth(AV_PIX_FMT_YUV422P10LE), 10);
  EXPECT_EQ(PixelFormatBitDepth(AV_PIX_FMT_GBRPF32LE), 32);
  EXPECT_EQ(PixelFormatBitDepth(AV_PIX_FMT_NONE), 8);
  EXPECT_EQ(PixelFormatBitDepth(99999), 8);
}

TEST(VideoEncoderConfigTest, ResolvedAndDeliveredColour) {
  const ColorInfo automatic{};
  const ColorInfo h264 = detail::ResolveCodecColorInfo(C::H264, automatic, AV_PIX_FMT_NV12);
  EXPECT_EQ(h264, (ColorInfo{ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 8}));

  ColorInfo fullHdr{ColorMatrix::Bt2020, ColorRange::Full, ColorTransfer::Pq, ColorPrimaries::Bt2020, 10};
  EXPECT_EQ(detail::ResolveCodecColorInfo(C::Hevc, fullHdr, AV_PIX_FMT_YUV420P10LE), fullHdr);

  // Motion JPEG and JPEG always signal BT.601 full range.
  for (C codec : {C::MotionJpeg, C::Jpeg}) {
    const ColorInfo c = DeliveredColorInfo(codec, fullHdr);
    EXPECT_EQ(c.matrix, ColorMatrix::Bt601);
    EXPECT_EQ(c.range, ColorRange::Full);
    EXPECT_EQ(c.bitDepth, 8);
  }
  const ColorInfo png = DeliveredColorInfo(C::Png, EncoderSettings{}.color);
  EXPECT_EQ(png.matrix, ColorMatrix::Rgb);
  EXPECT_EQ(png.range, ColorRange::Full);

  EXPECT_EQ(DeliveredColorInfo(C::None, fullHdr), ColorInfo{});
  EXPECT_EQ(DeliveredColorInfo(C::Hevc, fullHdr).bitDepth, 10);
  EXPECT_EQ(DeliveredColorInfo(C::H264, fullHdr).bitDepth, 8);
  EXPECT_EQ(DeliveredColorInfo(C::ProRes, automatic).bitDepth, 10);
  EXPECT_EQ(DeliveredColorInfo(static_cast<C>(40), fullHdr), fullHdr);

  EXPECT_EQ(ColorTransferToAv(ColorTransfer::Srgb), 13);
  EXPECT_EQ(ColorTransferToAv(ColorTransfer::Hlg), 18);
  EXPECT_EQ(ColorPrimariesToAv(ColorPrimaries::DciP3), 12);
  EXPECT_EQ(ColorMatrixToAv(ColorMatrix::Bt601), 6);
}

// A codec context configured for `settings` with the first candidate.
struct Configured {
  AVCodecContext* context = nullptr;
  AVDictionary* options = nullptr;
  ColorInfo resolved;
  int result = 0;

  Configured(const EncoderSettings& settings, unsigned hardwareThreads = 16, bool globalHeader = false) {
    const auto list = VideoEncoderCandidates(settings.videoCodec, ResolvedBitDepth(settings),
                                             settings.chromaSubsampling, L"");
    const AVCodec* encoder = avcodec_find_encoder_by_name(list.at(0).name.c_str());
    context = avcodec_alloc_context3(encoder);
    result = detail::ConfigureVideoCodecContext(context, encoder, list[0], settings, globalHeader, hardwareThreads,
                                                &options, &resolved);
  }
  ~Configured() {
    av_dict_free(&options);
    if (context != nullptr) av_freep(&context->stats_in);
    avcodec_free_context(&context);
  }
  std::string Option(const char* key) const {
    const AVDictionaryEntry* e = av_dict_get(options, key, nullptr, 0);
    return e != nullptr ? e->value : "";
  }
};

EncoderSettings H264(int width = 1920, int height = 1080) {
  EncoderSettings s;
  s.width = width;
  s.height = height;
  s.frameRate = {30, 1};
  return s;
}

TEST(VideoEncoderConfigTest, BitRateBufferAndGroupOfPictures) {
  EncoderSettings s = H264();
  s.videoBitRate = 500'000;
  {
    Configured c(s);
    EXPECT_EQ(c.context->bit_rate, 1'000'000);
    EXPECT_EQ(c.context->gop_size, 60);
    EXPECT_EQ(c.context->pix_fmt, AV_PIX_FMT_NV12);
    EXPECT_EQ(c.context->colorspace, AVCOL_SPC_BT709);
  }
  s.rateControl = VideoRateControl::Constant;
  s.videoBitRate = 3'000'000'000;
  {
    Configured c(s);
    EXPECT_EQ(c.context->rc_max_rate, 3'000'000'000);
    EXPECT_EQ(c.context->rc_min_rate, 3'000'000'000);
    EXPECT_EQ(c.context->rc_buffer_size, INT_MAX);
    EXPECT_EQ(c.context->rc_initial_buffer_occupancy, static_cast<int>(int64_t{INT_MAX} * 3 / 4));
    EXPECT_EQ(c.Option("nal-hrd"), "cbr");
  }
  s = H264();
  s.maxVideoBitRate = 40'000'000;
  s.frameRate = {24000, 1001};
  {
    Configured c(s);
    EXPECT_EQ(c.context->rc_max_rate, 40'000'000);
    EXPECT_EQ(c.context->rc_buffer_size, 40'000'000);
    EXPECT_EQ(c.context->gop_size, 48);
  }
  s.fragmented = true;
  EXPECT_EQ(Configured(s).context->gop_size, 24);
  s.keyframeInterval = 7;
  EXPECT_EQ(Configured(s).context->gop_size, 7);
  EXPECT_EQ(detail::AutomaticKeyframeInterval({0, 0}, false), 1);
}

TEST(VideoEncoderConfigTest, BFramesProfilesAndLevels) {
  EncoderSettings s = H264();
  EXPECT_EQ(Configured(s).context->max_b_frames, 0);  // fastest
  s.speed = EncoderSpeed::Balanced;
  EXPECT_EQ(Configured(s).context->max_b_frames, 2);
  s.profile = VideoProfile::Baseline;
  {
    Configured c(s);
    EXPECT_EQ(c.context->max_b_frames, 0);
    EXPECT_EQ(c.context->profile, FF_PROFILE_H264_BASELINE);
    EXPECT_EQ(c.Option("profile"), "baseline");
    EXPECT_EQ(c.Option("preset"), "medium");
  }
  s.profile = VideoProfile::High;
  s.level = 41;
  {
    Configured c(s);
    EXPECT_EQ(c.context->profile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(c.context->level, 41);
    EXPECT_EQ(c.Option("level"), "41");
  }
  // Automatic HEVC at 10 bits is Main 10; x265 gets its level in its own parameters.
  EncoderSettings h = H264();
  h.videoCodec = C::Hevc;
  h.bitDepth = 10;
  h.level = 123;
  h.rateControl = VideoRateControl::Constant;
  {
    Configured c(h);
    EXPECT_EQ(c.context->profile, FF_PROFILE_HEVC_MAIN_10);
    EXPECT_EQ(c.context->pix_fmt, AV_PIX_FMT_YUV420P10LE);
    EXPECT_EQ(c.Option("profile"), "main10");
    EXPECT_EQ(c.Option("x265-params"), "log-level=error:level-idc=41:hrd=1:strict-cbr=1");
    EXPECT_EQ(c.resolved.bitDepth, 10);
  }
}

TEST(VideoEncoderConfigTest, PrivateOptionsByEncoder) {
  AVDictionary* options = nullptr;
  auto get = [&](const char* key) {
    const AVDictionaryEntry* e = av_dict_get(options, key, nullptr, 0);
    return std::string(e != nullptr ? e->value : "");
  };
  const auto vp = [&](const char* name, EncoderSpeed speed) {
    av_dict_free(&options);
    detail::ConfigureVideoOptions(&options, {name, false, 0}, C::Vp9, ExportContainer::WebM, speed,
                                  VideoRateControl::Variable, VideoProfile::Automatic, 0);
  };
  vp("libvpx-vp9", EncoderSpeed::HighestQuality);
  EXPECT_EQ(get("row-mt"), "1");
  EXPECT_EQ(get("deadline"), "good");
  EXPECT_EQ(get("cpu-used"), "1");
  vp("libvpx", EncoderSpeed::Fastest);
  EXPECT_EQ(get("row-mt"), "");
  EXPECT_EQ(get("deadline"), "realtime");
  EXPECT_EQ(get("cpu-used"), "8");

  av_dict_free(&options);
  detail::ConfigureVideoOptions(&options, {"gif", false, 0}, C::Gif, ExportContainer::ImageSequence,
                                EncoderSpeed::Fastest, VideoRateControl::Variable, VideoProfile::Automatic, 0);
  EXPECT_EQ(get("global_palette"), "0");
  EXPECT_EQ(get("gifimage"), "1");

  av_dict_free(&options);
  detail::ConfigureVideoOptions(&options, {"h264_nvenc", true, 0}, C::H264, ExportContainer::Mp4,
                                EncoderSpeed::Fastest, VideoRateControl::Constant, VideoProfile::Automatic, 0);
  EXPECT_EQ(get("rc"), "cbr");
  EXPECT_EQ(get("cbr_padding"), "1");
  EXPECT_EQ(get("preset"), "p1");
  EXPECT_EQ(get("zerolatency"), "1");
  av_dict_free(&options);
  detail::ConfigureColorSignalling(&options, "h264_nvenc",
                                   {ColorMatrix::Bt709, ColorRange::Full, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 8});
  EXPECT_EQ(get("colour_matrix"), "bt709");
  EXPECT_EQ(get("video_full_range_flag"), "1");
  av_dict_free(&options);
  detail::ConfigureColorSignalling(&options, "libx264", {});
  EXPECT_EQ(options, nullptr);

  // Forced keyframes become IDR frames.
  EncoderSettings s = H264(64, 64);
  s.forcedKeyframes = {3};
  EXPECT_EQ(Configured(s).Option("forced-idr"), "1");

  // JPEG stills use a fixed quantiser; a second pass carries the statistics.
  EncoderSettings j = H264(64, 64);
  j.videoCodec = C::Jpeg;
  j.speed = EncoderSpeed::Balanced;
  {
    Configured c(j);
    EXPECT_NE(c.context->flags & AV_CODEC_FLAG_QSCALE, 0);
    EXPECT_EQ(c.context->global_quality, 354);
  }
  EncoderSettings p = H264(64, 64);
  p.videoCodec = C::Vp8;
  p.pass = 2;
  p.passStats = "stats";
  {
    Configured c(p, 16, true);
    EXPECT_NE(c.context->flags & AV_CODEC_FLAG_PASS2, 0);
    EXPECT_NE(c.context->flags & AV_CODEC_FLAG_GLOBAL_HEADER, 0);
    ASSERT_NE(c.context->stats_in, nullptr);
    EXPECT_STREQ(c.context->stats_in, "stats");
  }
}

TEST(VideoEncoderConfigTest, Threads) {
  struct Case {
    C codec;
    int requested;
    unsigned hardware;
    int threads;
  };
  const Case cases[] = {
      {C::H264, 0, 16, 8},   // x264 threads by itself: automatic is at most 8
      {C::H264, 3, 16, 3},
      {C::H264, 1, 16, 1},
      {C::H264, 0, 1, 1},
      {C::H264, 0, 4, 4},
      {C::Mpeg4, 8, 16, 1},  // no threading of its own
      {C::ProRes, 0, 6, 6},  // slices
      {C::Jpeg, 4, 16, 4},   // intra-only, frame threads
  };
  for (const Case& c : cases) {
    EncoderSettings s = H264(64, 64);
    s.videoCodec = c.codec;
    s.encoderThreads = c.requested;
    EXPECT_EQ(Configured(s, c.hardware).context->thread_count, c.threads)
        << static_cast<int>(c.codec) << " " << c.requested << " " << c.hardware;
  }
}

}  // namespace
}  // namespace rmt::media
