#pragma once
// SpeechDenoise::VoiceState: the voice model the speech denoiser owns. It
// keeps the core's smoothed gains and rumble filter, tracks pitch on a
// decimated copy of the input, decides frame by frame whether speech is
// present, and shapes the core's per-bin gains for isolate voice (mode 1) and
// enhance voice (mode 2).
//
// Everything is per 256-sample hop; a smoothing step with time constant τ is
// x += (1 − e^(−hop/τ))·(target − x). Vectors are sized by `Prepare`; nothing
// else allocates. Fields are open because the denoiser drives them directly.

#include <cstdint>
#include <vector>

#include "zo/audio/speech_denoise.h"

namespace zo::dsp {

struct SpeechDenoise::VoiceState {
  static constexpr int kBins = 257;

  // --- Derived by Prepare from the rate and channel count.
  int sampleRate = 0;
  int channels = 0;
  double hop = 0;               // seconds per hop
  int bin150 = 0, bin4000 = 0;  // the speech band
  int bin300 = 0, bin8000 = 0;  // the transient band, never beyond bin 256
  int decimation = 1;
  int pitchWindow = 0;
  int minLag = 0, maxLag = 0;
  int transientFrames = 0;
  int onsetFrames = 0;

  // Smoothing coefficients for one hop.
  float cIsoShort = 0, cIsoLong = 0, cIsoFluct = 0, cIsoFloorRise = 0, cIsoFloorRiseSlow = 0,
        cIsoFloorFall = 0;
  float cTransient = 0, cStereo = 0, cGainAttack = 0, cGainRelease = 0;
  double cFloorFall = 0, cFloorRiseEarly = 0, cFloorRiseLate = 0, cPeakDecay = 0, cLevel = 0, cSteady = 0;
  double cPresenceAttack = 0, cPresenceRelease = 0, cDeEssRelease = 0, cSpeechRise = 0, cSpeechFall = 0;
  double cLevelRise = 0, cLevelFall = 0, cLevelGain = 0;

  // Per-bin weights.
  std::vector<float> speechWeight, presenceWeight, lowWeight, highWeight, sibilanceWeight;

  // --- State vectors (257 values each).
  std::vector<float> prevGain;  // the core's smoothed gains
  std::vector<float> isoFloor, isoShort, isoLong, isoFluct, isoPreTransient;
  std::vector<float> midPower, sidePower, isoGain;
  std::vector<float> toneGain;      // kept across resets
  std::vector<float> pitchHistory;  // pitchWindow + maxLag decimated samples, oldest first

  // The rumble high-pass: two states per channel, five coefficients and the
  // cutoff they were made for.
  std::vector<double> rumbleState;
  double rumbleB0 = 0, rumbleB1 = 0, rumbleB2 = 0, rumbleA1 = 0, rumbleA2 = 0;
  double rumbleCutoff = 0;

  // --- Scalars.
  double elapsed = 0;
  double decimationSum = 0;
  int decimationCount = 0;
  double previousDecimated = 0;
  double emphasised = 0;
  double previousMix = 1;
  double transientAverage = 0;
  int transientCount = 0;
  bool transientLatch = false;
  double presenceLevel = 0, presenceFloor = 0, presencePeak = 0, steadyAverage = 0, steadyTime = 0;
  int onsetCount = 0;
  double hangover = 0.2;
  bool active = true;
  double presence = 1;
  double speechLevel = 0;
  double deEssGain = 1;
  double levelingLevel = 0;
  double levelingGain = 1;
  // The clarity, warmth and air toneGain was made for (not reset).
  float toneClarity = 0, toneWarmth = 0, toneAir = 0;
  bool toneValid = false;

  // Derives the table for the format, sizes and fills every vector, then Reset.
  void Prepare(int rate, int channelCount);
  // The reset values of every state but toneGain.
  void Reset();
  // Bytes held by the vectors.
  uint64_t StorageBytes() const;

  // Feeds the newer 256 samples of each channel of `input` (channels x 512).
  void FeedPitch(const float* input, int channelCount);
  // The pitch strength of the latest window, 0 to 1.
  float Harmonicity() const;
  // The speech decision of one frame; updates presence.
  bool Presence(double level, double harmonicity, bool transient);
  // Redesigns the rumble filter when the cutoff changed.
  void UpdateRumble(float cutoff, int rate);
  // Recomputes toneGain when clarity, warmth or air changed.
  void UpdateTone(const DenoiseSettings& settings);
  // Mode 1: shapes `gains` from the magnitudes and, with two channels, the
  // two channel spectra (512 real then 512 imaginary values each, or null).
  void Isolate(const DenoiseSettings& settings, const float* magnitudes, const float* spectrum0,
               const float* spectrum1, float* gains);
  // Mode 2: tone, de-essing and levelling.
  void Enhance(const DenoiseSettings& settings, const float* magnitudes, float* gains);
  // Advances the clock by one hop.
  void Advance() { elapsed += hop; }
};

}  // namespace zo::dsp
