#pragma once
// Which FFmpeg encoders an export video codec is tried with, the pixel format
// each is fed, and what the export encoder sets on a codec context before it
// opens it: common settings, private options, colour signalling and threads.
//
// On this platform H.264 and HEVC use the software encoders libx264 and
// libx265; no candidate is a hardware encoder. Pixel formats travel as
// FFmpeg's AVPixelFormat numbers. Pure functions except where an FFmpeg
// object is configured; any thread.

#include <string>
#include <vector>

#include "reelmint/media/encoding_settings.h"
#include "reelmint/project/color_description.h"

struct AVBSFContext;
struct AVCodec;
struct AVCodecContext;
struct AVDictionary;

namespace rmt::media {

struct VideoEncoderChoice {
  std::string name;  // FFmpeg encoder name
  bool hardware = false;
  int pixelFormat = -1;  // AVPixelFormat
};

/// The encoders to try for a codec, in order. "10-bit" is a depth of 10 or
/// more; automatic chroma is 4:2:0, or 4:2:2 for Motion JPEG. `adapterName`
/// is not used on this platform.
std::vector<VideoEncoderChoice> VideoEncoderCandidates(ExportVideoCodec codec, int bitDepth,
                                                       VideoChromaSubsampling chroma,
                                                       const std::wstring& adapterName);

/// True for the codecs a bit rate applies to.
bool VideoCodecUsesBitRate(ExportVideoCodec codec);

/// The largest component depth of an FFmpeg pixel format; 8 when unknown.
int PixelFormatBitDepth(int pixelFormat);

/// The colour description and depth an export of `codec` signals.
rmt::project::ColorInfo DeliveredColorInfo(ExportVideoCodec codec, const rmt::project::ColorInfo& color);

/// FFmpeg's (H.273) code points for the project's colour values.
int ColorTransferToAv(rmt::project::ColorTransfer transfer);
int ColorMatrixToAv(rmt::project::ColorMatrix matrix);
int ColorPrimariesToAv(rmt::project::ColorPrimaries primaries);
int ColorRangeToAv(rmt::project::ColorRange range);

namespace detail {

/// The colour a codec signals for a requested colour and the pixel format the
/// encoder receives; the depth is that of the pixel format.
rmt::project::ColorInfo ResolveCodecColorInfo(ExportVideoCodec codec, const rmt::project::ColorInfo& requested,
                                              int pixelFormat);

/// The profile actually used: automatic becomes Main 10 for 10-bit HEVC.
VideoProfile EffectiveVideoProfile(const EncoderSettings& settings);

/// Group of pictures for automatic keyframes: the frame rate (fragmented) or
/// twice it, rounded half away from zero, at least 1.
int AutomaticKeyframeInterval(const zo::Rational& frameRate, bool fragmented);

/// The private options of an encoder.
void ConfigureVideoOptions(AVDictionary** options, const VideoEncoderChoice& candidate, ExportVideoCodec codec,
                           ExportContainer container, EncoderSpeed speed, VideoRateControl rateControl,
                           VideoProfile profile, int level);

/// The colour options of NVENC and AMF encoders; nothing for others.
void ConfigureColorSignalling(AVDictionary** options, const std::string& encoderName,
                              const rmt::project::ColorInfo& resolved);

/// The thread count of a software encoder for a request (0 or less automatic)
/// on a machine that reports `hardwareThreads`.
void ConfigureEncoderThreads(AVCodecContext* context, const AVCodec* encoder, int requested,
                             unsigned hardwareThreads);

/// Every setting of a fresh codec context before it opens, with the options
/// to open it with. `resolved` receives the colour description. Returns 0 or
/// FFmpeg's error code.
int ConfigureVideoCodecContext(AVCodecContext* context, const AVCodec* encoder,
                               const VideoEncoderChoice& candidate, const EncoderSettings& settings,
                               bool globalHeader, unsigned hardwareThreads, AVDictionary** options,
                               rmt::project::ColorInfo* resolved);

/// The metadata bitstream filter that rewrites the colour signalling of a
/// hardware H.264 or HEVC stream, initialised; null when none applies or any
/// step fails.
AVBSFContext* CreateColorSignallingFilter(const AVCodecContext* context, ExportVideoCodec codec, bool hardware,
                                          const rmt::project::ColorInfo& resolved);

}  // namespace detail
}  // namespace rmt::media
