#pragma once
// Plain transcriptions of the helpers the signal and lens passes share, and
// a runner for passes that take the 528-byte parameter table.

#include <cmath>
#include <cstdint>
#include <string>

#include "shaders/compositor/stylised_constants.h"
#include "shaders/compositor/tests/pass_reference_sampler.h"

namespace shaders::compositor::testing::reference {

inline float Smoothstep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline float Fract(float x) { return x - std::floor(x); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Luma(const float* c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

inline std::uint32_t FloorBits(float v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(double(v));
  if (f >= 2147483647.0) return 0x7FFFFFFFu;
  if (f <= -2147483648.0) return 0x80000000u;
  return std::uint32_t(std::int32_t(f));
}

inline float Hash3(float x, float y, float z) {
  std::uint32_t h = FloorBits(x) * 0x9E3779B9u ^ FloorBits(y) * 0x85EBCA6Bu ^ FloorBits(z) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return float(h & 0xFFFFFFu) / 16777216.0f;
}

inline float Noise1(float x, float seed) {
  const float i = std::floor(x);
  float t = x - i;
  t = t * t * (3 - 2 * t);
  return Lerp(Hash3(i, seed, 0), Hash3(i + 1, seed, 0), t);
}

inline float Parity(float x) { return x - 2 * std::floor(x / 2); }

inline float SrgbEncode(float v) {
  v = Floor0(v);
  return v < 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}
inline float SrgbDecode(float v) {
  v = Floor0(v);
  return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

/// Straight colour of a texel (black when alpha is at most 0.00001).
inline void Straight(const float* t, float* rgb) {
  for (int c = 0; c < 3; ++c) rgb[c] = t[3] > 0.00001f ? t[c] / t[3] : 0.0f;
}

/// Percent control (NaN kept so that it fails a gate).
inline float Pct(float v) { return std::isnan(v) ? v : std::min(std::max(v / 100, 0.0f), 1.0f); }
inline float SignedPct(float v) { return std::isnan(v) ? v : std::min(std::max(v / 100, -1.0f), 1.0f); }

/// The treated pixel at Mix 1, the input at Mix 0, else mixed.
inline void Finish(const float* in, const float* treated, float mix, float* out) {
  for (int c = 0; c < 4; ++c)
    out[c] = !(mix > 0) ? in[c] : mix >= 1 ? treated[c] : in[c] + (treated[c] - in[c]) * mix;
}

}  // namespace shaders::compositor::testing::reference

namespace shaders::compositor::testing {

inline float& ParamSlot(AnalogTvConstants& k, int n) { return k.params[n / 4][n % 4]; }

inline AnalogTvConstants PassConstants(std::uint32_t w, std::uint32_t h) {
  AnalogTvConstants k{};
  k.outputSize[0] = w;
  k.outputSize[1] = h;
  k.mix = 1.0f;
  return k;
}

inline Picture RunPass(const char* kernel, Picture& input, const AnalogTvConstants& k) {
  Picture output(k.outputSize[0], k.outputSize[1]);
  KernelArguments arguments;
  arguments.textures[0] = input.View();
  arguments.textures[1] = output.View();
  arguments.buffers[0] = Bytes(k);
  std::string error;
  EXPECT_TRUE(Run(kernel, arguments, k.outputSize[0], k.outputSize[1], &error)) << error;
  return output;
}

/// The first `slots` parameters and the Mix, for failure messages.
inline std::string Describe(const AnalogTvConstants& k, int slots) {
  std::string text;
  for (int i = 0; i < slots; ++i) text += " " + std::to_string(k.params[i / 4][i % 4]);
  return text + " mix " + std::to_string(k.mix) + " size " + std::to_string(k.outputSize[0]) + "x" +
         std::to_string(k.outputSize[1]);
}

/// Compares a kernel with a per-pixel reference over the whole frame.
template <typename Reference>
::testing::AssertionResult MatchesReference(const char* kernel, Picture& input, const AnalogTvConstants& k,
                                            Reference&& reference, float tolerance) {
  const Picture got = RunPass(kernel, input, k);
  Picture want(k.outputSize[0], k.outputSize[1]);
  for (std::uint32_t y = 0; y < want.height; ++y)
    for (std::uint32_t x = 0; x < want.width; ++x) reference(input, k, x, y, want.At(x, y));
  return PicturesNear(got, want, tolerance);
}

}  // namespace shaders::compositor::testing
