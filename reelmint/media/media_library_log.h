#pragma once
// FFmpeg's log level for the decoders and encoders.

namespace rmt::media {

// Sets FFmpeg's log level to errors only, the first time it is called in the
// process; later calls do nothing. Any thread.
void QuietMediaLibraryLogOnce();

}  // namespace rmt::media
