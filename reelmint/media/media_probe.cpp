#include "reelmint/media/media_probe.h"

#include <cerrno>
#include <numeric>
#include <string>
#include <string_view>
#include <system_error>

#include "reelmint/media/animated_gif_info.h"
#include "reelmint/media/ffmpeg_probe.h"
#include "reelmint/media/media_classification.h"
#include "reelmint/media/media_probe_routes.h"
#include "zo/core/tick_time.h"

extern "C" {
#include <libavutil/error.h>
}

namespace rmt::media {
namespace {

constexpr long long kTicksPerSecond = 254016000000LL;
constexpr long long kStillFrameTicks = 10160640000LL;  // one frame at 25/1

// The sentence for a failed probe, chosen by FFmpeg's error code; the
// detail (FFmpeg's own words) only follows it.
std::string UserSentence(const std::filesystem::path& path, const CoreMediaProbeResult& core) {
  const std::string& detail = core.error;
  const int code = core.ffmpegError;
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) || ec) {
    return "The media file was not found or is not a regular file. Check that it was not moved, then choose the "
           "source file again.";
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size == 0) return "The media file is empty. Recopy or restore the source file, then try again.";
  if (code == AVERROR(EPERM)) {
    return "Reelmint does not have permission to read this folder. Choose File > Grant Access to Media Folder... "
           "and select the folder this file is in; every offline item stored there comes back at once. Decoder "
           "detail: " + detail;
  }
  if (code == AVERROR(EACCES)) {
    return "Reelmint cannot read this file. Check its permissions and whether another application has locked it, "
           "then try again. Decoder detail: " + detail;
  }
  if (ClassifyMediaFile(path) != MediaFileKind::Unsupported) {
    if (code == AVERROR_INVALIDDATA || code == AVERROR_EOF) {
      return "The media file is damaged or incomplete. Recopy or restore the source file, then try again. Decoder "
             "detail: " + detail;
    }
    if (core.noStreams) {
      return "The file contains no video or audio stream Reelmint can edit. Choose a file with a supported media "
             "stream. Decoder detail: " + detail;
    }
    return "Reelmint could not read this media file. Check that it is complete and supported, then try again. "
           "Decoder detail: " + detail;
  }
  return "Reelmint does not recognize this as a video, audio, image, or font file. Choose a supported media file. "
         "Decoder detail: " + detail;
}

MediaProbeResult ToProjectResult(CoreMediaProbeResult core) {
  MediaInfo& info = core.info;
  MediaProbeResult result;
  rmt::project::MediaItem& item = result.item;
  result.path = info.path;
  item.path = std::move(info.path);
  item.name = std::move(info.name);
  item.identityHigh = info.identityHigh;
  item.identityLow = info.identityLow;
  item.fileSize = info.fileSize;
  item.sourceWriteStamp = info.sourceWriteStamp;
  item.sourceChangeStamp = info.sourceChangeStamp;
  item.duration = info.duration;
  item.videoDuration = info.videoDuration;
  item.frameRate = info.frameRate;
  item.width = info.width;
  item.height = info.height;
  item.videoStreams = info.videoStreams;
  item.audioStreams = info.audioStreams;
  item.sampleRate = info.sampleRate;
  item.channelCount = info.channelCount;
  item.codec = std::move(info.codec);
  item.pixelFormat = std::move(info.pixelFormat);
  item.videoBitDepth = info.videoBitDepth;
  item.codecProfile = info.codecProfile;
  item.codecLevel = info.codecLevel;
  item.pixelAspect = info.pixelAspect;
  item.geometryKnown = true;
  item.fieldOrder = info.fieldOrder;
  item.alphaMode = info.alphaMode;
  item.rotationDegrees = info.rotationDegrees;
  item.color = info.color;
  item.metadata = std::move(info.metadata);
  item.offline = info.offline;
  result.error = std::move(core.error);
  NormalizeStillImageMetadata(item);
  return result;
}

void CorrectGifTiming(const AnimatedGifInfo& gif, MediaProbeResult& result) {
  if (!result.error.empty() || !gif.valid) return;
  rmt::project::MediaItem& item = result.item;
  if (gif.frameCount < 2) {
    item.stillImage = true;
    item.animatedImage = false;
    item.animatedImageLoopCount = -1;
    item.frameRate = zo::Rational{25, 1};
    item.duration = item.videoDuration = kStillFrameTicks;
    return;
  }
  item.stillImage = false;
  item.animatedImage = true;
  item.animatedImageLoopCount = gif.loopCount;
  const long long centiseconds = gif.DurationCentiseconds();
  if (centiseconds <= 0) return;
  item.duration = item.videoDuration = zo::detail::MulDivRound(centiseconds, kTicksPerSecond, 100);
  const long long frames = static_cast<long long>(gif.frameCount) * 100;
  const long long g = std::gcd(frames, centiseconds);
  item.frameRate = zo::Rational{frames / g, centiseconds / g};
}

std::string TextOf(const std::shared_ptr<const std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

void NormalizeStillImageMetadata(rmt::project::MediaItem& item) {
  item.stillImage = ClassifyMediaFile(item.path) == MediaFileKind::StillImage;
  if (!item.stillImage) return;
  if (item.frameRate.num == 0 || item.frameRate.den == 0) item.frameRate = zo::Rational{25, 1};
  item.duration = zo::detail::MulDivRound(1, item.frameRate.den * kTicksPerSecond, item.frameRate.num);
}

MediaProbeResult ProbeMedia(const std::filesystem::path& path) {
  if (IsLottiePath(path)) return detail::ProbeLottieRoute(path, {});
  if (IsSvgPath(path)) return detail::ProbeSvgRoute(path, {});
  if (IsFontPath(path)) return detail::ProbeFontRoute(path);
  CoreMediaProbeResult core = ProbeMediaCore(path);
  if (!core.error.empty()) core.error = UserSentence(path, core);
  MediaProbeResult result = ToProjectResult(std::move(core));
  if (result.error.empty() && IsAnimatedGifPath(path)) CorrectGifTiming(ReadAnimatedGifInfo(path), result);
  return result;
}

MediaProbeResult ProbeMedia(const std::filesystem::path& path, std::shared_ptr<const std::vector<uint8_t>> bytes) {
  const uint64_t byteCount = bytes ? bytes->size() : 0;
  if (IsLottiePath(path) || IsSvgPath(path)) {
    MediaProbeResult result = IsLottiePath(path) ? detail::ProbeLottieRoute(path, TextOf(bytes))
                                                 : detail::ProbeSvgRoute(path, TextOf(bytes));
    result.item.fileSize = byteCount;
    return result;
  }
  if (IsFontPath(path)) return detail::ProbeFontRoute(path);
  AnimatedGifInfo gif;
  const bool isGif = IsAnimatedGifPath(path);
  if (isGif && bytes) gif = ReadAnimatedGifInfo(std::span<const uint8_t>(*bytes));
  MediaProbeResult result = ToProjectResult(ProbeMediaCore(path, std::move(bytes)));
  if (isGif) CorrectGifTiming(gif, result);
  return result;
}

}  // namespace rmt::media
