#include "reelmint/media/animated_gif_info.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

namespace rmt::media {
namespace {

constexpr int32_t kDefaultDelayCs = 10;
// Delays below this are shown at the default delay (FFmpeg's GIF demuxer and
// browsers do the same), so the walk agrees with what decoding will play.
constexpr int32_t kMinDelayCs = 2;

// Sequential reader over either a byte span or a file stream.
class ByteSource {
 public:
  explicit ByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  explicit ByteSource(std::ifstream* file) : file_(file) {}

  bool AtEnd() {
    if (file_ == nullptr) return pos_ >= bytes_.size();
    return file_->peek() == std::char_traits<char>::eof();
  }
  bool Byte(uint8_t& out) { return Read(&out, 1); }
  bool Read(uint8_t* out, std::size_t count) {
    if (file_ == nullptr) {
      if (bytes_.size() - pos_ < count) return false;
      std::memcpy(out, bytes_.data() + pos_, count);
      pos_ += count;
      return true;
    }
    file_->read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(file_->gcount()) == count;
  }
  bool Skip(std::size_t count) {
    if (file_ == nullptr) {
      if (bytes_.size() - pos_ < count) return false;
      pos_ += count;
      return true;
    }
    uint8_t buffer[256];
    while (count > 0) {
      const std::size_t step = std::min(count, sizeof(buffer));
      if (!Read(buffer, step)) return false;
      count -= step;
    }
    return true;
  }
  // Skips data sub-blocks through the zero-length terminator.
  bool SkipSubBlocks() {
    for (;;) {
      uint8_t length = 0;
      if (!Byte(length)) return false;
      if (length == 0) return true;
      if (!Skip(length)) return false;
    }
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::ifstream* file_ = nullptr;
};

int32_t Le16(const uint8_t* p) { return static_cast<int32_t>(p[0] | (p[1] << 8)); }

AnimatedGifInfo Invalid() { return AnimatedGifInfo{}; }

AnimatedGifInfo Walk(ByteSource& src) {
  AnimatedGifInfo info;
  uint8_t header[13];
  if (!src.Read(header, sizeof(header))) return Invalid();
  if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0) return Invalid();
  info.width = Le16(header + 6);
  info.height = Le16(header + 8);
  if (info.width == 0 || info.height == 0) return Invalid();
  if ((header[10] & 0x80) != 0 && !src.Skip(3u * (2u << (header[10] & 7)))) return Invalid();

  int32_t pendingDelay = kDefaultDelayCs;
  while (!src.AtEnd()) {
    uint8_t block = 0;
    if (!src.Byte(block)) return Invalid();
    if (block == 0x2C) {
      uint8_t descriptor[9];
      if (!src.Read(descriptor, sizeof(descriptor))) return Invalid();
      const uint8_t packed = descriptor[8];
      if ((packed & 0x80) != 0 && !src.Skip(3u * (2u << (packed & 7)))) return Invalid();
      if (!src.Skip(1) || !src.SkipSubBlocks()) return Invalid();
      if (info.frameCount == std::numeric_limits<int32_t>::max()) return Invalid();
      ++info.frameCount;
      info.delays.push_back(pendingDelay < kMinDelayCs ? kDefaultDelayCs : pendingDelay);
      pendingDelay = kDefaultDelayCs;
    } else if (block == 0x21) {
      uint8_t label = 0;
      if (!src.Byte(label)) return Invalid();
      if (label == 0xFF) {
        uint8_t size = 0;
        uint8_t app[255];
        if (!src.Byte(size) || !src.Read(app, size)) return Invalid();
        const bool loopExtension = size == 11 && (std::memcmp(app, "NETSCAPE2.0", 11) == 0 ||
                                                  std::memcmp(app, "ANIMEXTS1.0", 11) == 0);
        uint8_t length = 0;
        if (!src.Byte(length)) return Invalid();
        if (length != 0) {
          uint8_t sub[255];
          if (!src.Read(sub, length)) return Invalid();
          if (length > 2 && loopExtension && sub[0] == 1) info.loopCount = Le16(sub + 1);
          if (!src.SkipSubBlocks()) return Invalid();
        }
      } else if (label == 0xF9) {
        uint8_t gce[6];
        if (!src.Read(gce, sizeof(gce))) return Invalid();
        if (gce[0] != 4 || gce[5] != 0) return Invalid();
        pendingDelay = Le16(gce + 2);
      } else {
        if (!src.SkipSubBlocks()) return Invalid();
      }
    } else if (block == 0x3B) {
      info.valid = info.frameCount > 0;
      if (!info.valid) info.delays.clear();
      return info;
    } else {
      return Invalid();
    }
  }
  return Invalid();
}

}  // namespace

int64_t AnimatedGifInfo::DurationCentiseconds() const {
  int64_t total = 0;
  for (int32_t delay : delays) {
    const int64_t step = std::max<int64_t>(delay, 1);
    if (total > std::numeric_limits<int64_t>::max() - step) return std::numeric_limits<int64_t>::max();
    total += step;
  }
  return total;
}

AnimatedGifInfo ReadAnimatedGifInfo(std::span<const uint8_t> bytes) {
  ByteSource src(bytes);
  return Walk(src);
}

AnimatedGifInfo ReadAnimatedGifInfo(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Invalid();
  ByteSource src(&file);
  return Walk(src);
}

}  // namespace rmt::media
