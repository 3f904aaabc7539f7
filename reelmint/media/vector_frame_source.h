#pragma once
// The sources the video decoder serves without FFmpeg: Lottie animations,
// animated SVG files and SVG stills. Their readers live apart from the
// decoder; the SVG readers are installed from the start, a Lottie reader is
// added at start-up where the build has one. Without an opener the decoder
// reports the kind of media as not readable.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reelmint/media/video_frame.h"

namespace zo::ui {
class GraphicsDevice;
}
namespace rmt::project {
struct MediaItem;
}

namespace rmt::media {

class VectorFrameSource {
 public:
  virtual ~VectorFrameSource() = default;
  // The picture at `*position` (ticks), advancing the position past it;
  // empty at the end or on failure (with LastError set).
  virtual std::optional<VideoFrame> DecodeNext(const rmt::project::MediaItem& item, int64_t* position) = 0;
  virtual std::string LastError() const = 0;
};

struct VectorFrameSourceOpeners {
  // A Lottie file at the item's size on the graphics device.
  std::function<std::unique_ptr<VectorFrameSource>(const rmt::project::MediaItem& item,
                                                   const std::filesystem::path& path,
                                                   const std::shared_ptr<zo::ui::GraphicsDevice>& device,
                                                   std::string* error)>
      lottie;
  // An SVG file that animates, at the item's size.
  std::function<std::unique_ptr<VectorFrameSource>(const rmt::project::MediaItem& item,
                                                   const std::filesystem::path& path, std::string* error)>
      svgAnimation;
  // An SVG still rasterised once at the item's size.
  std::function<std::optional<VideoFrame>(const rmt::project::MediaItem& item, const std::filesystem::path& path,
                                          std::string* error)>
      svgStill;
};

// Replaces the openers (keep the current ones to add one); call before the
// first decoder opens.
void SetVectorFrameSourceOpeners(VectorFrameSourceOpeners openers);
const VectorFrameSourceOpeners& CurrentVectorFrameSourceOpeners();

}  // namespace rmt::media
