#include "zo/audio/feature_track.h"

#include <algorithm>
#include <cmath>

namespace zo::audio {

bool FeatureTrack::Valid() const {
  if (sampleRate < 1 || sampleRate > 768000) return false;
  if (channelCount != 1 && channelCount != 2) return false;
  if (rms.size() % channelCount != 0) return false;
  const size_t rows = RowCount();
  if (rows > kFeatureMaxRows) return false;
  if (bands.size() != rows * channelCount * kFeatureBands || peaks.size() != rows || onsets.size() != rows ||
      wave.size() != rows * 2 * kFeatureWaveSegments) {
    return false;
  }
  if (beatGrid.beats.size() > kFeatureMaxBeats) return false;
  if (!std::isfinite(beatGrid.tempo) || !std::isfinite(beatGrid.confidence)) return false;
  double previous = -1.0;
  for (double beat : beatGrid.beats) {
    if (!std::isfinite(beat) || !(beat > previous)) return false;
    previous = beat;
  }
  return true;
}

double FeatureTrack::SecondsPerRow() const {
  return sampleRate == 0 ? 0.0 : static_cast<double>(kFeatureRowFrames) / sampleRate;
}

double FeatureTrack::Duration() const {
  return sampleRate == 0 ? 0.0 : static_cast<double>(frameCount) / sampleRate;
}

double FeatureTrack::RowAt(double seconds) const {
  const double row = SecondsPerRow();
  return row == 0.0 ? 0.0 : seconds / row;
}

uint64_t FeatureTrack::ByteSize() const {
  return bands.size() + rms.size() + peaks.size() + onsets.size() * sizeof(uint16_t) + wave.size() +
         beatGrid.beats.size() * sizeof(double) + sizeof(FeatureTrack);
}

float DecibelsFromBandLevel(float level, float floorDb, float ceilingDb) {
  if (!(ceilingDb > floorDb)) return floorDb;
  // NaN levels count as 0 (std::clamp would pass them through).
  const float clamped = level > 0 ? std::min(level, 1.0f) : 0.0f;
  return floorDb + clamped * (ceilingDb - floorDb);
}

}  // namespace zo::audio
