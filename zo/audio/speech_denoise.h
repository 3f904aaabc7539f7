#pragma once
// SpeechDenoise: a streaming spectral noise suppressor for dialogue. It learns
// the noise spectrum from the signal (or takes a learned profile), computes a
// Wiener-like gain per bin of 512-point frames with 50 % overlap and
// resynthesises the signal, followed by a presence lift, an optional rumble
// high-pass and a dry/wet mix. Mode 1 (isolate voice) and mode 2 (enhance
// voice) shape the gains further through the owned voice model.
//
// Output is the input delayed by exactly kSpeechDenoiseLatencyFrames frames.
// Processing is deterministic: the same input, settings and profile give the
// same samples. Nothing allocates after `Prepare`. One thread at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "zo/audio/denoise_profile.h"
#include "zo/audio/denoise_settings.h"

namespace zo::dsp {

inline constexpr int kSpeechDenoiseLatencyFrames = 512;

class SpeechDenoise {
 public:
  // The voice model of modes 1 and 2 (speech_denoise_voice.h).
  struct VoiceState;

  SpeechDenoise();
  ~SpeechDenoise();
  SpeechDenoise(SpeechDenoise&&) noexcept;
  SpeechDenoise& operator=(SpeechDenoise&&) noexcept;
  SpeechDenoise(const SpeechDenoise&) = delete;
  SpeechDenoise& operator=(const SpeechDenoise&) = delete;

  // Sets up for 8000..192000 Hz and 1..64 channels with finite settings (kept
  // clamped), clearing every buffer and the noise estimate. False, changing
  // nothing, otherwise.
  bool Prepare(int sampleRate, int channels, const DenoiseSettings& settings);
  // Adopts the clamped settings from the next frame on; ignores settings with
  // a non-finite field.
  void SetSettings(const DenoiseSettings& settings);
  const DenoiseSettings& Settings() const { return settings_; }

  bool Prepared() const { return sampleRate_ != 0; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  // The fixed delay of the output, in frames; 0 until prepared.
  int LatencyFrames() const { return Prepared() ? kSpeechDenoiseLatencyFrames : 0; }

  // The sample rate and a copy of the noise estimate (rate 0 and zeros when
  // not prepared).
  DenoiseProfile NoiseProfile() const;
  // Replaces the noise estimate by a learned profile, resampled to this rate.
  // False (nothing changed) when not prepared, when the profile's rate lies
  // outside 8000..384000 Hz or a value is not finite, negative or above 1e6.
  // Preparing or resetting afterwards discards it.
  bool SetNoiseProfile(const DenoiseProfile& profile);

  // Returns a prepared denoiser to its just-prepared state, keeping rate,
  // channels and settings.
  void Reset();

  // Streams `frames` interleaved frames from `input` to `output` (which may be
  // the same buffer). Returns the frames processed: 0 for null buffers, no
  // frames or an unprepared denoiser. Non-finite input samples are taken as 0.
  int64_t Process(const float* input, float* output, int64_t frames);

  // Denoises a whole interleaved buffer in place with a fresh denoiser, lined
  // up with the input (no delay). Nothing happens for an empty buffer, no
  // channels, less than one frame or a format that cannot be prepared.
  static void ProcessBuffer(std::span<float> samples, int channels, int sampleRate,
                            const DenoiseSettings& settings);

  // Bytes held by the buffers, including the voice model.
  uint64_t PreparedStorageBytes() const;

 private:
  void RunFrame();

  DenoiseSettings settings_;
  int32_t sampleRate_ = 0;
  int32_t channels_ = 0;
  int32_t frameSize_ = 512;
  int32_t hopFill_ = 0;
  int32_t outputQueued_ = 0;
  int32_t outputRead_ = 0;
  int32_t outputSize_ = 512;
  std::vector<float> input_;          // channels x 512: older half, newer half
  std::vector<float> overlap_;        // channels x 512
  std::vector<float> outputQueue_;    // channels x 512, a ring
  std::vector<float> window_;         // 512
  std::vector<float> spectra_;        // channels x 1024: 512 real, then 512 imaginary
  std::vector<float> gains_;          // 257
  std::vector<float> magnitudes_;     // 257
  std::vector<float> noise_;          // 257
  std::vector<float> emphasisState_;  // channels
  std::unique_ptr<VoiceState> voice_;
};

}  // namespace zo::dsp
