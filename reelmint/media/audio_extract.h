#pragma once
// Writes a range of a media item's audio as a 32-bit float WAV file, which
// the audio editor then edits in place of the media it came from.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace rmt::project {
struct MediaItem;
}

namespace rmt::media {

struct AudioExtractResult {
  bool ok = false;
  uint64_t framesWritten = 0;
  std::filesystem::path stagedPath;  // the staged form's finished file
  std::wstring error;                // a sentence for the user; empty on success
};

// Writes [start, end) ticks of the item's audio at its own rate and channel
// count (48,000 Hz stereo when unknown) straight to `destination`. The
// stream is index 0 when the item has no video, else the best audio stream.
// Setting `cancel` stops the work and commits nothing.
AudioExtractResult WriteAudioExtract(const rmt::project::MediaItem& item, int64_t start, int64_t end,
                                     const std::filesystem::path& destination, const std::atomic<bool>& cancel);

// The same from the given stream, but the file is finished in its staging
// place and `stagedPath` tells the caller where, for the caller to commit.
AudioExtractResult WriteAudioExtractStaged(const rmt::project::MediaItem& item, int streamIndex, int64_t start,
                                           int64_t end, const std::filesystem::path& destination,
                                           const std::atomic<bool>& cancel);

}  // namespace rmt::media
