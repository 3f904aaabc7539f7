// The parameter tables of the five audio effects. The audio engine reads
// these parameters by name, so names, order, ranges and defaults are fixed.
#include <utility>

#include "reelmint/project/effect_tables.h"

namespace rmt::project {
namespace {

using detail::kPercent;
using detail::P;

// A parameter shown only while the Denoise "Mode" has one of the bits of
// `mask` set.
EffectParam Masked(EffectParam param, uint64_t mask) {
  param.modeMask = mask;
  return param;
}

EffectParam Frequency(EffectParam param) {
  param.logarithmic = true;
  return param;
}

EffectParam Selector(EffectParam param) {
  param.modeSelector = true;
  return param;
}

// Bits over the option index of the Denoise "Mode".
constexpr uint64_t kReduceNoise = 1;
constexpr uint64_t kIsolateVoice = 2;
constexpr uint64_t kEnhanceVoice = 4;

std::vector<EffectParam> FilterParams(double cutoff) {
  return {
      Frequency(P(L"Cutoff", cutoff, 20, 20000, 0.004, 0, L"Hz", {})),
      P(L"Resonance", 0.7, 0.1, 10, 0.01, 0, L"", {}),
  };
}

std::vector<EffectParam> DenoiseParams() {
  return {
      Masked(P(L"Model", 0, 0, 1, 1, 0, L"", {L"Full Band", L"Light"}), kReduceNoise),
      P(L"Strength", 100, 0, 200, 0.4, kPercent, L"", {}),
      Masked(P(L"Material", 0, 0, 1, 1, 0, L"", {L"Voice", L"Music"}), kReduceNoise),
      Selector(P(L"Mode", 0, 0, 2, 1, 0, L"", {L"Reduce Noise", L"Isolate Voice", L"Enhance Voice"})),
      P(L"Reduction Limit", 0, 0, 48, 0.15, 0, L"dB", {}),
      P(L"Sensitivity", 0, -12, 12, 0.1, 0, L"dB", {}),
      P(L"Smoothing", 0, 0, 100, 0.4, kPercent, L"", {}),
      P(L"Rumble Cut", 0, 0, 400, 1, 0, L"Hz", {}),
      P(L"Output Mix", 100, 0, 100, 0.4, kPercent, L"", {}),
      Masked(P(L"Music Rejection", 60, 0, 100, 0.4, kPercent, L"", {}), kIsolateVoice),
      Masked(P(L"Pause Ducking", 50, 0, 100, 0.4, kPercent, L"", {}), kIsolateVoice),
      Masked(P(L"Center Focus", 50, 0, 100, 0.4, kPercent, L"", {}), kIsolateVoice),
      Masked(P(L"Clarity", 3, 0, 12, 0.05, 0, L"dB", {}), kEnhanceVoice),
      Masked(P(L"Warmth", 1.5, -12, 12, 0.05, 0, L"dB", {}), kEnhanceVoice),
      Masked(P(L"Air", 2, -12, 12, 0.05, 0, L"dB", {}), kEnhanceVoice),
      Masked(P(L"De-Ess", 40, 0, 100, 0.4, kPercent, L"", {}), kEnhanceVoice),
      Masked(P(L"Leveling", 50, 0, 100, 0.4, kPercent, L"", {}), kEnhanceVoice),
  };
}

}  // namespace

std::vector<EffectParam> AudioEffectParams(int32_t type) {
  switch (type) {
    case 42:  // Gain
      return {P(L"Gain", 0, -60, 12, 0.15, 0, L"dB", {})};
    case 43:  // High Pass
      return FilterParams(80);
    case 44:  // Low Pass
      return FilterParams(12000);
    case 45:  // Compressor
      return {
          P(L"Threshold", -18, -60, 0, 0.2, 0, L"dB", {}), P(L"Ratio", 4, 1, 20, 0.05, 0, L":1", {}),
          P(L"Attack", 10, 0.1, 500, 0.5, 0, L"ms", {}),   P(L"Release", 100, 5, 2000, 2, 0, L"ms", {}),
          P(L"Makeup", 0, 0, 24, 0.1, 0, L"dB", {}),
      };
    case 71:  // Denoise
      return DenoiseParams();
    default:
      return {};
  }
}

}  // namespace rmt::project
