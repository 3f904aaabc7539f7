#include "reelmint/media/ffmpeg_runtime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#ifndef RMT_FFMPEG_ACCEPT_GPL
#define RMT_FFMPEG_ACCEPT_GPL 1
#endif

namespace rmt::media {

FFmpegPolicy BuildFFmpegPolicy() {
  FFmpegPolicy policy;
  policy.minimumMajor = 59;
  policy.acceptGpl = RMT_FFMPEG_ACCEPT_GPL != 0;
  return policy;
}

FFmpegRuntimeInfo EvaluateFFmpegRuntime(unsigned avformatVersion, unsigned avcodecVersion,
                                        unsigned avutilVersion, std::string configuration,
                                        const FFmpegPolicy& policy) {
  FFmpegRuntimeInfo info;
  info.avformatMajor = avformatVersion >> 16;
  info.avcodecMajor = avcodecVersion >> 16;
  info.avutilMajor = avutilVersion >> 16;
  info.configuration = std::move(configuration);
  info.gpl = info.configuration.find("--enable-gpl") != std::string::npos;
  info.nonfree = info.configuration.find("--enable-nonfree") != std::string::npos;
  info.supported = (!info.gpl || policy.acceptGpl) && !info.nonfree &&
                   info.avformatMajor >= policy.minimumMajor && info.avcodecMajor >= policy.minimumMajor;
  return info;
}

FFmpegRuntimeInfo QueryFFmpegRuntime() {
  const char* configuration = avcodec_configuration();
  return EvaluateFFmpegRuntime(avformat_version(), avcodec_version(), avutil_version(),
                               configuration != nullptr ? configuration : "", BuildFFmpegPolicy());
}

}  // namespace rmt::media
