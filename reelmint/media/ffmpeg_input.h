#pragma once
// How every reader hands a media file to FFmpeg: as a "file:" URL that the
// context may open exactly once, with no protocol of its own, so that a name
// such as "http:..." or "concat:..." is never taken for a URL and playlists,
// concat lists or reference movies cannot make it read other files.

#include <filesystem>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace rmt::media::detail {

// What one input context may open: `allowedUrl` once; nothing when empty
// (in-memory input).
struct InputGuard {
  std::string allowedUrl;
  bool opened = false;
};

// The URL under which `path` is opened.
std::string FileUrl(const std::filesystem::path& path);

// Installs the guard as the context's io_open limit. The context's opaque
// becomes `guard`, which must outlive the context. The interrupt callback
// is left to the caller.
void GuardInput(AVFormatContext* context, InputGuard* guard);

// Options for avformat_open_input that allow the context no protocol: the
// one allowed open goes through the guard with the file protocol, and
// demuxers that open nested inputs of their own inherit this list. The
// caller frees the dictionary.
AVDictionary* GuardedOpenOptions();

// Where time 0 of `stream` lies, in its time base: the container's start
// (the earliest of its streams) when known, else the stream's own start,
// else 0. The video and audio decoders both count from it, so a flash and a
// beep that play together in the file come out at the same tick time.
int64_t MediaStartInStream(const AVFormatContext* context, const AVStream* stream);

}  // namespace rmt::media::detail
