#pragma once
// A walker over the blocks of a GIF that counts its frames and learns their
// delays and loop count without decoding any picture.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace rmt::media {

struct AnimatedGifInfo {
  bool valid = false;
  int32_t width = 0;  // logical screen size from the header
  int32_t height = 0;
  int32_t frameCount = 0;
  int32_t loopCount = -1;       // -1 when the file has no loop extension; 0 loops forever
  std::vector<int32_t> delays;  // centiseconds, one per frame

  // Sum of the delays, each at least 1; saturates instead of overflowing.
  int64_t DurationCentiseconds() const;
};

// Walks GIF bytes. Truncated or malformed data gives an invalid result with no
// delays. A frame delay below 2 cs counts as 10 cs, as players and FFmpeg's
// GIF demuxer show it.
AnimatedGifInfo ReadAnimatedGifInfo(std::span<const uint8_t> bytes);
// The same walk over a file, read in chunks.
AnimatedGifInfo ReadAnimatedGifInfo(const std::filesystem::path& path);

}  // namespace rmt::media
