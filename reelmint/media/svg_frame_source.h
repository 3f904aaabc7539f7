#pragma once
// The video decoder's readers for SVG files: an animated SVG as a frame
// source and an SVG still rasterised once. Both draw at the media item's
// size (a side of 0 takes the SVG's own size).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "reelmint/media/vector_frame_source.h"

namespace rmt::media {

/// An SMIL-animated SVG; null with `*error` set when it cannot be animated.
std::unique_ptr<VectorFrameSource> OpenSvgAnimationSource(const rmt::project::MediaItem& item,
                                                          const std::filesystem::path& path, std::string* error);
/// The SVG still as one frame; none with `*error` set when it cannot be drawn.
std::optional<VideoFrame> OpenSvgStillFrame(const rmt::project::MediaItem& item, const std::filesystem::path& path,
                                            std::string* error);

}  // namespace rmt::media
