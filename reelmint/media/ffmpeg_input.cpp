#include "reelmint/media/ffmpeg_input.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

namespace rmt::media::detail {
namespace {

int OpenOnlyTheInput(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** /*options*/) {
  auto* guard = static_cast<InputGuard*>(s->opaque);
  if (guard == nullptr || guard->opened || guard->allowedUrl.empty() || url == nullptr ||
      guard->allowedUrl != url || (flags & AVIO_FLAG_WRITE) != 0) {
    return AVERROR(EPERM);
  }
  guard->opened = true;
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "protocol_whitelist", "file", 0);
  const int result = avio_open2(pb, url, flags, &s->interrupt_callback, &opts);
  av_dict_free(&opts);
  return result;
}

}  // namespace

std::string FileUrl(const std::filesystem::path& path) { return "file:" + path.native(); }

void GuardInput(AVFormatContext* context, InputGuard* guard) {
  context->opaque = guard;
  context->io_open = OpenOnlyTheInput;
}

AVDictionary* GuardedOpenOptions() {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "none", 0);
  return options;
}

int64_t MediaStartInStream(const AVFormatContext* context, const AVStream* stream) {
  if (context != nullptr && context->start_time != AV_NOPTS_VALUE && stream->time_base.den != 0) {
    return av_rescale_q(context->start_time, AVRational{1, AV_TIME_BASE}, stream->time_base);
  }
  if (stream->start_time != AV_NOPTS_VALUE) return stream->start_time;
  return 0;
}

}  // namespace rmt::media::detail
