// File tokens of the media item's enumerations.

#include <array>
#include <cstddef>
#include <string_view>

#include "reelmint/project/media_item.h"

namespace rmt::project {
namespace {

constexpr std::array<const char*, 4> kFieldOrderTokens = {"source", "progressive", "upperFirst",
                                                          "lowerFirst"};
constexpr std::array<const char*, 4> kAlphaModeTokens = {"source", "straight", "premultiplied", "ignore"};
constexpr std::array<const char*, 5> kRotationTokens = {"source", "none", "clockwise90", "clockwise180",
                                                        "clockwise270"};
constexpr std::array<const char*, 5> kAudioChannelsTokens = {"source", "mono", "stereo", "left", "right"};
constexpr std::array<const char*, 4> kOptimizedStateTokens = {"notRequested", "queued", "ready", "failed"};
constexpr std::array<const char*, 3> kStabilizationModelSlugs = {"translation", "similarity", "homography"};

// Value 0's token for anything outside the table.
template <typename Enum, size_t N>
const char* TokenOf(const std::array<const char*, N>& table, Enum value) {
  const auto index = static_cast<long long>(value);
  return index >= 0 && index < static_cast<long long>(N) ? table[static_cast<size_t>(index)] : table[0];
}

template <typename Enum, size_t N>
bool FromToken(const std::array<const char*, N>& table, std::string_view token, Enum* out) {
  if (out == nullptr) return false;
  for (size_t i = 0; i < N; ++i) {
    if (token == table[i]) {
      *out = static_cast<Enum>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

const char* MediaFieldOrderToken(MediaFieldOrder value) { return TokenOf(kFieldOrderTokens, value); }
const char* MediaAlphaModeToken(MediaAlphaMode value) { return TokenOf(kAlphaModeTokens, value); }
const char* MediaRotationToken(MediaRotation value) { return TokenOf(kRotationTokens, value); }
const char* MediaAudioChannelsToken(MediaAudioChannels value) { return TokenOf(kAudioChannelsTokens, value); }
const char* OptimizedMediaStateToken(OptimizedMediaState value) {
  return TokenOf(kOptimizedStateTokens, value);
}

bool MediaFieldOrderFromToken(std::string_view token, MediaFieldOrder* out) {
  return FromToken(kFieldOrderTokens, token, out);
}
bool MediaAlphaModeFromToken(std::string_view token, MediaAlphaMode* out) {
  return FromToken(kAlphaModeTokens, token, out);
}
bool MediaRotationFromToken(std::string_view token, MediaRotation* out) {
  return FromToken(kRotationTokens, token, out);
}
bool MediaAudioChannelsFromToken(std::string_view token, MediaAudioChannels* out) {
  return FromToken(kAudioChannelsTokens, token, out);
}
bool OptimizedMediaStateFromToken(std::string_view token, OptimizedMediaState* out) {
  return FromToken(kOptimizedStateTokens, token, out);
}

const char* StabilizationModelSlug(StabilizationModel model) {
  switch (model) {
    case StabilizationModel::Translation:
      return kStabilizationModelSlugs[0];
    case StabilizationModel::Homography:
      return kStabilizationModelSlugs[2];
    default:
      return kStabilizationModelSlugs[1];
  }
}

bool StabilizationModelFromSlug(std::string_view slug, StabilizationModel* out) {
  return FromToken(kStabilizationModelSlugs, slug, out);
}

}  // namespace rmt::project
