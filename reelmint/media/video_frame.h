#pragma once
// The picture every video consumer passes around, and the identity under
// which decoders and cached pictures are shared.
//
// A VideoFrame is a value: copies share the pixel buffer, the native surface
// and the GPU handles through reference counts, and a copy never rewrites the
// pixels of the frame it came from. Moving leaves the source without them.
// Times are ticks (254,016,000,000 per second) relative to the stream start.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/color_description.h"

namespace rmt::project {
struct MediaItem;
}

namespace rmt::media {

enum class VideoSurfaceFormat : int32_t {
  NativeYuv = 0,  // the decoder's native bi-planar YUV surface
  Bgra8 = 1,      // 8-bit BGRA
  Rgba16 = 2,     // four channels, 8 bytes per pixel
};

// Handles the rendering side attaches to a frame; opaque here.
struct GpuVideoSurface {
  std::shared_ptr<void> handles[4];
  uint64_t words[3] = {0, 0, 0};
};

struct VideoFrame {
  int64_t timestamp = 0;
  int64_t duration = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t displayWidth = 0;  // nominal size of vector sources; 0 for decoded frames
  int32_t displayHeight = 0;
  uint8_t storage = 0;  // 0 CPU pixels, 1 GPU surface
  VideoSurfaceFormat surfaceFormat = VideoSurfaceFormat::Bgra8;
  void* nativeSurface = nullptr;  // valid while keepAlive lives
  int32_t surfaceIndex = 0;
  std::shared_ptr<std::vector<uint8_t>> pixels;  // top row first
  int64_t rowBytes = 0;
  std::shared_ptr<void> keepAlive;
  GpuVideoSurface gpuSurface;
  rmt::project::ColorInfo color;

  VideoFrame() = default;
  VideoFrame(const VideoFrame&) = default;
  VideoFrame& operator=(const VideoFrame&) = default;
  VideoFrame(VideoFrame&& other) noexcept;
  VideoFrame& operator=(VideoFrame&& other) noexcept;
};

// The key hash of decoder identities and cached pictures: FNV's offset
// basis, then per value a splitmix64-finalised mix; never 0 or 1.
uint64_t MediaKeyHash(const uint64_t* values, std::size_t count);

// Whether two media items decode to the same pictures.
struct DecoderSourceIdentity {
  uint64_t identity = 0;
  uint64_t identityLow = 0;
  uint64_t fileSize = 0;
  uint64_t writeStamp = 0;
  uint64_t changeStamp = 0;
  uint8_t softwareDecodeOnly = 0;
  rmt::project::ColorInfo colorOverride;

  // `identity` is the item's identityHigh, mixed with the key hash of the
  // colour override codes when any is set. An item without a file identity
  // (identityHigh and identityLow both 0) also mixes in the hash of its path,
  // so two such items of different files never share pictures.
  static DecoderSourceIdentity FromMedia(const rmt::project::MediaItem& item);

  bool operator==(const DecoderSourceIdentity& other) const;
};

}  // namespace rmt::media
