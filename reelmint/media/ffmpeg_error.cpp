#include "reelmint/media/ffmpeg_error.h"

extern "C" {
#include <libavutil/error.h>
}

namespace rmt::media::detail {

std::string FFmpegErrorText(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buffer, sizeof(buffer));
  return buffer;
}

std::string FFmpegErrorSentence(const std::string& prefix, int code) { return prefix + ": " + FFmpegErrorText(code); }

}  // namespace rmt::media::detail
