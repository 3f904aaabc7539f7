#pragma once
// The export enumerations (stored as these unsigned values in settings), the
// settings record an export encoder is opened with, and the bit depth such a
// record asks for. Plain values; any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "reelmint/project/color_description.h"
#include "zo/core/tick_time.h"

namespace rmt::media {

enum class ExportVideoCodec : uint32_t {
  None = 0,  // audio-only export
  H264 = 1,
  Hevc = 2,
  ProRes = 3,
  DnxHr = 4,
  Ffv1 = 5,
  Av1 = 6,
  Vp9 = 7,
  Vp8 = 8,
  Theora = 9,
  Mpeg2 = 10,
  Mpeg1 = 11,
  Mpeg4 = 12,
  MotionJpeg = 13,
  HuffYuv = 14,
  UtVideo = 15,
  QtAnimation = 16,
  CineForm = 17,
  Jpeg2000 = 18,
  Bmp = 19,
  Dpx = 20,
  Gif = 21,
  Jpeg = 22,
  OpenExr = 23,
  Png = 24,
  Targa = 25,
  Tiff = 26,
};

enum class ExportAudioCodec : uint32_t {
  None = 0,
  Aac = 1,
  Pcm16 = 2,
  Opus = 3,
  Vorbis = 4,
  Mp3 = 5,
  Flac = 6,
  Mp2 = 7,
};

enum class ExportContainer : uint32_t {
  Mp4 = 0,
  QuickTime = 1,
  Mxf = 2,
  Matroska = 3,
  Wave = 4,
  Adts = 5,
  WebM = 6,
  Ogg = 7,
  Avi = 8,
  MpegPs = 9,
  Mp3 = 10,
  Flac = 11,
  Opus = 12,
  ImageSequence = 13,
  AnimatedGif = 14,
};

enum class EncoderSpeed : uint32_t { Fastest = 0, Balanced = 1, HighestQuality = 2 };
enum class VideoRateControl : uint32_t { Variable = 0, TwoPassVariable = 1, Constant = 2 };
enum class VideoProfile : uint32_t { Automatic = 0, Baseline = 1, Main = 2, Main10 = 3, High = 4 };
enum class VideoChromaSubsampling : uint32_t { Automatic = 0, Yuv420 = 1, Yuv422 = 2, Yuv444 = 3 };
enum class GifDither : uint32_t { None = 0, Ordered = 1, FloydSteinberg = 2 };

/// Container metadata; wide texts are written as UTF-8, `xmp` is a UTF-8 packet.
struct EncoderMetadata {
  std::wstring title;
  std::wstring artist;
  std::wstring comment;
  std::wstring copyright;
  std::wstring date;
  std::wstring keywords;
  std::string xmp;

  bool Empty() const {
    return title.empty() && artist.empty() && comment.empty() && copyright.empty() && date.empty() &&
           keywords.empty() && xmp.empty();
  }
};

/// One embedded caption; times are sequence ticks (zo::kTicksPerSecond).
struct EncoderSubtitleCue {
  int64_t start = 0;
  int64_t end = 0;
  std::wstring text;
};

/// Everything an export encoder is opened with.
struct EncoderSettings {
  std::filesystem::path path;  // for an image sequence, the muxer's file pattern
  int32_t width = 0;
  int32_t height = 0;
  zo::Rational frameRate{24, 1};
  ExportVideoCodec videoCodec = ExportVideoCodec::H264;
  ExportAudioCodec audioCodec = ExportAudioCodec::Aac;
  ExportContainer container = ExportContainer::Mp4;
  EncoderSpeed speed = EncoderSpeed::Fastest;
  int64_t videoBitRate = 20'000'000;
  VideoRateControl rateControl = VideoRateControl::Variable;
  int32_t pass = 0;  // 0 single pass, 1 first of two, 2 second
  std::string passStats;
  VideoProfile profile = VideoProfile::Automatic;
  int32_t level = 0;  // level code (see video_level_limits.h); 0 automatic
  int32_t bitDepth = 0;  // 0 automatic, else 8 or 10
  VideoChromaSubsampling chromaSubsampling = VideoChromaSubsampling::Automatic;
  int64_t maxVideoBitRate = 0;
  int32_t keyframeInterval = 0;
  std::vector<int64_t> forcedKeyframes;
  bool numberedSequence = false;
  int32_t startNumber = 0;
  bool includeAudio = true;
  int32_t sampleRate = 48000;
  int32_t channels = 2;
  int64_t audioBitRate = 320'000;
  bool allowHardware = true;
  bool requireHardware = false;
  bool fragmented = false;
  EncoderMetadata metadata;
  int32_t subtitleCodec = 0;  // 0 none, 1 MP4 timed text, 2 SubRip
  std::vector<EncoderSubtitleCue> subtitleCues;
  int32_t gifLoop = 0;  // 0 loops forever, -1 plays once
  int32_t gifColors = 256;
  GifDither gifDither = GifDither::FloydSteinberg;
  int32_t encoderThreads = 0;  // 0 automatic, 1 single-threaded
  rmt::project::ColorInfo color{rmt::project::ColorMatrix::Bt709, rmt::project::ColorRange::Limited,
                                rmt::project::ColorTransfer::Bt1886, rmt::project::ColorPrimaries::Bt709, 8};
};

/// The FFmpeg muxer name of a container, or null above the table.
const char* ExportContainerFormatName(ExportContainer container);
/// The FFmpeg encoder name of an audio codec, or null for none and unknown values.
const char* ExportAudioCodecName(ExportAudioCodec codec);

/// The bit depth of a codec for a requested depth, profile and colour depth:
/// `bitDepth` when 8 or 10; else 10 for Main 10, for HEVC, AV1 and VP9 with a
/// colour depth above 9, and for ProRes, CineForm, JPEG 2000, DPX and OpenEXR;
/// else 8.
int ResolveBitDepth(ExportVideoCodec codec, int bitDepth, VideoProfile profile, int colorBitDepth);
/// ResolveBitDepth of a settings record.
int ResolvedBitDepth(const EncoderSettings& settings);

}  // namespace rmt::media
