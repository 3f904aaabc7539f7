#pragma once
// The readers the media probe routes Lottie, SVG and font files to: the SVG
// probe mapped onto a media item, the font probe, and the Lottie route, which
// reports that its reader is not in this build.

#include <filesystem>
#include <string>

#include "reelmint/media/media_probe_result.h"

namespace rmt::media::detail {

// `text` holds the file's bytes when they are already in memory, else empty.
MediaProbeResult ProbeLottieRoute(const std::filesystem::path& path, const std::string& text);
MediaProbeResult ProbeSvgRoute(const std::filesystem::path& path, const std::string& text);
MediaProbeResult ProbeFontRoute(const std::filesystem::path& path);

}  // namespace rmt::media::detail
