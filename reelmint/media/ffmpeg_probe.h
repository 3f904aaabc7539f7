#pragma once
// Learns the facts of an ordinary media file (video, audio, or a still image
// FFmpeg reads) through libavformat and libavcodec.
//
// Paths reach FFmpeg only as "file:" URLs limited to the file protocol, and a
// probe opens nothing but that one file: playlists and concat lists cannot
// make it read other files or fetch URLs. Every probe runs under a deadline.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/media_item.h"
#include "zo/core/tick_time.h"

namespace rmt::media {

struct MediaInfo {
  std::filesystem::path path;
  std::wstring name;
  uint64_t identityHigh = 0;
  uint64_t identityLow = 0;
  uint64_t fileSize = 0;
  int64_t sourceWriteStamp = 0;
  int64_t sourceChangeStamp = 0;
  long long duration = 0;  // ticks
  long long videoDuration = 0;
  zo::Rational frameRate{0, 1};
  int32_t width = 0;
  int32_t height = 0;
  int32_t videoStreams = 0;
  int32_t audioStreams = 0;
  int32_t sampleRate = 0;
  int32_t channelCount = 0;
  std::wstring codec;
  std::wstring pixelFormat;
  int32_t videoBitDepth = 0;
  int32_t codecProfile = rmt::project::kUnknownCodecValue;
  int32_t codecLevel = rmt::project::kUnknownCodecValue;
  zo::Rational pixelAspect{1, 1};
  rmt::project::MediaFieldOrder fieldOrder = rmt::project::MediaFieldOrder::Progressive;
  rmt::project::MediaAlphaMode alphaMode = rmt::project::MediaAlphaMode::Straight;
  int32_t rotationDegrees = 0;  // clockwise, 0..359
  rmt::project::ColorInfo color;
  rmt::project::MediaMetadata metadata;
  bool offline = true;  // until the stream information has been read
};

struct CoreMediaProbeResult {
  MediaInfo info;
  std::string error;  // UTF-8 sentence; empty on success
  int ffmpegError = 0;     // FFmpeg's code of the failure; 0 when FFmpeg reported none
  bool noStreams = false;  // the file opened but holds no video or audio stream

  CoreMediaProbeResult() = default;
  CoreMediaProbeResult(CoreMediaProbeResult&&) = default;
  CoreMediaProbeResult& operator=(CoreMediaProbeResult&&) = default;
  CoreMediaProbeResult(const CoreMediaProbeResult&) = delete;
  CoreMediaProbeResult& operator=(const CoreMediaProbeResult&) = delete;
};

inline constexpr std::chrono::milliseconds kDefaultProbeTimeout{30000};

struct ProbeLimits {
  // FFmpeg is interrupted once this much time has passed since the probe began.
  std::chrono::milliseconds timeout = kDefaultProbeTimeout;
};

// Probes the file at `path`.
CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path, const ProbeLimits& limits = {});
// Probes bytes held in memory; `path` only names the media and decides
// whether it counts as a still image.
CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path,
                                    std::shared_ptr<const std::vector<uint8_t>> bytes,
                                    const ProbeLimits& limits = {});

// Whether FFmpeg knows `codecName` as a video codec and can decode it.
bool HasVideoDecoder(const std::wstring& codecName);
// Whether FFmpeg can read from `urlOrPath` (a plain path always; a URL when its
// scheme is an input protocol or input format).
bool HasInputProtocol(const std::string& urlOrPath);

namespace detail {
// The in-memory input's cursor and FFmpeg callbacks.
struct MemoryCursor {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  int64_t position = 0;
};
int ReadMemory(void* opaque, uint8_t* buffer, int size);
int64_t SeekMemory(void* opaque, int64_t offset, int whence);
}  // namespace detail

}  // namespace rmt::media
