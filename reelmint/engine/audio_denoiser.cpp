#include "reelmint/engine/audio_denoiser.h"

#include <utility>

#include "zo/audio/denoise_profile.h"
#include "zo/audio/denoise_settings.h"
#include "zo/audio/speech_denoise.h"

namespace rmt::engine {

static_assert(kDenoiseDelayFrames == zo::dsp::kSpeechDenoiseLatencyFrames);

namespace {

// The framework's speech de-noiser behind the effect's seam.
class SpeechAudioDenoiser final : public AudioDenoiser {
 public:
  bool Prepare(int sampleRate, int channels, const DenoiseSettings& settings) override {
    return denoise_.Prepare(sampleRate, channels, ToSpeechDenoiseSettings(settings));
  }
  void SetSettings(const DenoiseSettings& settings) override {
    denoise_.SetSettings(ToSpeechDenoiseSettings(settings));
  }
  bool SetNoiseProfile(const zo::dsp::DenoiseProfile& profile) override {
    return denoise_.SetNoiseProfile(profile);
  }
  void Process(const float* in, float* out, long long frames) override { denoise_.Process(in, out, frames); }

 private:
  zo::dsp::SpeechDenoise denoise_;
};

}  // namespace

zo::dsp::DenoiseSettings ToSpeechDenoiseSettings(const DenoiseSettings& s) {
  zo::dsp::DenoiseSettings d;
  d.fullBand = s.fullBand ? 1 : 0;
  d.strength = s.strength;
  d.voiceMaterial = s.voice ? 1 : 0;
  d.mode = s.mode;
  d.reductionLimitDb = s.reductionLimit;
  d.sensitivityDb = s.sensitivity;
  d.smoothing = s.smoothing;
  d.rumbleCutHz = s.rumbleCut;
  d.outputMix = s.outputMix;
  d.musicRejection = s.musicRejection;
  d.pauseDucking = s.pauseDucking;
  d.centerFocus = s.centerFocus;
  d.clarityDb = s.clarity;
  d.warmthDb = s.warmth;
  d.airDb = s.air;
  d.deEss = s.deEss;
  d.leveling = s.leveling;
  return d;
}

AudioDenoiserFactory SpeechDenoiserFactory() {
  return [] { return std::make_unique<SpeechAudioDenoiser>(); };
}

}  // namespace rmt::engine
