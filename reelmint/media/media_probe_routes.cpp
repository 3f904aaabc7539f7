#include "reelmint/media/media_probe_routes.h"

#include <algorithm>

#include "reelmint/media/font_probe.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/media/svg_animation.h"
#include "zo/core/text.h"
#include "zo/platform/path_text.h"

namespace rmt::media::detail {
namespace {

MediaProbeResult Named(const std::filesystem::path& path) {
  MediaProbeResult result;
  result.path = path;
  result.item.path = path;
  result.item.name = zo::platform::WideFromPathBytes(path.filename().native());
  return result;
}

std::wstring UnsupportedFeatureNote(const SvgProbe& probe) {
  std::string text = "Some SVG features are not drawn: ";
  bool animated = false;
  for (size_t i = 0; i < probe.unsupportedFeatures.size(); ++i) {
    const std::string& feature = probe.unsupportedFeatures[i];
    if (i > 0) text += ", ";
    text += feature;
    animated |= feature.starts_with("SVG animation") || feature == "SVG scripts";
  }
  text += animated ? ". This SVG is currently shown as a still image; its animation is not evaluated."
                   : ". Convert those to paths for a complete picture.";
  if (!probe.animationError.empty()) text += " " + probe.animationError;
  return zo::ToWide(text);
}

}  // namespace

// The Lottie reader is not part of this build yet; its route says so instead
// of answering with made-up facts.
MediaProbeResult ProbeLottieRoute(const std::filesystem::path& path, const std::string& /*text*/) {
  MediaProbeResult result = Named(path);
  result.error = "Reading Lottie animations is not available in this version of Reelmint.";
  return result;
}

MediaProbeResult ProbeSvgRoute(const std::filesystem::path& path, const std::string& text) {
  MediaProbeResult result = Named(path);
  const SvgProbe probe = text.empty() ? ProbeSvgFile(path) : ProbeSvgBytes(text);
  if (!probe.error.empty() || probe.width <= 0 || probe.height <= 0) {
    result.error = probe.error;
    return result;
  }
  rmt::project::MediaItem& item = result.item;
  item.width = probe.width;
  item.height = probe.height;
  item.videoStreams = 1;
  item.codec = L"svg";
  item.pixelFormat = L"bgra";
  item.videoBitDepth = 8;
  item.pixelAspect = zo::Rational{1, 1};
  item.geometryKnown = true;
  item.fieldOrder = rmt::project::MediaFieldOrder::Progressive;
  item.alphaMode = rmt::project::MediaAlphaMode::Premultiplied;
  item.rotationDegrees = 0;
  item.offline = false;
  item.color = rmt::project::ColorInfo{rmt::project::ColorMatrix::Rgb, rmt::project::ColorRange::Full,
                                       rmt::project::ColorTransfer::Srgb, rmt::project::ColorPrimaries::Bt709, 8};
  if (!probe.unsupportedFeatures.empty()) item.metadata.description = UnsupportedFeatureNote(probe);
  if (text.empty()) ApplySourceIdentity(ReadSourceIdentity(path), item);
  if (probe.durationTicks <= 0) {
    NormalizeStillImageMetadata(item);
  } else {
    item.stillImage = false;
    item.frameRate = zo::Rational{30, 1};
    item.duration = item.videoDuration = probe.durationTicks;
  }
  return result;
}

MediaProbeResult ProbeFontRoute(const std::filesystem::path& path) { return ProbeFontMedia(path); }

}  // namespace rmt::media::detail
