#include "reelmint/engine/audio_effect_processor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "reelmint/project/clip.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/effect_domain.h"
#include "reelmint/project/effect_factory.h"
#include "zo/audio/denoise_profile.h"
#include "zo/core/curve.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {

constexpr int32_t kGain = 42;
constexpr int32_t kHighPass = 43;
constexpr int32_t kLowPass = 44;
constexpr int32_t kCompressor = 45;
constexpr int32_t kDenoise = 71;
constexpr int kMaxFilterChannels = 8;
constexpr int kGrain = 256;

int32_t TypeOf(const rmt::project::Effect& effect) { return static_cast<int32_t>(effect.type); }

// The catalogue's fresh de-noise effect: what a de-noise parameter the effect
// lacks reads as.
const rmt::project::Effect& DefaultDenoiseEffect() {
  static const rmt::project::Effect effect =
      rmt::project::MakeEffect(rmt::project::EffectType{kDenoise}, 0);
  return effect;
}

const zo::Curve& ZeroCurve() {
  static const zo::Curve curve;
  return curve;
}

const zo::Curve& ParamCurve(const rmt::project::Effect& effect, std::wstring_view name) {
  if (const rmt::project::EffectParam* param = effect.Find(name)) return param->value;
  if (TypeOf(effect) == kDenoise) {
    if (const rmt::project::EffectParam* param = DefaultDenoiseEffect().Find(name)) return param->value;
  }
  return ZeroCurve();
}

bool HasKeys(const zo::Curve& curve) { return !curve.keys.empty(); }

long long SampleToTicks(long long sample, int sampleRate) {
  return zo::detail::MulDivRound(sample, zo::kTicksPerSecond, sampleRate);
}

bool DenoiseActive(const rmt::project::Effect& effect) {
  const zo::Curve& strength = ParamCurve(effect, L"Strength");
  const zo::Curve& mode = ParamCurve(effect, L"Mode");
  const zo::Curve& rumble = ParamCurve(effect, L"Rumble Cut");
  const bool idle = !HasKeys(strength) && strength.constant <= 0.0 && !HasKeys(mode) &&
                    mode.constant < 0.5 && !HasKeys(rumble) && rumble.constant <= 0.0;
  return !idle;
}

constexpr std::array<std::wstring_view, 17> kDenoiseParams = {
    L"Model",           L"Strength",      L"Material",     L"Mode",          L"Reduction Limit",
    L"Sensitivity",     L"Smoothing",     L"Rumble Cut",   L"Output Mix",    L"Music Rejection",
    L"Pause Ducking",   L"Center Focus",  L"Clarity",      L"Warmth",        L"Air",
    L"De-Ess",          L"Leveling"};

using DenoiseCurves = std::array<const zo::Curve*, kDenoiseParams.size()>;

DenoiseSettings DenoiseSettingsAt(const DenoiseCurves& curves, long long tick) {
  std::array<double, kDenoiseParams.size()> v{};
  for (size_t i = 0; i < v.size(); ++i) {
    v[i] = curves[i]->Evaluate(tick);
    if (!std::isfinite(v[i])) return DenoiseSettings{};
  }
  DenoiseSettings s;
  s.fullBand = std::lround(v[0]) != 1;
  s.strength = static_cast<float>(std::clamp(v[1] / 100.0, 0.0, 2.0));
  s.voice = v[2] < 0.5;
  const long mode = std::lround(v[3]);
  s.mode = (mode == 1 || mode == 2) ? static_cast<int>(mode) : 0;
  s.reductionLimit = static_cast<float>(v[4]);
  s.sensitivity = static_cast<float>(v[5]);
  s.smoothing = static_cast<float>(v[6] / 100.0);
  s.rumbleCut = static_cast<float>(v[7]);
  s.outputMix = static_cast<float>(v[8] / 100.0);
  s.musicRejection = static_cast<float>(v[9] / 100.0);
  s.pauseDucking = static_cast<float>(v[10] / 100.0);
  s.centerFocus = static_cast<float>(v[11] / 100.0);
  s.clarity = static_cast<float>(v[12]);
  s.warmth = static_cast<float>(v[13]);
  s.air = static_cast<float>(v[14]);
  s.deEss = static_cast<float>(v[15] / 100.0);
  s.leveling = static_cast<float>(v[16] / 100.0);
  return s;
}

struct Biquad {
  float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

Biquad DesignBiquad(bool highPass, double cutoff, double q, int sampleRate) {
  const double nyquistLimit = 0.49 * sampleRate;
  double f = std::isfinite(cutoff) ? cutoff : (highPass ? 80.0 : 12000.0);
  f = std::max(std::min(f, nyquistLimit), std::min(20.0, nyquistLimit));
  q = std::isfinite(q) ? q : 0.7;
  q = std::clamp(q, 0.1, 10.0);
  const double w = 2.0 * std::numbers::pi * f / sampleRate;
  const double cw = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  double b0, b1;
  if (highPass) {
    b0 = (1.0 + cw) / 2.0;
    b1 = -(1.0 + cw);
  } else {
    b0 = (1.0 - cw) / 2.0;
    b1 = 1.0 - cw;
  }
  Biquad c;
  c.b0 = static_cast<float>(b0 / a0);
  c.b1 = static_cast<float>(b1 / a0);
  c.b2 = static_cast<float>(b0 / a0);
  c.a1 = static_cast<float>(-2.0 * cw / a0);
  c.a2 = static_cast<float>((1.0 - alpha) / a0);
  return c;
}

}  // namespace

struct AudioEffectProcessor::EffectState {
  int32_t type = 0;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  std::array<float, kMaxFilterChannels> z1{};
  std::array<float, kMaxFilterChannels> z2{};
  float envelope = 0.0f;
  std::unique_ptr<AudioDenoiser> denoiser;
  std::shared_ptr<const zo::dsp::DenoiseProfile> profile;
  unsigned grainFill = 0;
  std::vector<float> scratch;
  // Stands in for the de-noiser while it cannot prepare, so the audio keeps
  // the delay the clip reports. Circular, kDenoiseDelayFrames x channels.
  std::vector<float> delayLine;
  size_t delayIndex = 0;
};

namespace {

using EffectState = AudioEffectProcessor::EffectState;

void RunGain(const rmt::project::Effect& effect, long long paramSample, long long step, int rate,
             float* samples, int64_t frames, int channels) {
  const zo::Curve& db = ParamCurve(effect, L"Gain");
  if (!HasKeys(db)) {
    const float g = static_cast<float>(std::pow(10.0, db.constant / 20.0));
    for (int64_t i = 0; i < frames * channels; ++i) samples[i] *= g;
    return;
  }
  for (int64_t i = 0; i < frames; ++i) {
    const long long tick = SampleToTicks(paramSample + step * i, rate);
    const float g = static_cast<float>(std::pow(10.0, db.Evaluate(tick) / 20.0));
    float* frame = samples + i * channels;
    for (int c = 0; c < channels; ++c) frame[c] *= g;
  }
}

void RunFilter(const rmt::project::Effect& effect, EffectState& state, bool highPass,
               long long paramSample, long long step, int rate, float* samples, int64_t frames,
               int channels) {
  const zo::Curve& cutoff = ParamCurve(effect, L"Cutoff");
  const zo::Curve& resonance = ParamCurve(effect, L"Resonance");
  const bool keyed = HasKeys(cutoff) || HasKeys(resonance);
  const int c8 = std::min(channels, kMaxFilterChannels);
  Biquad k;
  if (!keyed) {
    const long long tick = SampleToTicks(paramSample, rate);
    k = DesignBiquad(highPass, cutoff.Evaluate(tick), resonance.Evaluate(tick), rate);
  }
  for (int64_t i = 0; i < frames; ++i) {
    if (keyed) {
      const long long tick = SampleToTicks(paramSample + step * i, rate);
      k = DesignBiquad(highPass, cutoff.Evaluate(tick), resonance.Evaluate(tick), rate);
    }
    float* frame = samples + i * channels;
    for (int c = 0; c < c8; ++c) {
      const float x = frame[c];
      float y = k.b0 * x + state.z1[c];
      float z1 = k.b1 * x - k.a1 * y + state.z2[c];
      float z2 = k.b2 * x - k.a2 * y;
      if (!std::isfinite(y) || !std::isfinite(z1) || !std::isfinite(z2)) y = z1 = z2 = 0.0f;
      frame[c] = y;
      state.z1[c] = z1;
      state.z2[c] = z2;
    }
  }
}

struct CompressorParams {
  float threshold, ratio, attack, release, makeup;
};

void RunCompressor(const rmt::project::Effect& effect, EffectState& state, long long paramSample,
                   long long step, int rate, float* samples, int64_t frames, int channels) {
  const zo::Curve& threshold = ParamCurve(effect, L"Threshold");
  const zo::Curve& ratio = ParamCurve(effect, L"Ratio");
  const zo::Curve& attack = ParamCurve(effect, L"Attack");
  const zo::Curve& release = ParamCurve(effect, L"Release");
  const zo::Curve& makeup = ParamCurve(effect, L"Makeup");
  const auto at = [&](long long tick, bool onlyKeyed, CompressorParams& p) {
    if (!onlyKeyed || HasKeys(threshold))
      p.threshold = static_cast<float>(std::pow(10.0, threshold.Evaluate(tick) / 20.0));
    if (!onlyKeyed || HasKeys(ratio)) p.ratio = static_cast<float>(std::max(ratio.Evaluate(tick), 1.0));
    if (!onlyKeyed || HasKeys(attack))
      p.attack = static_cast<float>(std::exp(-1.0 / (std::max(attack.Evaluate(tick), 0.1) / 1000.0 * rate)));
    if (!onlyKeyed || HasKeys(release))
      p.release = static_cast<float>(std::exp(-1.0 / (std::max(release.Evaluate(tick), 1.0) / 1000.0 * rate)));
    if (!onlyKeyed || HasKeys(makeup))
      p.makeup = static_cast<float>(std::pow(10.0, makeup.Evaluate(tick) / 20.0));
  };
  const bool keyed = HasKeys(threshold) || HasKeys(ratio) || HasKeys(attack) || HasKeys(release) ||
                     HasKeys(makeup);
  CompressorParams p{};
  at(SampleToTicks(paramSample, rate), false, p);
  const int c8 = std::min(channels, kMaxFilterChannels);
  for (int64_t i = 0; i < frames; ++i) {
    if (keyed) at(SampleToTicks(paramSample + step * i, rate), true, p);
    float* frame = samples + i * channels;
    float peak = 0.0f;
    for (int c = 0; c < c8; ++c) peak = std::max(peak, std::fabs(frame[c]));
    const float coeff = peak > state.envelope ? p.attack : p.release;
    state.envelope = coeff * state.envelope + (1.0f - coeff) * peak;
    float gain = p.makeup;
    if (p.threshold > 0.0f && state.envelope > p.threshold) {
      gain = p.makeup * p.threshold * std::pow(state.envelope / p.threshold, 1.0f / p.ratio) /
             state.envelope;
    }
    for (int c = 0; c < c8; ++c) frame[c] *= gain;
  }
}

// Delays the block by kDenoiseDelayFrames through the state's delay line.
void RunDelayLine(EffectState& state, float* samples, int64_t frames, int channels) {
  const size_t lineFrames = kDenoiseDelayFrames;
  if (state.delayLine.size() != lineFrames * channels) {
    state.delayLine.assign(lineFrames * channels, 0.0f);
    state.delayIndex = 0;
  }
  for (int64_t i = 0; i < frames; ++i) {
    float* frame = samples + i * channels;
    float* slot = state.delayLine.data() + state.delayIndex * channels;
    for (int c = 0; c < channels; ++c) std::swap(frame[c], slot[c]);
    state.delayIndex = (state.delayIndex + 1) % lineFrames;
  }
}

void RunDenoise(const rmt::project::Effect& effect, EffectState& state,
                const AudioDenoiserFactory& factory, long long paramSample, long long step,
                int rate, float* samples, int64_t frames, int channels) {
  DenoiseCurves curves{};
  bool keyed = false;
  for (size_t i = 0; i < kDenoiseParams.size(); ++i) {
    curves[i] = &ParamCurve(effect, kDenoiseParams[i]);
    keyed = keyed || HasKeys(*curves[i]);
  }
  if (!state.denoiser) {
    std::unique_ptr<AudioDenoiser> made = factory ? factory() : nullptr;
    const long long tick = rate < 1 ? 0 : SampleToTicks(paramSample, rate);
    if (made && made->Prepare(rate, channels, DenoiseSettingsAt(curves, tick))) {
      state.denoiser = std::move(made);
      if (effect.denoiseProfile) state.denoiser->SetNoiseProfile(*effect.denoiseProfile);
      state.grainFill = 0;
      state.delayLine.clear();
    }
  }
  if (!state.denoiser) {
    // The clip reports this effect's delay only for formats a de-noiser can
    // serve; keep the audio in step with that figure.
    const bool counted = rate >= 8000 && rate <= 192000 && channels <= 64;
    if (counted) RunDelayLine(state, samples, frames, channels);
    return;
  }
  const size_t needed = static_cast<size_t>(frames) * channels;
  if (state.scratch.size() < needed) state.scratch.resize(needed);
  if (!keyed) {
    state.denoiser->SetSettings(DenoiseSettingsAt(curves, SampleToTicks(paramSample, rate)));
    state.denoiser->Process(samples, state.scratch.data(), frames);
    std::copy_n(state.scratch.data(), needed, samples);
    return;
  }
  int64_t done = 0;
  while (done < frames) {
    const unsigned intoGrain = state.grainFill % kGrain;
    const int64_t piece = std::min<int64_t>(frames - done, kGrain - intoGrain);
    const long long pieceSample = paramSample + step * done;
    const long long grainStart = pieceSample - step * static_cast<long long>(intoGrain);
    state.denoiser->SetSettings(DenoiseSettingsAt(curves, SampleToTicks(grainStart, rate)));
    float* at = samples + done * channels;
    state.denoiser->Process(at, state.scratch.data(), piece);
    std::copy_n(state.scratch.data(), piece * channels, at);
    state.grainFill += static_cast<unsigned>(piece);
    done += piece;
  }
}

}  // namespace

int64_t AudioEffectLatencyFrames(const rmt::project::Clip& clip, int sampleRate, int channels) {
  if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 64) return 0;
  int64_t latency = 0;
  for (const rmt::project::Effect& effect : clip.effects) {
    if (effect.enabled && TypeOf(effect) == kDenoise && DenoiseActive(effect))
      latency += kDenoiseDelayFrames;
  }
  return latency;
}

AudioEffectProcessor::AudioEffectProcessor() : AudioEffectProcessor(SpeechDenoiserFactory()) {}

AudioEffectProcessor::AudioEffectProcessor(AudioDenoiserFactory denoisers)
    : denoisers_(std::move(denoisers)) {
  states_.max_load_factor(1.0f);
}

AudioEffectProcessor::~AudioEffectProcessor() = default;

void AudioEffectProcessor::Reset() { states_.clear(); }

void AudioEffectProcessor::Process(const rmt::project::Clip& clip, const AudioBlockTime& time,
                                   float* samples, int64_t frames, int32_t channels) {
  if (samples == nullptr || frames <= 0 || channels < 1 || time.sampleRate < 1) return;
  const int rate = time.sampleRate;
  int64_t latency = AudioEffectLatencyFrames(clip, rate, channels);
  size_t processed = 0;
  for (const rmt::project::Effect& effect : clip.effects) {
    if (!rmt::project::DomainOf(effect.type)) continue;
    if (!effect.enabled) {
      states_.erase(effect.id);
      continue;
    }
    ++processed;
    const int32_t type = TypeOf(effect);
    std::unique_ptr<EffectState>& state = states_[effect.id];
    if (!state || state->type != type || state->sampleRate != rate || state->channels != channels ||
        state->profile != effect.denoiseProfile) {
      state = std::make_unique<EffectState>();
      state->type = type;
      state->sampleRate = rate;
      state->channels = channels;
      state->profile = effect.denoiseProfile;
    }
    const long long paramSample = time.position + time.step * latency;
    switch (type) {
      case kGain:
        RunGain(effect, paramSample, time.step, rate, samples, frames, channels);
        break;
      case kHighPass:
      case kLowPass:
        RunFilter(effect, *state, type == kHighPass, paramSample, time.step, rate, samples, frames,
                  channels);
        break;
      case kCompressor:
        RunCompressor(effect, *state, paramSample, time.step, rate, samples, frames, channels);
        break;
      case kDenoise:
        if (!DenoiseActive(effect)) break;
        RunDenoise(effect, *state, denoisers_, paramSample, time.step, rate, samples, frames,
                   channels);
        latency -= kDenoiseDelayFrames;
        break;
      default:
        break;
    }
  }
  if (states_.size() > processed) {
    for (auto it = states_.begin(); it != states_.end();) {
      const rmt::project::Effect* effect = nullptr;
      for (const rmt::project::Effect& e : clip.effects) {
        if (e.id == it->first) {
          effect = &e;
          break;
        }
      }
      if (effect == nullptr || !effect->enabled || !rmt::project::DomainOf(effect->type))
        it = states_.erase(it);
      else
        ++it;
    }
  }
}

}  // namespace rmt::engine
