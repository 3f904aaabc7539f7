#pragma once
// Whether the FFmpeg build the program loaded may be used at all.

#include <cstdint>
#include <string>

namespace rmt::media {

struct FFmpegRuntimeInfo {
  uint32_t avformatMajor = 0;
  uint32_t avcodecMajor = 0;
  uint32_t avutilMajor = 0;  // reported, never decides
  std::string configuration;  // the libraries' configure line
  bool supported = false;     // the build may be used
  bool gpl = false;           // the configuration enables GPL parts
  bool nonfree = false;       // the configuration enables nonfree parts
};

// What this program accepts of an FFmpeg build.
struct FFmpegPolicy {
  uint32_t minimumMajor = 60;  // for libavformat and libavcodec alike
  bool acceptGpl = false;
};

// This build's policy: on Linux major 59 (FFmpeg 5.1) is the floor, and GPL
// builds are accepted when the program was built to accept them.
FFmpegPolicy BuildFFmpegPolicy();

// The pure decision over full library version numbers (major << 16 | ...)
// and configuration text. Nonfree builds are always refused.
FFmpegRuntimeInfo EvaluateFFmpegRuntime(unsigned avformatVersion, unsigned avcodecVersion,
                                        unsigned avutilVersion, std::string configuration,
                                        const FFmpegPolicy& policy);

// The loaded libraries judged by BuildFFmpegPolicy; computed afresh each call.
FFmpegRuntimeInfo QueryFFmpegRuntime();

}  // namespace rmt::media
