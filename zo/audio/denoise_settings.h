#pragma once
// The speech denoiser's settings: a plain value of seventeen fields, with the
// ranges every denoiser limits them to. Three fields are integers and are not
// range-checked except `mode`; the fourteen floats are clamped.

#include <cstdint>

namespace zo::dsp {

inline constexpr float kDenoiseMaximumStrength = 2.0f;
inline constexpr float kDenoiseMaximumReductionDb = 48.0f;
inline constexpr float kDenoiseSensitivityRangeDb = 12.0f;
inline constexpr float kDenoiseMaximumRumbleHz = 400.0f;
inline constexpr float kDenoiseMaximumClarityDb = 12.0f;
inline constexpr float kDenoiseToneRangeDb = 12.0f;

struct DenoiseSettings {
  int32_t fullBand = 1;           // 1 full-band model, otherwise the light model
  float strength = 1.0f;          // 0..2; above 1 the gain curve is steepened
  int32_t voiceMaterial = 1;      // 1 voice, 0 music
  int32_t mode = 0;               // 0 reduce noise, 1 isolate voice, 2 enhance voice
  float reductionLimitDb = 0.0f;  // 0..48: lowers the gain floor
  float sensitivityDb = 0.0f;     // -12..12: raises the noise estimate
  float smoothing = 0.0f;         // 0..1: time smoothing of the gains
  float rumbleCutHz = 0.0f;       // 0..400: high-pass cutoff, 0 off
  float outputMix = 1.0f;         // 0..1: share of the processed signal
  float musicRejection = 0.6f;    // isolate voice
  float pauseDucking = 0.5f;      // isolate voice
  float centerFocus = 0.5f;       // isolate voice, stereo only
  float clarityDb = 3.0f;         // enhance voice: 0..12 presence lift
  float warmthDb = 1.5f;          // enhance voice: -12..12 low shelf
  float airDb = 2.0f;             // enhance voice: -12..12 high shelf
  float deEss = 0.4f;             // enhance voice: 0..1
  float leveling = 0.5f;          // enhance voice: 0..1

  bool operator==(const DenoiseSettings&) const = default;
};

// True when all fourteen float fields are finite.
bool DenoiseSettingsFinite(const DenoiseSettings& settings);

// Each field limited to its range; a mode other than 0, 1 or 2 becomes 0. A
// NaN float compares false to both bounds and passes through unchanged.
DenoiseSettings ClampDenoiseSettings(const DenoiseSettings& settings);

}  // namespace zo::dsp
