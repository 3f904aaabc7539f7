#include "zo/audio/speech_denoise_voice.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace zo::dsp {

namespace {

constexpr int kHop = 256;

double Smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

double Coefficient(double hop, double seconds) { return 1.0 - std::exp(-hop / seconds); }

template <typename T>
uint64_t BytesOf(const std::vector<T>& v) {
  return static_cast<uint64_t>(v.size()) * sizeof(T);
}

}  // namespace

void SpeechDenoise::VoiceState::Prepare(int rate, int channelCount) {
  sampleRate = rate;
  channels = channelCount;
  hop = static_cast<double>(kHop) / rate;

  const double binWidth = rate / 512.0;
  const auto binOf = [&](double hz) {
    return std::min(static_cast<int>(std::lround(hz / binWidth)), kBins - 1);
  };
  bin150 = binOf(150);
  bin4000 = std::max(binOf(4000), bin150);
  bin300 = binOf(300);
  bin8000 = std::max(binOf(8000), bin300);

  // Whole-number arithmetic keeps the table exact at every rate.
  decimation = rate / 8000 >= 2 ? rate / 8000 : 1;
  pitchWindow = static_cast<int>((static_cast<int64_t>(rate) * 64 + 1000 * decimation) / (2000 * decimation));
  minLag = std::max(rate / (decimation * 400), 2);
  maxLag = std::max((rate + decimation * 80 - 1) / (decimation * 80), minLag);
  // ⌈0.012 / hop⌉ = ⌈12·rate / 256000⌉
  const int hopsIn12ms = static_cast<int>((12LL * rate + 255999) / 256000);
  transientFrames = std::max(hopsIn12ms, 2);
  onsetFrames = std::max(hopsIn12ms, 1);

  const auto c = [&](double seconds) { return Coefficient(hop, seconds); };
  cIsoShort = static_cast<float>(c(0.04));
  cIsoLong = static_cast<float>(c(0.25));
  cIsoFluct = static_cast<float>(c(0.2));
  cIsoFloorRise = static_cast<float>(c(0.15));
  cIsoFloorRiseSlow = static_cast<float>(c(1.5));
  cIsoFloorFall = static_cast<float>(c(0.12));
  cTransient = static_cast<float>(c(0.03));
  cStereo = static_cast<float>(c(0.04));
  cGainAttack = static_cast<float>(c(0.004));
  cGainRelease = static_cast<float>(c(0.04));
  cFloorFall = c(0.08);
  cFloorRiseEarly = c(0.4);
  cFloorRiseLate = c(4.0);
  cPeakDecay = c(8.0);
  cLevel = c(0.03);
  cSteady = c(0.15);
  cPresenceAttack = c(0.008);
  cPresenceRelease = c(0.1);
  cDeEssRelease = c(0.03);
  cSpeechRise = c(0.05);
  cSpeechFall = c(3.0);
  cLevelRise = c(0.1);
  cLevelFall = c(1.2);
  cLevelGain = c(0.3);

  for (auto* v : {&speechWeight, &presenceWeight, &lowWeight, &highWeight, &sibilanceWeight})
    v->assign(kBins, 0.0f);
  for (int k = 0; k < kBins; ++k) {
    const double f = k * binWidth;
    speechWeight[k] = static_cast<float>(Smoothstep((f - 80) / 80) * (1 - Smoothstep((f - 5000) / 5000)));
    if (f > 0) {
      const double octaves = std::log2(f / 3500) / 0.6;
      presenceWeight[k] = static_cast<float>(std::exp(-0.5 * octaves * octaves));
    }
    lowWeight[k] = static_cast<float>(1 / (1 + (f / 250) * (f / 250)));
    const double x = f / 9000;
    highWeight[k] = static_cast<float>(x * x / (1 + x * x));
    sibilanceWeight[k] =
        static_cast<float>(Smoothstep((f - 4000) / 1500) * (1 - Smoothstep((f - 9500) / 2500)));
  }

  for (auto* v : {&prevGain, &isoFloor, &isoShort, &isoLong, &isoFluct, &isoPreTransient, &midPower,
                  &sidePower, &isoGain, &toneGain}) {
    v->assign(kBins, 0.0f);
  }
  std::fill(toneGain.begin(), toneGain.end(), 1.0f);
  toneValid = false;  // the weights changed with the rate
  pitchHistory.assign(static_cast<size_t>(pitchWindow + maxLag), 0.0f);
  rumbleState.assign(static_cast<size_t>(2 * channels), 0.0);
  Reset();
}

void SpeechDenoise::VoiceState::Reset() {
  std::fill(prevGain.begin(), prevGain.end(), 1.0f);
  std::fill(isoFloor.begin(), isoFloor.end(), 0.0f);
  std::fill(isoShort.begin(), isoShort.end(), 0.0f);
  std::fill(isoLong.begin(), isoLong.end(), 0.0f);
  std::fill(isoFluct.begin(), isoFluct.end(), 1.0f);
  std::fill(isoPreTransient.begin(), isoPreTransient.end(), 0.0f);
  std::fill(midPower.begin(), midPower.end(), 0.0f);
  std::fill(sidePower.begin(), sidePower.end(), 0.0f);
  std::fill(isoGain.begin(), isoGain.end(), 1.0f);
  std::fill(pitchHistory.begin(), pitchHistory.end(), 0.0f);
  std::fill(rumbleState.begin(), rumbleState.end(), 0.0);
  rumbleB0 = rumbleB1 = rumbleB2 = rumbleA1 = rumbleA2 = 0;
  rumbleCutoff = 0;

  elapsed = 0;
  decimationSum = 0;
  decimationCount = 0;
  previousDecimated = 0;
  emphasised = 0;
  previousMix = 1;
  transientAverage = 0;
  transientCount = 0;
  transientLatch = false;
  presenceLevel = presenceFloor = presencePeak = steadyAverage = steadyTime = 0;
  onsetCount = 0;
  // Speech counts as present for the first 0.2 s so that a clip that starts
  // with speech is not ducked.
  hangover = 0.2;
  active = true;
  presence = 1;
  speechLevel = 0;
  deEssGain = 1;
  levelingLevel = 0;
  levelingGain = 1;
}

uint64_t SpeechDenoise::VoiceState::StorageBytes() const {
  uint64_t bytes = 0;
  for (const auto* v : {&speechWeight, &presenceWeight, &lowWeight, &highWeight, &sibilanceWeight, &prevGain,
                        &isoFloor, &isoShort, &isoLong, &isoFluct, &isoPreTransient, &midPower, &sidePower,
                        &isoGain, &toneGain, &pitchHistory}) {
    bytes += BytesOf(*v);
  }
  return bytes + BytesOf(rumbleState);
}

void SpeechDenoise::VoiceState::FeedPitch(const float* input, int channelCount) {
  if (pitchHistory.empty() || channelCount < 1) return;
  const size_t size = pitchHistory.size();
  for (int i = 0; i < kHop; ++i) {
    double sum = 0;
    for (int c = 0; c < channelCount; ++c) sum += input[c * 512 + kHop + i];
    decimationSum += sum / channelCount;
    if (++decimationCount < decimation) continue;
    const double y = decimationSum / decimation;
    decimationSum = 0;
    decimationCount = 0;
    // A leaky first difference: removes DC and low rumble before the
    // autocorrelation.
    emphasised = (y - previousDecimated) + 0.97 * emphasised;
    previousDecimated = y;
    std::copy(pitchHistory.begin() + 1, pitchHistory.end(), pitchHistory.begin());
    pitchHistory[size - 1] = static_cast<float>(emphasised);
  }
}

float SpeechDenoise::VoiceState::Harmonicity() const {
  if (pitchWindow <= 0 || pitchHistory.size() < static_cast<size_t>(pitchWindow + maxLag)) return 0;
  const float* q = pitchHistory.data() + maxLag;  // q[j − L] stays inside the history
  double energy = 0;
  for (int j = 0; j < pitchWindow; ++j) energy += static_cast<double>(q[j]) * q[j];
  if (energy < pitchWindow * 1e-9) return 0;
  double best = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double c = 0;
    double lagged = 0;
    for (int j = 0; j < pitchWindow; ++j) {
      c += static_cast<double>(q[j]) * q[j - lag];
      lagged += static_cast<double>(q[j - lag]) * q[j - lag];
    }
    if (c <= 0) continue;
    best = std::max(best, c / std::sqrt(energy * lagged + 1e-20));
  }
  return static_cast<float>(std::min(best, 1.0));
}

bool SpeechDenoise::VoiceState::Presence(double level, double harmonicity, bool transient) {
  presenceLevel += cLevel * (level - presenceLevel);
  const double l = presenceLevel;
  if (l < presenceFloor) {
    presenceFloor += cFloorFall * (l - presenceFloor);
  } else {
    presenceFloor += (elapsed < 1.5 ? cFloorRiseEarly : cFloorRiseLate) * (l - presenceFloor);
  }
  if (l > presencePeak) {
    presencePeak = l;
  } else {
    presencePeak += cPeakDecay * (l - presencePeak);
  }
  steadyAverage += cSteady * (l - steadyAverage);

  bool steady = false;
  if (std::abs(l - steadyAverage) < 0.2 * steadyAverage) {
    steadyTime += hop;
    steady = steadyTime >= 0.2;
  } else {
    steadyTime = 0;
  }

  const bool speechLike = !transient && l > 1e-9 && l > presenceFloor * (active ? 1.6 : 2.5) &&
                          l > 0.001 * presencePeak && harmonicity >= 0.35 && !steady;
  bool answer = false;
  if (speechLike) {
    ++onsetCount;
    if (active || onsetCount >= onsetFrames) {
      hangover = 0.2;
      active = true;
      presence += cPresenceAttack * (1 - presence);
      return true;
    }
    answer = true;  // a speech onset not yet confirmed
  } else {
    onsetCount = 0;
  }
  hangover = std::max(hangover - hop, 0.0);
  active = hangover > 0;
  const double target = active ? 1.0 : 0.0;
  presence += (target > presence ? cPresenceAttack : cPresenceRelease) * (target - presence);
  return answer;
}

void SpeechDenoise::VoiceState::UpdateRumble(float cutoff, int rate) {
  if (cutoff == rumbleCutoff) return;
  if (cutoff <= 0 || rumbleCutoff <= 0) std::fill(rumbleState.begin(), rumbleState.end(), 0.0);
  rumbleCutoff = cutoff;
  if (cutoff <= 0) return;
  // Second-order Butterworth high-pass (Q = 1/√2), bilinear transform.
  const double fc = std::min(static_cast<double>(cutoff), 0.45 * rate);
  const double w = 2 * std::numbers::pi * fc / rate;
  const double cw = std::cos(w);
  const double alpha = std::sin(w) / std::numbers::sqrt2;
  const double a0 = 1 + alpha;
  rumbleB0 = (1 + cw) / 2 / a0;
  rumbleB2 = rumbleB0;
  rumbleB1 = -(1 + cw) / a0;
  rumbleA1 = -2 * cw / a0;
  rumbleA2 = (1 - alpha) / a0;
}

void SpeechDenoise::VoiceState::UpdateTone(const DenoiseSettings& s) {
  if (toneValid && s.clarityDb == toneClarity && s.warmthDb == toneWarmth && s.airDb == toneAir) return;
  for (size_t k = 0; k < toneGain.size(); ++k) {
    const double db = static_cast<double>(s.clarityDb) * presenceWeight[k] +
                      static_cast<double>(s.warmthDb) * lowWeight[k] +
                      static_cast<double>(s.airDb) * highWeight[k];
    toneGain[k] = static_cast<float>(std::pow(10.0, db / 20));
  }
  toneClarity = s.clarityDb;
  toneWarmth = s.warmthDb;
  toneAir = s.airDb;
  toneValid = true;
}

void SpeechDenoise::VoiceState::Isolate(const DenoiseSettings& s, const float* m, const float* spectrum0,
                                        const float* spectrum1, float* gains) {
  const float rejection = s.musicRejection;
  const float floor = rejection > 0 ? static_cast<float>(std::pow(10.0, -2.0 * rejection)) : 1.0f;

  // A broadband rise of the transient band marks a percussive hit.
  double bandPower = 0;
  float bandPeak = 0;
  for (int k = bin300; k <= bin8000; ++k) {
    const float p = m[k] * m[k];
    bandPower += p;
    bandPeak = std::max(bandPeak, p);
  }
  const int bandWidth = bin8000 - bin300 + 1;
  bool transient = false;
  if (bandPower <= 6.3 * transientAverage) {
    transientCount = 0;
    transientLatch = false;
    transientAverage += cTransient * (bandPower - transientAverage);
  } else if (rejection > 0 && !transientLatch && elapsed >= 0.05 && bandPeak < 12 * bandPower / bandWidth) {
    if (++transientCount >= transientFrames) transientLatch = true;
    transient = true;
  } else {
    transientAverage += cTransient * (bandPower - transientAverage);
  }

  const bool stereo = spectrum0 != nullptr && spectrum1 != nullptr;
  const float focus = s.centerFocus;
  double speechEnergy = 0;
  for (int k = 0; k < kBins; ++k) {
    isoShort[k] += cIsoShort * (m[k] - isoShort[k]);
    isoLong[k] += cIsoLong * (isoShort[k] - isoLong[k]);
    const float fluct = std::min(std::abs(isoShort[k] - isoLong[k]) / (isoLong[k] + 1e-9f), 2.0f);
    isoFluct[k] += cIsoFluct * (fluct - isoFluct[k]);
    // Steady bins raise their floor quickly, fluctuating ones slowly.
    if (isoShort[k] < isoFloor[k]) {
      isoFloor[k] += cIsoFloorFall * (isoShort[k] - isoFloor[k]);
    } else {
      const float rise = cIsoFloorRise * std::clamp(1 - 4 * isoFluct[k], 0.0f, 1.0f) + cIsoFloorRiseSlow;
      isoFloor[k] += rise * (isoShort[k] - isoFloor[k]);
    }

    const float r = 1.15f * isoFloor[k] / (std::max(isoShort[k], m[k] / 1.6f) + 1e-9f);
    float v = std::sqrt(std::max(1 - r * r, 0.0f));
    if (transient) {
      v *= std::min((2 * isoPreTransient[k] + 1e-9f) / (m[k] + 1e-9f), 1.0f);
    } else {
      isoPreTransient[k] += cTransient * (m[k] - isoPreTransient[k]);
    }
    v *= 1 - rejection * (1 - speechWeight[k]);
    float w = std::max(v, floor);

    if (stereo) {
      const float re0 = spectrum0[k], im0 = spectrum0[512 + k];
      const float re1 = spectrum1[k], im1 = spectrum1[512 + k];
      const float mid = (re0 + re1) * (re0 + re1) + (im0 + im1) * (im0 + im1);
      const float side = (re0 - re1) * (re0 - re1) + (im0 - im1) * (im0 - im1);
      midPower[k] += cStereo * (mid - midPower[k]);
      sidePower[k] += cStereo * (side - sidePower[k]);
      if (focus > 0) {
        const double centre = std::max(static_cast<double>(midPower[k]) - sidePower[k], 0.0) /
                              (static_cast<double>(midPower[k]) + sidePower[k] + 1e-20);
        w = std::min(w, static_cast<float>(std::max(std::pow(centre, 2.0 * focus), 0.01)));
      }
    }

    isoGain[k] += (w > isoGain[k] ? cGainAttack : cGainRelease) * (w - isoGain[k]);
    if (k >= bin150 && k <= bin4000) {
      const double d = static_cast<double>(isoGain[k]) * m[k] * gains[k];
      speechEnergy += d * d;
    }
  }

  Presence(speechEnergy / 65536, Harmonicity(), transient);
  const float duck = static_cast<float>(std::pow(10.0, -30.0 * s.pauseDucking * (1 - presence) / 20));
  for (int k = 0; k < kBins; ++k) gains[k] *= duck * isoGain[k];
}

void SpeechDenoise::VoiceState::Enhance(const DenoiseSettings& s, const float* m, float* gains) {
  UpdateTone(s);
  double speechEnergy = 0;
  double sibilance = 0;
  for (int k = 0; k < kBins; ++k) {
    const double d = static_cast<double>(m[k]) * gains[k];
    if (k >= bin150 && k <= bin4000) speechEnergy += d * d;
    sibilance += d * d * sibilanceWeight[k];
  }
  const double level = speechEnergy / 65536;
  const bool speech = Presence(level, Harmonicity(), false);
  if (speech) speechLevel += (level > speechLevel ? cSpeechRise : cSpeechFall) * (level - speechLevel);

  double deEssTarget = 1;
  if (s.deEss > 0 && speechLevel > 0) {
    const double q = (sibilance / 65536) / (0.04 * speechLevel);
    if (q > 1) deEssTarget = std::pow(10.0, -s.deEss * std::min(10 * std::log10(q), 15.0) / 20);
  }
  // Drops at once, recovers with the release constant.
  if (deEssTarget < deEssGain) {
    deEssGain = deEssTarget;
  } else {
    deEssGain += cDeEssRelease * (deEssTarget - deEssGain);
  }

  if (speech) {
    if (levelingLevel == 0) {
      levelingLevel = level;
    } else {
      levelingLevel += (level > levelingLevel ? cLevelRise : cLevelFall) * (level - levelingLevel);
    }
  }
  double levelTarget = 1;
  if (s.leveling > 0 && levelingLevel > 0) {
    levelTarget =
        std::pow(10.0, s.leveling * std::clamp(10 * std::log10(0.0158 / levelingLevel), -12.0, 12.0) / 20);
  }
  levelingGain += cLevelGain * (levelTarget - levelingGain);
  // Boosts happen only while speech is present.
  const double applied = levelingGain > 1 ? 1 + (levelingGain - 1) * presence : levelingGain;

  const float deEss = static_cast<float>(deEssGain);
  for (int k = 0; k < kBins; ++k) {
    gains[k] *= static_cast<float>(applied) * toneGain[k] * (1 + (deEss - 1) * sibilanceWeight[k]);
  }
}

}  // namespace zo::dsp
