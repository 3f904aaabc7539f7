#include "reelmint/media/video_frame.h"

#include <cstring>
#include <utility>

#include "reelmint/project/media_item.h"

namespace rmt::media {

VideoFrame::VideoFrame(VideoFrame&& other) noexcept
    : timestamp(other.timestamp),
      duration(other.duration),
      width(other.width),
      height(other.height),
      displayWidth(other.displayWidth),
      displayHeight(other.displayHeight),
      storage(other.storage),
      surfaceFormat(other.surfaceFormat),
      nativeSurface(std::exchange(other.nativeSurface, nullptr)),
      surfaceIndex(other.surfaceIndex),
      pixels(std::move(other.pixels)),
      rowBytes(std::exchange(other.rowBytes, 0)),
      keepAlive(std::move(other.keepAlive)),
      gpuSurface(std::move(other.gpuSurface)),
      color(other.color) {}

VideoFrame& VideoFrame::operator=(VideoFrame&& other) noexcept {
  if (this == &other) return *this;
  timestamp = other.timestamp;
  duration = other.duration;
  width = other.width;
  height = other.height;
  displayWidth = other.displayWidth;
  displayHeight = other.displayHeight;
  storage = other.storage;
  surfaceFormat = other.surfaceFormat;
  nativeSurface = std::exchange(other.nativeSurface, nullptr);
  surfaceIndex = other.surfaceIndex;
  pixels = std::move(other.pixels);
  rowBytes = std::exchange(other.rowBytes, 0);
  keepAlive = std::move(other.keepAlive);
  gpuSurface = std::move(other.gpuSurface);
  color = other.color;
  return *this;
}

namespace {

uint64_t SplitMix64(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

uint64_t PathHash(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  std::vector<uint64_t> words((bytes.size() + 7) / 8 + 1, 0);
  words[0] = bytes.size();
  if (!bytes.empty()) std::memcpy(reinterpret_cast<char*>(words.data() + 1), bytes.data(), bytes.size());
  return MediaKeyHash(words.data(), words.size());
}

}  // namespace

uint64_t MediaKeyHash(const uint64_t* values, std::size_t count) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < count; ++i) {
    hash ^= SplitMix64(values[i]);
    hash *= 0x9e3779b97f4a7c15ull;
    hash ^= hash >> 29;
  }
  return hash < 2 ? 1 : hash;
}

DecoderSourceIdentity DecoderSourceIdentity::FromMedia(const rmt::project::MediaItem& item) {
  DecoderSourceIdentity id;
  id.identity = item.identityHigh;
  const rmt::project::ColorInfo& o = item.colorOverride;
  const uint64_t codes[4] = {static_cast<uint64_t>(o.matrix), static_cast<uint64_t>(o.range),
                             static_cast<uint64_t>(o.transfer), static_cast<uint64_t>(o.primaries)};
  if (codes[0] != 0 || codes[1] != 0 || codes[2] != 0 || codes[3] != 0) id.identity ^= MediaKeyHash(codes, 4);
  if (item.identityHigh == 0 && item.identityLow == 0) id.identity ^= PathHash(item.path);
  id.identityLow = item.identityLow;
  id.fileSize = item.fileSize;
  id.writeStamp = static_cast<uint64_t>(item.sourceWriteStamp);
  id.changeStamp = static_cast<uint64_t>(item.sourceChangeStamp);
  id.softwareDecodeOnly = item.softwareDecodeOnly ? 1 : 0;
  id.colorOverride = item.colorOverride;
  return id;
}

bool DecoderSourceIdentity::operator==(const DecoderSourceIdentity& other) const {
  return identity == other.identity && identityLow == other.identityLow && fileSize == other.fileSize &&
         writeStamp == other.writeStamp && changeStamp == other.changeStamp &&
         softwareDecodeOnly == other.softwareDecodeOnly && colorOverride == other.colorOverride;
}

}  // namespace rmt::media
