#include "zo/audio/feature_track.h"

#include <algorithm>

namespace zo::audio {

bool FeatureTrack::Valid() const {
  if (sampleRate < 1 || sampleRate > 768000) return false;
  if (channelCount != 1 && channelCount != 2) return false;
  if (rms.size() % channelCount != 0) return false;
  return RowCount() <= kFeatureMaxRows;
}

double FeatureTrack::SecondsPerRow() const {
  return sampleRate == 0 ? 0.0 : static_cast<double>(kFeatureRowFrames) / sampleRate;
}

float DecibelsFromBandLevel(float level, float floorDb, float ceilingDb) {
  if (!(ceilingDb > floorDb)) return floorDb;
  // NaN levels count as 0 (std::clamp would pass them through).
  const float clamped = level > 0 ? std::min(level, 1.0f) : 0.0f;
  return floorDb + clamped * (ceilingDb - floorDb);
}

}  // namespace zo::audio
