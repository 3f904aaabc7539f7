#pragma once
// Numbered image-sequence exports. The user names one file (shot_0042.png);
// numbering continues from the digits at the end of its stem. Frames are
// rendered into a hidden staging folder beside the destination, verified,
// and only then moved into place one by one; frames they replace are set
// aside and restored if anything fails, so a failed export never leaves a
// mixture of old and new frames.
//
// Runs on the export worker thread and takes no lock. Failures are false
// plus one sentence in `error` (may be null).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "reelmint/media/encoding_settings.h"

namespace rmt::exporting {

struct ImageSequenceOutputName {
  std::filesystem::path firstFramePath;  // folder / prefix + first number + extension
  // The same name with "%0<digits>d" in place of the number, for an
  // image-sequence writer; every literal '%' of the path is written "%%".
  std::filesystem::path pattern;
  int32_t startNumber = 0;
  int32_t digits = 6;  // minimum digits of a frame number (zero-padded)
};

/// Renders all frames to files named by `pattern` (as in
/// ImageSequenceOutputName), numbered from `startNumber`; false on failure,
/// with its own message left where the caller wants it.
using ImageSequenceRender = std::function<bool(const std::filesystem::path& pattern, int32_t startNumber)>;

ImageSequenceOutputName ResolveImageSequenceOutputName(const std::filesystem::path& outputPath);

/// The file of frame `index` (0 = the first frame); empty for a negative
/// index or an empty name.
std::filesystem::path ImageSequenceFramePath(const ImageSequenceOutputName& name, int64_t index);

/// Renders `frameCount` frames through the staging folder and installs them.
/// On success `notice` (may be null) names higher-numbered frames of an
/// earlier render that are still in the folder (they are left alone).
bool PublishImageSequence(const std::filesystem::path& outputPath, int64_t frameCount,
                          const ImageSequenceRender& render, std::string* error,
                          const std::function<bool()>& cancelled, std::string* notice);

/// How many pictures an export writes: 1 for a still-image codec outside a
/// sequence (except the animated GIF), else ceil(duration / frame duration);
/// 0 when either is not above 0.
int64_t ExportPictureCount(rmt::media::ExportVideoCodec codec, rmt::media::ExportContainer container, bool asSequence,
                           int64_t durationTicks, int64_t frameDurationTicks);

}  // namespace rmt::exporting
