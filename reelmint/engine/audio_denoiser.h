#pragma once
// The seam between the de-noise effect and the speech de-noiser that does the
// work. The effect processor asks a factory for a de-noiser per effect state;
// without a factory (or when the made de-noiser cannot prepare) the effect
// still delays its audio by kDenoiseDelayFrames so that the latency the clip
// reports holds. SpeechDenoiserFactory makes the framework's speech de-noiser.

#include <functional>
#include <memory>

namespace zo::dsp {
struct DenoiseProfile;
struct DenoiseSettings;
}  // namespace zo::dsp

namespace rmt::engine {

// The fixed delay of every de-noiser, in frames.
inline constexpr int kDenoiseDelayFrames = 512;

// De-noiser settings, in the de-noiser's own order.
struct DenoiseSettings {
  bool fullBand = true;
  float strength = 1.0f;
  bool voice = true;
  int mode = 0;  // 0 reduce noise, 1 isolate voice, 2 enhance voice
  float reductionLimit = 0.0f;
  float sensitivity = 0.0f;
  float smoothing = 0.0f;
  float rumbleCut = 0.0f;
  float outputMix = 1.0f;
  float musicRejection = 0.6f;
  float pauseDucking = 0.5f;
  float centerFocus = 0.5f;
  float clarity = 3.0f;
  float warmth = 1.5f;
  float air = 2.0f;
  float deEss = 0.4f;
  float leveling = 0.5f;

  bool operator==(const DenoiseSettings&) const = default;
};

// A frame-based de-noiser with a fixed delay of kDenoiseDelayFrames.
class AudioDenoiser {
 public:
  virtual ~AudioDenoiser() = default;
  // False when the format or settings cannot be served.
  virtual bool Prepare(int sampleRate, int channels, const DenoiseSettings& settings) = 0;
  // Adopts new settings; the de-noiser limits them to its own ranges.
  virtual void SetSettings(const DenoiseSettings& settings) = 0;
  // False (keeping the old profile) when the profile is out of range.
  virtual bool SetNoiseProfile(const zo::dsp::DenoiseProfile& profile) = 0;
  // De-noises interleaved frames from `in` into `out`.
  virtual void Process(const float* in, float* out, long long frames) = 0;
};

// Makes a de-noiser; may return null when none is available.
using AudioDenoiserFactory = std::function<std::unique_ptr<AudioDenoiser>()>;

// Makes zo::dsp::SpeechDenoise de-noisers.
AudioDenoiserFactory SpeechDenoiserFactory();

// The effect's settings in the speech de-noiser's form (flags become 1 or 0;
// the de-noiser clamps the values).
zo::dsp::DenoiseSettings ToSpeechDenoiseSettings(const DenoiseSettings& settings);

}  // namespace rmt::engine
