#include "reelmint/engine/clip_block_mix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "reelmint/engine/audio_transitions.h"
#include "reelmint/project/clip.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {

using rmt::project::Clip;

float DbToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

long long TickOf(long long samples, int32_t sampleRate) {
  if (sampleRate < 1) return 0;
  return zo::detail::MulDivRound(samples, zo::kTicksPerSecond, sampleRate);
}

// The clip's own fade formula on other fade lengths (those of a live patch).
double OverlayFadeGain(const Clip& clip, long long fadeIn, long long fadeOut, long long tick) {
  const long long t = std::clamp(tick, 0LL, std::max(0LL, clip.timelineDuration));
  double in = 1.0;
  const long long intoFade = t + clip.fadeInOffset;
  if (fadeIn >= 1 && intoFade < fadeIn) in = static_cast<double>(intoFade) / static_cast<double>(fadeIn);
  double out = 1.0;
  const long long remain = std::max(0LL, clip.timelineDuration + clip.fadeOutBeyond - t);
  if (fadeOut > 0 && remain < fadeOut) out = static_cast<double>(remain) / static_cast<double>(fadeOut);
  return in * out;
}

struct MixSetup {
  const zo::Curve* level = nullptr;
  const zo::Curve* pan = nullptr;
  bool overlayFades = false;
  long long fadeIn = 0;
  long long fadeOut = 0;
  // Outer ratio of a patch on the nesting clip.
  bool hasOuter = false;
  bool outerConstant = false;
  float outerRatio = 1.0f;
  const zo::Curve* patchGain = nullptr;
};

MixSetup Choose(const AudioClipMixJob& job) {
  MixSetup s;
  const Clip& clip = *job.clip;
  s.level = &clip.audio.gainDb;
  s.pan = &clip.audio.pan;
  const OverlayScratch* o = job.overlay;
  if (o != nullptr && job.outerClipId == 0) {
    if (o->gain != nullptr) s.level = o->gain;
    if (o->pan != nullptr) s.pan = o->pan;
    s.overlayFades = true;
    s.fadeIn = o->fadeIn;
    s.fadeOut = o->fadeOut;
  } else if (o != nullptr && job.outerGain != nullptr && o->gain != nullptr) {
    s.hasOuter = true;
    s.patchGain = o->gain;
    if (o->gain->keys.empty() && job.outerGain->keys.empty()) {
      s.outerConstant = true;
      s.outerRatio = DbToGain(o->gain->constant - job.outerGain->constant);
    }
  }
  return s;
}

float FadeAt(const AudioClipMixJob& job, const MixSetup& s, long long clipTick) {
  if (s.overlayFades) return static_cast<float>(OverlayFadeGain(*job.clip, s.fadeIn, s.fadeOut, clipTick));
  return static_cast<float>(job.clip->FadeGain(clipTick));
}

void MixPerFrame(const AudioClipMixJob& job, const MixSetup& s) {
  const Clip& clip = *job.clip;
  const auto& levels = clip.audio.channelLevels;
  const int32_t ch = job.channels;
  const bool levelKeyed = !s.level->keys.empty();
  const bool panKeyed = !s.pan->keys.empty();
  const float constLevel = DbToGain(s.level->constant);
  const auto constPan = AudioPanGainsFor(s.pan->constant);
  const bool useTransitions = job.transitions != nullptr && job.transitions->count > 0;
  for (uint64_t i = 0; i < job.frames; ++i) {
    const long long offset = job.step * static_cast<long long>(i);
    const long long clipTick = TickOf(job.position - job.clipStart + offset, job.sampleRate);
    const long long seqTick = TickOf(job.position + offset, job.sampleRate);
    const float level = levelKeyed ? DbToGain(s.level->Evaluate(clipTick)) : constLevel;
    const float fade = FadeAt(job, s, clipTick);
    const float transition =
        useTransitions ? EvaluateAudioTransitionGain(*job.transitions, clip.id, seqTick) : 1.0f;
    float w = transition * fade * level;
    if (s.hasOuter) {
      if (s.outerConstant) {
        w *= s.outerRatio;
      } else {
        const long long local = seqTick - job.outerStart;
        w *= DbToGain(s.patchGain->Evaluate(local) - job.outerGain->Evaluate(local));
      }
    }
    const float* src = job.source + i * static_cast<uint64_t>(ch);
    float* dst = job.bus + i * static_cast<uint64_t>(ch);
    if (ch == 1) {
      if (!levels.empty()) w *= static_cast<float>(levels[0]);
      dst[0] = std::fma(src[0], w, dst[0]);
      continue;
    }
    const auto pan = panKeyed ? AudioPanGainsFor(s.pan->Evaluate(clipTick)) : constPan;
    for (int32_t j = 0; j < ch; ++j) {
      float g = w;
      if (static_cast<size_t>(j) < levels.size()) g *= static_cast<float>(levels[static_cast<size_t>(j)]);
      if (j == 0) g *= pan.first;
      if (j == 1) g *= pan.second;
      dst[j] = std::fma(src[j], g, dst[j]);
    }
  }
}

bool Valid(const AudioClipMixJob& job) {
  return job.clip != nullptr && job.source != nullptr && job.bus != nullptr && job.frames != 0 &&
         job.channels >= 1;
}

}  // namespace

OverlayScratch::OverlayScratch() {
  gainStorage.keys.reserve(kOverlayCurveKeyLimit);
  panStorage.keys.reserve(kOverlayCurveKeyLimit);
}

std::pair<float, float> AudioPanGainsFor(double pan) {
  const double p = std::min(pan / 100.0, 1.0);
  const double angle = p < -1.0 ? 0.0 : (p + 1.0) * std::numbers::pi / 4.0;
  return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

void MixAudioClipBlockPerFrame(const AudioClipMixJob& job) {
  if (!Valid(job)) return;
  MixPerFrame(job, Choose(job));
}

void MixAudioClipBlock(const AudioClipMixJob& job) {
  if (!Valid(job)) return;
  const MixSetup s = Choose(job);
  const Clip& clip = *job.clip;
  const bool hasTransitions = job.transitions != nullptr && job.transitions->count > 0;
  if (job.overlay != nullptr || hasTransitions || !s.level->keys.empty() || !s.pan->keys.empty() ||
      job.channels > 8) {
    MixPerFrame(job, s);
    return;
  }
  const long long firstTick = TickOf(job.position - job.clipStart, job.sampleRate);
  const long long lastTick =
      TickOf(job.position - job.clipStart + job.step * static_cast<long long>(job.frames - 1), job.sampleRate);
  if (clip.FadeGain(firstTick) != 1.0 || clip.FadeGain(lastTick) != 1.0) {
    MixPerFrame(job, s);
    return;
  }
  // Constant block: the same float steps as the per-frame path, worked out once.
  const float w = 1.0f * 1.0f * DbToGain(s.level->constant);
  const auto& levels = clip.audio.channelLevels;
  const int32_t ch = job.channels;
  float g[8];
  if (ch == 1) {
    g[0] = levels.empty() ? w : w * static_cast<float>(levels[0]);
  } else {
    const auto pan = AudioPanGainsFor(s.pan->constant);
    for (int32_t j = 0; j < ch; ++j) {
      float v = w;
      if (static_cast<size_t>(j) < levels.size()) v *= static_cast<float>(levels[static_cast<size_t>(j)]);
      if (j == 0) v *= pan.first;
      if (j == 1) v *= pan.second;
      g[j] = v;
    }
  }
  const uint64_t n = job.frames * static_cast<uint64_t>(ch);
  for (uint64_t k = 0; k < n; k += static_cast<uint64_t>(ch)) {
    for (int32_t j = 0; j < ch; ++j) job.bus[k + j] = std::fma(job.source[k + j], g[j], job.bus[k + j]);
  }
}

void ApplyAudioChannelInterpretation(rmt::project::MediaAudioChannels interpretation, float* samples,
                                     uint64_t frames, int32_t channels) {
  using rmt::project::MediaAudioChannels;
  if (samples == nullptr || frames == 0 || channels < 1) return;
  if (interpretation == MediaAudioChannels::Source || interpretation == MediaAudioChannels::Stereo) return;
  const auto ch = static_cast<uint64_t>(channels);
  for (uint64_t i = 0; i < frames; ++i) {
    float* f = samples + i * ch;
    if (interpretation == MediaAudioChannels::Mono) {
      double sum = 0.0;
      for (uint64_t j = 0; j < ch; ++j) sum += f[j];
      const auto avg = static_cast<float>(sum / static_cast<double>(channels));
      for (uint64_t j = 0; j < ch; ++j) f[j] = avg;
    } else if (interpretation == MediaAudioChannels::Right) {
      if (ch < 2) return;
      for (uint64_t j = 0; j < ch; ++j) f[j] = f[1];
    } else {
      for (uint64_t j = 1; j < ch; ++j) f[j] = f[0];
    }
  }
}

}  // namespace rmt::engine
