#include "reelmint/engine/playback_seam.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rmt::engine {

namespace {

float SinSquared(double angle) {
  const double s = std::sin(angle);
  return static_cast<float>(s * s);
}

}  // namespace

int64_t PlaybackSeamFadeFrames(int32_t sampleRate) {
  return std::max<int64_t>(static_cast<int64_t>(sampleRate) * 5 / 1000, 1);
}

float LoopFadeOutGain(int64_t framesToEnd, int64_t fadeFrames) {
  if (fadeFrames <= 0 || framesToEnd >= fadeFrames) return 1.0f;
  const double u = std::min(static_cast<double>(std::max<int64_t>(framesToEnd, 0)) / fadeFrames, 1.0);
  return SinSquared(std::numbers::pi / 2.0 * u);
}

float StartFadeInGain(int64_t remaining, int64_t fadeFrames) {
  if (fadeFrames <= 0 || remaining <= 0) return 1.0f;
  const double u = std::min(static_cast<double>(fadeFrames - remaining) / fadeFrames, 1.0);
  if (u < 0.0) return 0.0f;
  return SinSquared(std::numbers::pi / 2.0 * u);
}

float GrainWindowGain(int64_t index, int64_t length) {
  if (length <= 0) return 1.0f;
  const double u = (static_cast<double>(index) + 0.5) / static_cast<double>(length);
  if (u < 0.0) return 0.0f;
  return SinSquared(std::numbers::pi * std::min(u, 1.0));
}

double NormalizePlaybackRate(double rate) {
  const double magnitude = std::fabs(rate);
  if (!std::isfinite(magnitude) || magnitude < 0.25) return 1.0;
  if (magnitude < 1.0) return rate;
  const double whole = std::min(std::round(magnitude), 32.0);
  return rate < 0.0 ? -whole : whole;
}

}  // namespace rmt::engine
