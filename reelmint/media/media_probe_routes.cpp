#include "reelmint/media/media_probe_routes.h"

#include "zo/platform/path_text.h"

// The Lottie, SVG and font readers are not part of this build yet; their
// routes say so instead of answering with made-up facts.

namespace rmt::media::detail {
namespace {

MediaProbeResult Unavailable(const std::filesystem::path& path, const char* sentence) {
  MediaProbeResult result;
  result.path = path;
  result.item.path = path;
  result.item.name = zo::platform::WideFromPathBytes(path.filename().native());
  result.error = sentence;
  return result;
}

}  // namespace

MediaProbeResult ProbeLottieRoute(const std::filesystem::path& path, const std::string& /*text*/) {
  return Unavailable(path, "Reading Lottie animations is not available in this version of Reelmint.");
}

MediaProbeResult ProbeSvgRoute(const std::filesystem::path& path, const std::string& /*text*/) {
  return Unavailable(path, "Reading SVG pictures is not available in this version of Reelmint.");
}

MediaProbeResult ProbeFontRoute(const std::filesystem::path& path) {
  return Unavailable(path, "Reading font files is not available in this version of Reelmint.");
}

}  // namespace rmt::media::detail
