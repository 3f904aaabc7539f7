#include "reelmint/engine/audio_rate_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "reelmint/engine/clip_block_mix.h"
#include "reelmint/media/audio_decoder.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/media_item.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {
}  // namespace

bool NeedsPitchPreservingTempo(const rmt::project::Clip& clip) {
  return clip.preservePitch && clip.rate.num != 0 && clip.rate.den != 0 && clip.rate.num != clip.rate.den;
}

bool SampleAudioClipAtRate(rmt::media::AudioDecoder& decoder, rmt::project::MediaAudioChannels channelUse,
                           const rmt::project::Clip& clip, int32_t sampleRate, int32_t channels,
                           int64_t position, int64_t step, int64_t frames, float* out,
                           std::vector<float>& sourceScratch, std::vector<double>& positionScratch,
                           AudioRateWindow& window, std::string& error, int64_t readAhead) {
  window = AudioRateWindow{};
  error.clear();
  if (channels < 1 || sampleRate < 1 || frames <= 0 || out == nullptr) return true;
  std::fill_n(out, frames * channels, 0.0f);
  positionScratch.assign(static_cast<size_t>(frames), 0.0);
  const int64_t h = step == 0 ? 1 : step;
  const int64_t S = zo::TicksToSamples(clip.timelineStart, sampleRate);
  const int64_t E = zo::TicksToSamples(clip.timelineStart + clip.timelineDuration, sampleRate);
  for (int64_t i = 0; i < frames; ++i) {
    const int64_t q = position + h * i;
    if (q < S || q >= E) continue;
    if (window.first < 0) window.first = static_cast<int32_t>(i);
    window.last = static_cast<int32_t>(i);
  }
  if (window.first < 0) return true;
  const int64_t qa = position + h * window.first, qb = position + h * window.last;
  window.startPosition = std::min(qa, qb);
  window.endPosition = std::max(qa, qb);

  const int64_t A = zo::TicksToSamples(clip.sourceIn, sampleRate);
  const int64_t B = zo::TicksToSamples(clip.sourceOut, sampleRate);
  if (A >= B) {
    window = AudioRateWindow{};
    return true;
  }
  const double v = (clip.rate.num == 0 || clip.rate.den == 0)
                       ? 1.0
                       : std::fabs(static_cast<double>(clip.rate.num) / static_cast<double>(clip.rate.den));
  const double K = v * std::fabs(static_cast<double>(h));
  const bool forward = (h < 0) == clip.reverse;

  // Per qualifying frame: its source position and needed span [lo, hi).
  std::vector<int64_t> spanLo(static_cast<size_t>(frames), 0), spanHi(static_cast<size_t>(frames), 0);
  int64_t lowest = B, highest = A;
  for (int64_t i = window.first; i <= window.last; ++i) {
    const int64_t q = position + h * (readAhead + i);
    if (q < S || q >= E) continue;
    double p = clip.reverse ? static_cast<double>(B - 1) - v * static_cast<double>(q - S)
                            : static_cast<double>(A) + v * static_cast<double>(q - S);
    p = std::clamp(p, static_cast<double>(A), static_cast<double>(B - 1));
    positionScratch[i] = p;
    int64_t lo, hi;
    if (K < 1.0) {
      lo = static_cast<int64_t>(std::floor(p));
      hi = std::min(lo + 1, B - 1) + 1;
    } else if (forward) {
      lo = static_cast<int64_t>(std::floor(p));
      hi = static_cast<int64_t>(std::ceil(p + K));
    } else {
      lo = static_cast<int64_t>(std::floor(p - K)) + 1;
      hi = static_cast<int64_t>(std::floor(p)) + 1;
    }
    lo = std::clamp(lo, A, B);
    hi = std::clamp(hi, A, B);
    if (hi <= lo) hi = lo + 1 <= B ? lo + 1 : lo;
    spanLo[i] = lo;
    spanHi[i] = hi;
    lowest = std::min(lowest, lo);
    highest = std::max(highest, hi);
  }
  if (highest <= lowest) return true;

  if (!decoder.Seek(zo::detail::MulDivRound(lowest, zo::kTicksPerSecond, sampleRate))) {
    error = decoder.LastError();
    return false;
  }
  const int64_t need = highest - lowest;
  sourceScratch.resize(static_cast<size_t>(need * channels));
  const int64_t got = decoder.ReadFrames(sourceScratch.data(), need);
  if (got <= 0 && !decoder.LastError().empty()) {
    error = decoder.LastError();
    return false;
  }
  if (got > 0) ApplyAudioChannelInterpretation(channelUse, sourceScratch.data(), static_cast<uint64_t>(got), channels);
  const int64_t readEnd = lowest + std::max<int64_t>(got, 0);

  for (int64_t i = window.first; i <= window.last; ++i) {
    if (spanHi[i] <= spanLo[i]) continue;
    float* f = out + i * channels;
    if (K < 1.0) {
      const int64_t s0 = spanLo[i];
      if (s0 >= readEnd) continue;
      int64_t s1 = std::min(s0 + 1, B - 1);
      if (s1 >= readEnd) s1 = s0;
      const double frac = positionScratch[i] - std::floor(positionScratch[i]);
      const float* a = sourceScratch.data() + (s0 - lowest) * channels;
      const float* b = sourceScratch.data() + (s1 - lowest) * channels;
      for (int c = 0; c < channels; ++c)
        f[c] = static_cast<float>(a[c] + (static_cast<double>(b[c]) - a[c]) * frac);
    } else {
      const int64_t hi = std::min(spanHi[i], readEnd);
      if (hi <= spanLo[i]) continue;
      for (int c = 0; c < channels; ++c) {
        double sum = 0.0;
        for (int64_t s = spanLo[i]; s < hi; ++s) sum += sourceScratch[(s - lowest) * channels + c];
        f[c] = static_cast<float>(sum / static_cast<double>(hi - spanLo[i]));
      }
    }
  }
  return true;
}

}  // namespace rmt::engine
