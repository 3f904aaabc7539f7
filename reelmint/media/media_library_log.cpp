#include "reelmint/media/media_library_log.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace rmt::media {

void QuietMediaLibraryLogOnce() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

}  // namespace rmt::media
