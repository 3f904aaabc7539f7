#include "zo/audio/peak_cache_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "zo/audio/byte_order.h"
#include "zo/audio/cache_stream.h"
#include "zo/audio/native_audio_format.h"
#include "zo/platform/durable_file.h"

namespace zo::audio {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'Z', 'O', 'P', 'K'};
constexpr uint64_t kHeaderBytes = 32;
constexpr uint64_t kLevelHeaderBytes = 16;
constexpr uint64_t kBinBytes = 12;
constexpr std::size_t kBlockBins = 4096;

bool WriteLayout(std::ostream& out, const PeakPyramid& p) {
  uint8_t header[kHeaderBytes];
  std::memcpy(header, kMagic, 4);
  detail::StoreLE32(header + 4, kPeakCacheVersion);
  detail::StoreLE32(header + 8, p.sampleRate);
  detail::StoreLE32(header + 12, p.channels);
  detail::StoreLE32(header + 16, static_cast<uint32_t>(p.frameCount));
  detail::StoreLE32(header + 20, static_cast<uint32_t>(p.frameCount >> 32));
  detail::StoreLE32(header + 24, static_cast<uint32_t>(p.levels.size()));
  detail::StoreLE32(header + 28, p.complete ? 1 : 0);
  out.write(reinterpret_cast<const char*>(header), sizeof header);

  std::vector<uint8_t> block(kBlockBins * kBinBytes);
  for (const PeakLevel& level : p.levels) {
    uint8_t level_header[kLevelHeaderBytes];
    detail::StoreLE32(level_header, level.framesPerBin);
    detail::StoreLE32(level_header + 4, 0);
    detail::StoreLE64(level_header + 8, level.bins.size() / p.channels);
    out.write(reinterpret_cast<const char*>(level_header), sizeof level_header);
    for (std::size_t start = 0; start < level.bins.size(); start += kBlockBins) {
      const std::size_t n = std::min(kBlockBins, level.bins.size() - start);
      for (std::size_t i = 0; i < n; ++i) {
        const PeakBin& bin = level.bins[start + i];
        uint8_t* q = block.data() + i * kBinBytes;
        detail::StoreLE32(q, detail::BitsFromFloat(bin.min));
        detail::StoreLE32(q + 4, detail::BitsFromFloat(bin.max));
        detail::StoreLE32(q + 8, detail::BitsFromFloat(bin.rms));
      }
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n * kBinBytes));
    }
  }
  out.flush();
  return static_cast<bool>(out);
}

bool ReadBins(std::istream& in, std::vector<PeakBin>& bins) {
  std::vector<uint8_t> block(kBlockBins * kBinBytes);
  for (std::size_t start = 0; start < bins.size(); start += kBlockBins) {
    const std::size_t n = std::min(kBlockBins, bins.size() - start);
    if (!in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(n * kBinBytes))) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const uint8_t* q = block.data() + i * kBinBytes;
      PeakBin& bin = bins[start + i];
      bin.min = detail::FloatFromBits(detail::LoadLE32(q));
      bin.max = detail::FloatFromBits(detail::LoadLE32(q + 4));
      bin.rms = detail::FloatFromBits(detail::LoadLE32(q + 8));
      if (!std::isfinite(bin.min) || !std::isfinite(bin.max) || !std::isfinite(bin.rms)) return false;
      if (!(bin.min <= bin.max) || !(bin.rms >= 0.0f)) return false;
    }
  }
  return true;
}

}  // namespace

bool WritePeakFile(const fs::path& path, const PeakPyramid& pyramid) {
  if (!ValidPyramid(pyramid)) return false;
  const fs::path folder = path.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return false;
  }
  return platform::CreateFileAtomically(path, [&](const fs::path& staging) {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    return out.is_open() && WriteLayout(out, pyramid);
  });
}

std::optional<PeakPyramid> ReadPeakFile(const fs::path& path) {
  std::error_code ec;
  const uintmax_t file_size = fs::file_size(path, ec);  // regular files only
  if (ec || file_size < kHeaderBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;

  char magic[4];
  uint32_t version = 0;
  uint32_t level_count = 0;
  uint32_t complete = 0;
  PeakPyramid p;
  if (!in.read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return std::nullopt;
  if (!ReadU32(in, version) || !ReadU32(in, p.sampleRate) || !ReadU32(in, p.channels) ||
      !ReadU64(in, p.frameCount) || !ReadU32(in, level_count) || !ReadU32(in, complete)) {
    return std::nullopt;
  }
  if (version != kPeakCacheVersion || p.sampleRate < 1 || p.sampleRate > kMaxNativeAudioSampleRate ||
      p.channels < 1 || p.channels > kMaxNativeAudioChannels || level_count < 1 || level_count > kMaxPeakLevels ||
      complete > 1) {
    return std::nullopt;
  }
  p.complete = complete == 1;

  uint64_t length = kHeaderBytes;
  uint32_t previous_stride = 0;
  p.levels.resize(level_count);
  for (PeakLevel& level : p.levels) {
    uint32_t reserved = 1;
    uint64_t bins = 0;
    if (!ReadU32(in, level.framesPerBin) || !ReadU32(in, reserved) || !ReadU64(in, bins)) return std::nullopt;
    if (level.framesPerBin <= previous_stride || reserved != 0) return std::nullopt;
    previous_stride = level.framesPerBin;
    const uint64_t expected = p.frameCount / level.framesPerBin + (p.frameCount % level.framesPerBin != 0 ? 1 : 0);
    if (bins != expected || bins > UINT64_MAX / p.channels) return std::nullopt;
    const uint64_t values = bins * p.channels;
    if (values > UINT64_MAX / kBinBytes) return std::nullopt;
    const uint64_t level_bytes = kLevelHeaderBytes + values * kBinBytes;
    if (level_bytes < kLevelHeaderBytes || level_bytes > file_size || length > file_size - level_bytes) {
      return std::nullopt;
    }
    length += level_bytes;
    // Bounded by the file's length, checked just above.
    level.bins.resize(static_cast<std::size_t>(values));
    if (!ReadBins(in, level.bins)) return std::nullopt;
  }
  if (length != file_size || !ValidPyramid(p)) return std::nullopt;
  return p;
}

}  // namespace zo::audio
