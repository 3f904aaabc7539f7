#include "zo/audio/speech_denoise.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "zo/audio/fft_radix2.h"
#include "zo/audio/speech_denoise_voice.h"

namespace zo::dsp {

namespace {

constexpr int kFrame = 512;
constexpr int kHop = 256;
constexpr int kBins = kDenoiseProfileBins;  // 257
constexpr float kNoiseStart = 1e-6f;

template <typename T>
uint64_t BytesOf(const std::vector<T>& v) {
  return static_cast<uint64_t>(v.size()) * sizeof(T);
}

}  // namespace

SpeechDenoise::SpeechDenoise() = default;
SpeechDenoise::~SpeechDenoise() = default;
SpeechDenoise::SpeechDenoise(SpeechDenoise&&) noexcept = default;
SpeechDenoise& SpeechDenoise::operator=(SpeechDenoise&&) noexcept = default;

bool SpeechDenoise::Prepare(int sampleRate, int channels, const DenoiseSettings& settings) {
  if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 64) return false;
  if (!DenoiseSettingsFinite(settings)) return false;
  settings_ = ClampDenoiseSettings(settings);
  sampleRate_ = sampleRate;
  channels_ = channels;
  const size_t perChannel = static_cast<size_t>(channels) * kFrame;
  input_.assign(perChannel, 0.0f);
  overlap_.assign(perChannel, 0.0f);
  outputQueue_.assign(perChannel, 0.0f);
  spectra_.assign(perChannel * 2, 0.0f);
  window_.resize(kFrame);
  for (int i = 0; i < kFrame; ++i) {
    // The square root of the periodic Hann window: analysis times synthesis
    // sums to one at a hop of 256.
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kFrame);
    window_[i] = static_cast<float>(std::sqrt(std::max(0.0, hann)));
  }
  gains_.assign(kBins, 1.0f);
  magnitudes_.assign(kBins, 0.0f);
  noise_.assign(kBins, kNoiseStart);
  emphasisState_.assign(static_cast<size_t>(channels), 0.0f);
  if (!voice_) voice_ = std::make_unique<VoiceState>();
  voice_->Prepare(sampleRate, channels);
  Reset();
  return true;
}

void SpeechDenoise::SetSettings(const DenoiseSettings& settings) {
  if (!DenoiseSettingsFinite(settings)) return;
  settings_ = ClampDenoiseSettings(settings);
}

DenoiseProfile SpeechDenoise::NoiseProfile() const {
  DenoiseProfile profile;
  profile.sampleRate = sampleRate_;
  if (noise_.size() == profile.magnitudes.size()) {
    std::copy(noise_.begin(), noise_.end(), profile.magnitudes.begin());
  }
  return profile;
}

bool SpeechDenoise::SetNoiseProfile(const DenoiseProfile& profile) {
  if (!Prepared()) return false;
  if (profile.sampleRate < 8000 || profile.sampleRate > 384000) return false;
  for (float v : profile.magnitudes) {
    if (!std::isfinite(v) || v < 0 || v > 1'000'000.0f) return false;
  }
  const auto& p = profile.magnitudes;
  for (int k = 0; k < kBins; ++k) {
    const double x = static_cast<double>(sampleRate_) * k / profile.sampleRate;
    const double whole = std::floor(x);
    if (whole < kBins - 1) {
      const size_t i = static_cast<size_t>(whole);
      const double t = x - whole;
      noise_[k] = static_cast<float>(p[i] + (static_cast<double>(p[i + 1]) - p[i]) * t);
    } else if (whole == kBins - 1) {
      noise_[k] = p[kBins - 1];
    } else {
      noise_[k] = kNoiseStart;
    }
  }
  return true;
}

void SpeechDenoise::Reset() {
  if (!Prepared()) return;
  std::fill(input_.begin(), input_.end(), 0.0f);
  std::fill(overlap_.begin(), overlap_.end(), 0.0f);
  std::fill(outputQueue_.begin(), outputQueue_.end(), 0.0f);
  std::fill(spectra_.begin(), spectra_.end(), 0.0f);
  std::fill(gains_.begin(), gains_.end(), 1.0f);
  std::fill(magnitudes_.begin(), magnitudes_.end(), 0.0f);
  std::fill(noise_.begin(), noise_.end(), kNoiseStart);
  std::fill(emphasisState_.begin(), emphasisState_.end(), 0.0f);
  voice_->Reset();
  hopFill_ = 0;
  outputQueued_ = kHop;
  outputRead_ = 0;
}

int64_t SpeechDenoise::Process(const float* input, float* output, int64_t frames) {
  if (input == nullptr || output == nullptr || frames <= 0 || !Prepared()) return 0;
  const int n = channels_;
  int64_t done = 0;
  while (done < frames) {
    const int take = static_cast<int>(std::min<int64_t>(kHop - hopFill_, frames - done));
    // Gather first: with in-place streaming the output overwrites this input.
    const float* from = input + done * n;
    for (int c = 0; c < n; ++c) {
      float* newer = input_.data() + static_cast<size_t>(c) * kFrame + kHop + hopFill_;
      for (int i = 0; i < take; ++i) {
        const float x = from[static_cast<size_t>(i) * n + c];
        // One bad sample would otherwise poison the smoothed gains, the voice
        // model and the rumble filter for the rest of the stream.
        newer[i] = std::isfinite(x) ? x : 0.0f;
      }
    }
    hopFill_ += take;
    if (hopFill_ == kHop) {
      RunFrame();
      hopFill_ = 0;
    }
    float* to = output + done * n;
    for (int i = 0; i < take; ++i) {
      const size_t slot = static_cast<size_t>((outputRead_ + i) % outputSize_);
      for (int c = 0; c < n; ++c) to[static_cast<size_t>(i) * n + c] = outputQueue_[c * kFrame + slot];
    }
    outputQueued_ -= take;
    outputRead_ = (outputRead_ + take) % outputSize_;
    done += take;
  }
  return frames;
}

void SpeechDenoise::RunFrame() {
  const int n = channels_;
  const DenoiseSettings& s = settings_;
  VoiceState& voice = *voice_;

  // 1. The voice modes always use the full-band voice model.
  const bool voiceMode = s.mode == 1 || s.mode == 2;
  bool fullBand = s.fullBand == 1;
  bool voiceMaterial = s.voiceMaterial != 0;
  if (voiceMode) {
    voice.FeedPitch(input_.data(), n);
    fullBand = true;
    voiceMaterial = true;
  }

  // 2. Spectra of the windowed frames.
  for (int c = 0; c < n; ++c) {
    const float* in = input_.data() + static_cast<size_t>(c) * kFrame;
    float* re = spectra_.data() + static_cast<size_t>(c) * 2 * kFrame;
    float* im = re + kFrame;
    for (int i = 0; i < kFrame; ++i) {
      re[i] = in[i] * window_[i];
      im[i] = 0.0f;
    }
    FftRadix2({re, static_cast<size_t>(kFrame)}, {im, static_cast<size_t>(kFrame)}, false);
  }

  // 3. Constants of the frame.
  const double hop = static_cast<double>(kHop) / sampleRate_;
  const float over =
      s.sensitivityDb == 0 ? 1.5f : static_cast<float>(1.5 * std::pow(10.0, s.sensitivityDb / 20.0));
  const float exponent = s.strength > 1 ? 1 + 3 * (s.strength - 1) : 1.0f;
  const float floorScale =
      s.reductionLimitDb > 0 ? static_cast<float>(std::pow(10.0, -s.reductionLimitDb / 20.0)) : 1.0f;
  float rise = 1.0f;
  float fall = 1.0f;
  const bool smoothing = s.smoothing > 0;
  if (smoothing) {
    rise = static_cast<float>(1 - std::exp(-hop / (0.042 * s.smoothing)));
    fall = static_cast<float>(1 - std::exp(-hop / (0.12 * s.smoothing)));
  }
  const float modelFloor = !voiceMaterial ? 0.25f : (fullBand ? 0.08f : 0.18f);
  const float floor = floorScale * modelFloor;
  const float knee = voiceMaterial ? 1.2f : 0.6f;
  const float blend = std::min(s.strength, 1.0f);

  // 4. Rumble filter.
  voice.UpdateRumble(s.rumbleCutHz, sampleRate_);
  const bool rumble = voice.rumbleCutoff > 0;

  // 5. Magnitude of the channel average.
  for (int k = 0; k < kBins; ++k) {
    float re = 0.0f;
    float im = 0.0f;
    for (int c = 0; c < n; ++c) {
      const float* spectrum = spectra_.data() + static_cast<size_t>(c) * 2 * kFrame;
      re += spectrum[k];
      im += spectrum[kFrame + k];
    }
    magnitudes_[k] = std::sqrt(re * re + im * im) / static_cast<float>(n);
  }

  // 6. Frame statistics.
  double sum = 0;
  float peak = 0.0f;
  for (int k = 0; k < kBins; ++k) {
    const float power = magnitudes_[k] * magnitudes_[k];
    sum += power;
    peak = std::max(peak, power);
  }
  const double mean = sum / kBins;
  const bool flat = peak < 20 * mean;

  // 7. Noise tracking and the gain per bin.
  for (int k = 0; k < kBins; ++k) {
    const float m = magnitudes_[k];
    float& noise = noise_[k];
    if (m < noise) {
      noise += 0.1f * (m - noise);
    } else if (flat || m * m < 0.5 * mean) {
      noise += 0.05f * (m - noise);
    }
    const float snr = (m + 1e-8f) / (noise * over + 1e-8f);
    float g = snr / (knee + snr);
    if (exponent != 1.0f) g = std::pow(g, exponent);
    g = std::max(g, floor);
    if (smoothing) {
      float& prev = voice.prevGain[k];
      g = prev + (g > prev ? rise : fall) * (g - prev);
      prev = g;
    }
    if (k == 0 && voiceMaterial && !rumble) g *= 0.35f;
    gains_[k] = 1 + (g - 1) * blend;
  }

  // 8. Voice modes shape the gains in place.
  if (s.mode == 1) {
    const float* spectrum0 = n == 2 ? spectra_.data() : nullptr;
    const float* spectrum1 = n == 2 ? spectra_.data() + 2 * kFrame : nullptr;
    voice.Isolate(s, magnitudes_.data(), spectrum0, spectrum1, gains_.data());
  } else if (s.mode == 2) {
    voice.Enhance(s, magnitudes_.data(), gains_.data());
  }
  voice.Advance();

  // 9. The output mix ramps from the previous frame's value.
  const float mixFrom = static_cast<float>(voice.previousMix);
  const float mixTo = s.outputMix;
  const bool mixing = mixFrom != 1.0f || mixTo != 1.0f;
  voice.previousMix = mixTo;
  const bool lift = fullBand && voiceMaterial;
  const float liftAmount = 0.12f * blend;

  // 10. Resynthesis per channel.
  for (int c = 0; c < n; ++c) {
    float* re = spectra_.data() + static_cast<size_t>(c) * 2 * kFrame;
    float* im = re + kFrame;
    for (int k = 0; k < kBins; ++k) {
      re[k] *= gains_[k];
      im[k] *= gains_[k];
    }
    for (int k = 1; k < kBins - 1; ++k) {
      re[kFrame - k] *= gains_[k];
      im[kFrame - k] *= gains_[k];
    }
    FftRadix2({re, static_cast<size_t>(kFrame)}, {im, static_cast<size_t>(kFrame)}, true);

    float* acc = overlap_.data() + static_cast<size_t>(c) * kFrame;
    for (int i = 0; i < kFrame; ++i) acc[i] += re[i] * window_[i];

    float* in = input_.data() + static_cast<size_t>(c) * kFrame;
    float* queue = outputQueue_.data() + static_cast<size_t>(c) * kFrame;
    float& previous = emphasisState_[c];
    double& s1 = voice.rumbleState[2 * c];
    double& s2 = voice.rumbleState[2 * c + 1];
    for (int k = 0; k < kHop; ++k) {
      const float y = acc[k];
      float out = y;
      if (lift) out = y + liftAmount * (y - previous);
      previous = y;
      if (rumble) {
        const double x = out;
        const double filtered = voice.rumbleB0 * x + s1;
        s1 = s2 + voice.rumbleB1 * x - voice.rumbleA1 * filtered;
        s2 = voice.rumbleB2 * x - voice.rumbleA2 * filtered;
        out = static_cast<float>(filtered);
      }
      if (mixing) {
        const float mix = mixFrom + (mixTo - mixFrom) * static_cast<float>(k + 1) / kHop;
        const float dry = in[k];  // the older half holds this sample's input
        out = dry + (out - dry) * mix;
      }
      queue[(outputQueued_ + outputRead_ + k) % outputSize_] = out;
    }

    std::copy(acc + kHop, acc + kFrame, acc);
    std::fill(acc + kHop, acc + kFrame, 0.0f);
    std::copy(in + kHop, in + kFrame, in);
  }

  // 11.
  outputQueued_ += kHop;
}

void SpeechDenoise::ProcessBuffer(std::span<float> samples, int channels, int sampleRate,
                                  const DenoiseSettings& settings) {
  if (samples.empty() || channels <= 0 || samples.size() < static_cast<size_t>(channels)) return;
  SpeechDenoise denoise;
  if (!denoise.Prepare(sampleRate, channels, settings)) return;
  const int64_t frames = static_cast<int64_t>(samples.size() / static_cast<size_t>(channels));
  const size_t width = static_cast<size_t>(channels);
  std::vector<float> scratch(static_cast<size_t>(frames + kSpeechDenoiseLatencyFrames) * width, 0.0f);
  const std::vector<float> silence(kSpeechDenoiseLatencyFrames * width, 0.0f);
  denoise.Process(samples.data(), scratch.data(), frames);
  denoise.Process(silence.data(), scratch.data() + static_cast<size_t>(frames) * width,
                  kSpeechDenoiseLatencyFrames);
  std::copy(scratch.begin() + kSpeechDenoiseLatencyFrames * width, scratch.end(), samples.begin());
}

uint64_t SpeechDenoise::PreparedStorageBytes() const {
  uint64_t bytes = BytesOf(input_) + BytesOf(overlap_) + BytesOf(outputQueue_) + BytesOf(window_) +
                   BytesOf(spectra_) + BytesOf(gains_) + BytesOf(magnitudes_) + BytesOf(noise_) +
                   BytesOf(emphasisState_);
  if (voice_) bytes += voice_->StorageBytes();
  return bytes;
}

}  // namespace zo::dsp
