#include "reelmint/media/video_level_limits.h"

#include <iterator>

namespace rmt::media {
namespace {

constexpr ExportVideoCodec kAvc = ExportVideoCodec::H264;
constexpr ExportVideoCodec kHevc = ExportVideoCodec::Hevc;

// ITU-T H.264 Table A-1 (level 1b left out) and ITU-T H.265 Tables A.8/A.9,
// Main tier.
constexpr VideoLevelLimit kLevels[] = {
    {kAvc, 10, 99, 1485, 64},
    {kAvc, 11, 396, 3000, 192},
    {kAvc, 12, 396, 6000, 384},
    {kAvc, 13, 396, 11880, 768},
    {kAvc, 20, 396, 11880, 2000},
    {kAvc, 21, 792, 19800, 4000},
    {kAvc, 22, 1620, 20250, 4000},
    {kAvc, 30, 1620, 40500, 10000},
    {kAvc, 31, 3600, 108000, 14000},
    {kAvc, 32, 5120, 216000, 20000},
    {kAvc, 40, 8192, 245760, 20000},
    {kAvc, 41, 8192, 245760, 50000},
    {kAvc, 42, 8704, 522240, 50000},
    {kAvc, 50, 22080, 589824, 135000},
    {kAvc, 51, 36864, 983040, 240000},
    {kAvc, 52, 36864, 2073600, 240000},
    {kAvc, 60, 139264, 4177920, 240000},
    {kAvc, 61, 139264, 8355840, 480000},
    {kAvc, 62, 139264, 16711680, 800000},
    {kHevc, 30, 36864, 552960, 128},
    {kHevc, 60, 122880, 3686400, 1500},
    {kHevc, 63, 245760, 7372800, 3000},
    {kHevc, 90, 552960, 16588800, 6000},
    {kHevc, 93, 983040, 33177600, 10000},
    {kHevc, 120, 2228224, 66846720, 12000},
    {kHevc, 123, 2228224, 133693440, 20000},
    {kHevc, 150, 8912896, 267386880, 25000},
    {kHevc, 153, 8912896, 534773760, 40000},
    {kHevc, 156, 8912896, 1069547520, 60000},
    {kHevc, 180, 35651584, 1069547520, 60000},
    {kHevc, 183, 35651584, 2139095040, 120000},
    {kHevc, 186, 35651584, 4278190080, 240000},
};

bool IsLevelCodec(ExportVideoCodec codec) { return codec == kAvc || codec == kHevc; }

const VideoLevelLimit* FindLevel(ExportVideoCodec codec, int32_t level) {
  for (const VideoLevelLimit& row : kLevels) {
    if (row.codec == codec && row.code == level) return &row;
  }
  return nullptr;
}

// Width and height are positive, num > 0 and den > 0.
bool Fits(const VideoLevelLimit& row, int64_t w, int64_t h, const zo::Rational& rate, VideoProfile profile,
          int64_t bitRate) {
  const double n = static_cast<double>(rate.num);
  const double d = static_cast<double>(rate.den);
  if (row.codec == kAvc) {
    const int64_t mbW = (w + 15) / 16;
    const int64_t mbH = (h + 15) / 16;
    const int64_t fs = mbW * mbH;
    if (fs > row.maxFrameSize) return false;
    if (mbW * mbW > 8 * row.maxFrameSize || mbH * mbH > 8 * row.maxFrameSize) return false;
    if (n * static_cast<double>(fs) > d * static_cast<double>(row.maxSampleRate)) return false;
    const int64_t factor = profile == VideoProfile::High ? 1250 : 1000;
    return bitRate <= 0 || bitRate <= row.maxBitRateKbps * factor;
  }
  const int64_t p = w * h;
  if (p > row.maxFrameSize) return false;
  if (w * w > 8 * row.maxFrameSize || h * h > 8 * row.maxFrameSize) return false;
  if (n * static_cast<double>(p) > d * static_cast<double>(row.maxSampleRate)) return false;
  return bitRate <= 0 || bitRate <= row.maxBitRateKbps * 1000;
}

}  // namespace

const VideoLevelLimit* VideoLevelTable(int* count) {
  *count = static_cast<int>(std::size(kLevels));
  return kLevels;
}

bool VideoLevelSupported(ExportVideoCodec codec, int32_t level) {
  return level == 0 || FindLevel(codec, level) != nullptr;
}

bool VideoLevelSupportsDelivery(ExportVideoCodec codec, int32_t level, int32_t width, int32_t height,
                                const zo::Rational& frameRate, VideoProfile profile, int64_t bitRate) {
  if (level == 0) return true;
  if (!IsLevelCodec(codec)) return false;
  const VideoLevelLimit* row = FindLevel(codec, level);
  if (row == nullptr) return false;
  if (width <= 0 || height <= 0 || frameRate.num == 0) return true;
  if (frameRate.num < 0 || frameRate.den <= 0) return false;
  return Fits(*row, width, height, frameRate, profile, bitRate);
}

int32_t MinimumVideoLevelForDelivery(ExportVideoCodec codec, int32_t width, int32_t height,
                                     const zo::Rational& frameRate, VideoProfile profile, int64_t bitRate) {
  if (width <= 0 || height <= 0 || frameRate.num == 0) return 0;
  if (!IsLevelCodec(codec)) return 0;
  if (frameRate.num < 0 || frameRate.den <= 0) return -1;
  for (const VideoLevelLimit& row : kLevels) {
    if (row.codec == codec && Fits(row, width, height, frameRate, profile, bitRate)) return row.code;
  }
  return -1;
}

}  // namespace rmt::media
