#pragma once
// The one front door that learns what a media file holds before it becomes a
// project media item: routes by file name to the Lottie, SVG and font readers
// or to FFmpeg, and answers with a MediaProbeResult. Stateless; any thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "reelmint/media/media_probe_result.h"

namespace rmt::media {

// Probes the file at `path`; FFmpeg failures become sentences a user can act on.
MediaProbeResult ProbeMedia(const std::filesystem::path& path);
// Probes bytes already in memory (may be null: the file is read by path);
// `path` names the media and picks the route. FFmpeg errors stay as FFmpeg
// words them.
MediaProbeResult ProbeMedia(const std::filesystem::path& path, std::shared_ptr<const std::vector<uint8_t>> bytes);

// Stills get a 25/1 rate when they have none and a one-frame duration;
// `stillImage` is set from the item's path.
void NormalizeStillImageMetadata(rmt::project::MediaItem& item);

}  // namespace rmt::media
