#include "reelmint/media/ffmpeg_error.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace rmt::media::detail {

std::string FfmpegErrorText(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE * 2] = {};
  av_strerror(code, buffer, sizeof(buffer));
  return buffer;
}

std::string FfmpegErrorSentence(const std::string& prefix, int code) { return prefix + ": " + FfmpegErrorText(code); }

void QuietFfmpegLogOnce() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

}  // namespace rmt::media::detail
