#include "zo/audio/denoise_settings.h"

#include <cmath>
#include <initializer_list>

namespace zo::dsp {

namespace {

// Comparisons written so that a NaN fails both and is kept as it is.
float Limit(float value, float low, float high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

}  // namespace

bool DenoiseSettingsFinite(const DenoiseSettings& s) {
  for (float v : {s.strength, s.reductionLimitDb, s.sensitivityDb, s.smoothing, s.rumbleCutHz, s.outputMix,
                  s.musicRejection, s.pauseDucking, s.centerFocus, s.clarityDb, s.warmthDb, s.airDb, s.deEss,
                  s.leveling}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

DenoiseSettings ClampDenoiseSettings(const DenoiseSettings& settings) {
  DenoiseSettings s = settings;
  s.strength = Limit(s.strength, 0.0f, kDenoiseMaximumStrength);
  if (s.mode != 0 && s.mode != 1 && s.mode != 2) s.mode = 0;
  s.reductionLimitDb = Limit(s.reductionLimitDb, 0.0f, kDenoiseMaximumReductionDb);
  s.sensitivityDb = Limit(s.sensitivityDb, -kDenoiseSensitivityRangeDb, kDenoiseSensitivityRangeDb);
  s.smoothing = Limit(s.smoothing, 0.0f, 1.0f);
  s.rumbleCutHz = Limit(s.rumbleCutHz, 0.0f, kDenoiseMaximumRumbleHz);
  s.outputMix = Limit(s.outputMix, 0.0f, 1.0f);
  s.musicRejection = Limit(s.musicRejection, 0.0f, 1.0f);
  s.pauseDucking = Limit(s.pauseDucking, 0.0f, 1.0f);
  s.centerFocus = Limit(s.centerFocus, 0.0f, 1.0f);
  s.clarityDb = Limit(s.clarityDb, 0.0f, kDenoiseMaximumClarityDb);
  s.warmthDb = Limit(s.warmthDb, -kDenoiseToneRangeDb, kDenoiseToneRangeDb);
  s.airDb = Limit(s.airDb, -kDenoiseToneRangeDb, kDenoiseToneRangeDb);
  s.deEss = Limit(s.deEss, 0.0f, 1.0f);
  s.leveling = Limit(s.leveling, 0.0f, 1.0f);
  return s;
}

}  // namespace zo::dsp
