#pragma once
// The learned noise spectrum of the speech denoiser: the sample rate it was
// learned at and one magnitude per bin of a 512-point spectrum, from DC (bin
// 0) to Nyquist (bin 256). A fresh profile is 48 kHz and all zeros.

#include <array>
#include <cstdint>

namespace zo::dsp {

inline constexpr int kDenoiseProfileBins = 257;

struct DenoiseProfile {
  int32_t sampleRate = 48000;
  std::array<float, kDenoiseProfileBins> magnitudes{};

  bool operator==(const DenoiseProfile&) const = default;
};

}  // namespace zo::dsp
