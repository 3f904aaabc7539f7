// The render side of the playback worker: chunks of mixed output, decoder
// opening and reuse, the loop rewind, the seams and the boundary tests.

#include <algorithm>
#include <cmath>
#include <string>

#include "reelmint/engine/audio_playback_engine_impl.h"
#include "reelmint/engine/audio_rate_reader.h"
#include "reelmint/engine/audio_transitions.h"
#include "reelmint/engine/clip_block_source.h"
#include "reelmint/engine/playback_seam.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {

using Clock = std::chrono::steady_clock;
using rmt::project::Clip;

int64_t CeilDiv(int64_t a, int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }

int64_t CeilDiv(int64_t a, double b) { return static_cast<int64_t>(std::ceil(static_cast<double>(a) / b)); }

bool PlaysAtNormalSpeed(const Clip& clip) { return clip.rate.num == clip.rate.den && !clip.reverse; }

// Adds the live-mix overlay and the outer nesting fields of a clip plan to a
// mix job, counting a hit when a patch is found and a miss when a stable slot
// for the key could not be read.
void ApplyLiveMixOverlay(const LiveMixPatchBank& bank, OverlayScratch& scratch, std::atomic<uint64_t>& hits,
                         std::atomic<uint64_t>& misses, AudioClipMixJob& job, const AudioClipPlan& plan) {
  job.outerClipId = plan.outerClipId;
  job.outerGain = plan.outerClipId != 0 ? &plan.outerGain : nullptr;
  job.outerStart = plan.outerStart;
  job.outerFadeIn = plan.outerFadeIn;
  job.outerFadeOut = plan.outerFadeOut;
  const uint64_t key = plan.outerClipId != 0 ? plan.outerClipId : plan.clip.id;
  job.overlay = bank.Find(key, &scratch);
  if (job.overlay != nullptr) {
    ++hits;
  } else if (bank.HasSlot(key)) {
    ++misses;
  }
}

}  // namespace

bool AudioPlaybackEngine::Impl::SessionSuperseded() const {
  return sessionGeneration_ == 0 || sessionGeneration_ != requestGeneration_.load();
}

int64_t AudioPlaybackEngine::Impl::StepFrames() const {
  const double r = std::fabs(rate_);
  if (r < 1.0) return 1;
  return std::max<int64_t>(std::llround(r), 1);
}

int64_t AudioPlaybackEngine::Impl::TimelineDistance() const {
  return Forward() ? endBound_ - cursor_ : cursor_ - startBound_;
}

int64_t AudioPlaybackEngine::Impl::RateFramePosition(int64_t j) const {
  const int64_t n = StepFrames();
  return Forward() ? cursor_ + j * n : cursor_ - 1 - j * n;
}

bool AudioPlaybackEngine::Impl::AtTimelineBoundary() const { return TimelineDistance() <= 0; }

bool AudioPlaybackEngine::Impl::AtPlaybackBoundary() const {
  if (TimelineDistance() > 0) return false;
  if (std::fabs(rate_) >= 1.0 || tempoDrained_) return true;
  return tempo_.OutputFinished() && tempo_.PendingFrames() == 0;
}

int64_t AudioPlaybackEngine::Impl::RemainingOutputFrames() const {
  const double r = std::fabs(rate_);
  const int64_t d = TimelineDistance();
  if (r >= 1.0) return d <= 0 ? 0 : CeilDiv(d, StepFrames());
  const int64_t pending = tempo_.PendingFrames();
  if (d > 0) return pending + CeilDiv(d, r);
  if (pending > 0) return pending;
  return !tempo_.OutputFinished() && !tempoDrained_ ? chunkFrames_ : 0;
}

int64_t AudioPlaybackEngine::Impl::SessionOutputFrames() const {
  const int64_t d = Forward() ? endBound_ - startFrame_ : startFrame_ - startBound_;
  if (d <= 0) return 0;
  const double r = std::fabs(rate_);
  if (r < 1.0) return CeilDiv(d, std::max(r, 0.25));
  return CeilDiv(d, StepFrames());
}

float AudioPlaybackEngine::Impl::SeamGain(int64_t framesToLoopEnd) {
  const int64_t f = fadeFrames_;
  if (f <= 0) return 1.0f;
  float gain = looping_ ? LoopFadeOutGain(framesToLoopEnd, f) : 1.0f;
  if (fadeInRemaining_ > 0) {
    gain *= StartFadeInGain(fadeInRemaining_, f);
    --fadeInRemaining_;
  }
  return gain;
}

void AudioPlaybackEngine::Impl::ApplyOutputSeam(float* block, int64_t frames) {
  const int64_t f = fadeFrames_;
  if (f < 1) return;
  const int64_t pending = tempo_.PendingFrames();
  const int64_t d = TimelineDistance();
  const int64_t after = d >= 1 ? pending + CeilDiv(d, std::max(std::fabs(rate_), 0.25)) : pending;
  const int32_t ch = plan_.channels;
  for (int64_t i = 0; i < frames; ++i) {
    float gain = looping_ ? LoopFadeOutGain(frames + after - i, f) : 1.0f;
    if (fadeInRemaining_ > 0) {
      gain *= StartFadeInGain(fadeInRemaining_, f);
      --fadeInRemaining_;
    }
    if (gain == 1.0f) continue;
    float* frame = block + i * ch;
    for (int32_t c = 0; c < ch; ++c) frame[c] *= gain;
  }
}

bool AudioPlaybackEngine::Impl::WriteTempoOutput(int64_t frames) {
  if (SessionSuperseded()) return false;
  const int32_t ch = plan_.channels;
  ApplyOutputSeam(tempoOutput_.data(), frames);
  limiter_.ProcessBlock(tempoOutput_.data(), frames, ch);
  const uint64_t written = ring_->Write(tempoOutput_.data(), static_cast<uint64_t>(frames));
  if (!looping_ && tempo_.OutputFinished() && tempo_.PendingFrames() == 0) ring_->endOfStream.store(true);
  return written > 0;
}

bool AudioPlaybackEngine::Impl::EnsureDecoderOpen(DecoderState& state) {
  if (state.opened) return true;
  if (state.openAttempted) return false;
  state.openAttempted = true;
  ++decoderOpenAttempts_;
  const auto begin = Clock::now();
  const uint64_t g = sessionGeneration_;
  auto cancel = [this, g] { return requestGeneration_.load() != g; };

  if (std::unique_ptr<DecoderState> kept = TakeRetainedDecoder(state.source)) {
    state.decoder = std::move(kept->decoder);
    state.decoder.SetCancelCheck(cancel);
    state.opened = true;
    ++reusedDecoders_;
    decoderOpenMicros_ += MicrosSince(begin);
    return true;
  }
  const int32_t ch = plan_.channels;
  state.opened = state.decoder.Open(state.clipPlan.media, state.clipPlan.clip.streamIndex, plan_.sampleRate, ch,
                                    sessionCache_, cancel);
  decoderOpenMicros_ += MicrosSince(begin);
  if (state.decoder.WasCanceled()) {
    ++cancelledDecodes_;
    return false;
  }
  if (!state.opened && !state.decoder.LastError().empty()) SetError(state.decoder.LastError(), false);
  return state.opened;
}

void AudioPlaybackEngine::Impl::FillMixJob(AudioClipMixJob& job, const DecoderState& state) {
  job.clip = &state.clipPlan.clip;
  job.channels = plan_.channels;
  job.sampleRate = plan_.sampleRate;
  job.clipStart = zo::TicksToSamples(state.clipPlan.clip.timelineStart, plan_.sampleRate);
  ApplyLiveMixOverlay(liveMix_, overlayScratch_, liveMixHits_, liveMixMisses_, job, state.clipPlan);
}

bool AudioPlaybackEngine::Impl::MixDefaultSpeedClip(DecoderState& state, int64_t from, int64_t to) {
  if (!EnsureDecoderOpen(state)) return !SessionSuperseded();
  const Clip& clip = state.clipPlan.clip;
  const auto channelUse = state.clipPlan.media.interpretation.audioChannels;
  const int32_t sr = plan_.sampleRate;
  const int32_t ch = plan_.channels;
  const int64_t clipStart = zo::TicksToSamples(clip.timelineStart, sr);
  const int64_t latency = AudioEffectLatencyFrames(clip, sr, ch);
  rmt::media::AudioDecoder& decoder = state.decoder;
  const auto interrupted = [&] {
    if (decoder.WasCanceled()) {
      ++cancelledDecodes_;
      return true;
    }
    return SessionSuperseded();
  };

  if (from != state.nextFrame) {
    if (!SeekClipDecoderToFrame(decoder, state.decodeClip, from, sr)) {
      if (interrupted()) return false;
      state.opened = false;
      SetError(decoder.LastError(), false);
      return true;
    }
    state.effects.Reset();
    if (latency > 0) {
      PrimeAudioEffects(state.effects, clip, AudioBlockTime{from - clipStart, 1, sr}, latency, ch, state.preRoll,
                        [&](float* out, int64_t frames) {
                          const int64_t got = std::max<int64_t>(decoder.ReadFrames(out, frames), 0);
                          std::fill(out + got * ch, out + frames * ch, 0.0f);
                          ApplyAudioChannelInterpretation(channelUse, out, static_cast<uint64_t>(frames), ch);
                          return true;
                        });
      if (interrupted()) return false;
    }
  }

  const int64_t wanted = to - from;
  const int64_t got = std::max<int64_t>(decoder.ReadFrames(clipBuffer_.data(), wanted), 0);
  if (interrupted()) return false;
  if (got == 0 && !decoder.LastError().empty()) {
    state.nextFrame = from;
    state.opened = false;
    SetError(decoder.LastError(), false);
    return true;
  }
  int64_t count = got;
  if (latency > 0 && got < wanted) {
    std::fill(clipBuffer_.begin() + got * ch, clipBuffer_.begin() + wanted * ch, 0.0f);
    count = wanted;
  }
  state.nextFrame = from + count;
  if (count == 0) return true;
  ApplyAudioChannelInterpretation(channelUse, clipBuffer_.data(), static_cast<uint64_t>(count), ch);
  state.effects.Process(clip, AudioBlockTime{from - clipStart, 1, sr}, clipBuffer_.data(), count, ch);

  const ActiveAudioTransitions active =
      FindActiveAudioTransitions(plan_.transitions, clip.id, TimelineFramesToTicks(from, sr),
                                 TimelineFramesToTicks(from + count, sr));
  AudioClipMixJob job;
  FillMixJob(job, state);
  job.source = clipBuffer_.data();
  job.bus = mixBuffer_.data() + (from - cursor_) * ch;
  job.frames = static_cast<uint64_t>(count);
  job.position = from;
  job.step = 1;
  job.transitions = &active;
  MixAudioClipBlock(job);
  return true;
}

bool AudioPlaybackEngine::Impl::RenderChunk() {
  if (SessionSuperseded()) return false;
  if (rateRendering_) return RenderRateChunk();
  if (ring_ == nullptr || cursor_ >= endBound_) return false;
  const int32_t ch = plan_.channels;
  const int64_t k = std::min<int64_t>(endBound_ - cursor_, chunkFrames_);
  std::fill_n(mixBuffer_.begin(), k * ch, 0.0f);

  for (const auto& state : decoders_) {
    const Clip& clip = state->clipPlan.clip;
    if (!clip.enabled || !PlaysAtNormalSpeed(clip)) continue;
    const ClipFrameSpan span = ClipTimelineFrames(state->decodeClip, plan_.sampleRate);
    const int64_t a = std::max(span.start, cursor_);
    const int64_t b = std::min(span.end, cursor_ + k);
    if (a >= b) continue;
    if (!MixDefaultSpeedClip(*state, a, b)) return false;
  }

  const int64_t grainLength = endBound_ - startFrame_;
  for (int64_t i = 0; i < k; ++i) {
    const float gain = grain_ && grainLength > 0 ? GrainWindowGain(cursor_ - startFrame_ + i, grainLength)
                                                 : SeamGain(endBound_ - cursor_ - i);
    float* frame = mixBuffer_.data() + i * ch;
    for (int32_t c = 0; c < ch; ++c) frame[c] = limiter_.Limit(frame[c] * gain, c);
  }

  if (SessionSuperseded()) return false;
  const uint64_t written = ring_->Write(mixBuffer_.data(), static_cast<uint64_t>(k));
  cursor_ += static_cast<int64_t>(written);
  if (cursor_ >= endBound_ && !looping_) ring_->endOfStream.store(true);
  return written > 0;
}

bool AudioPlaybackEngine::Impl::RenderRateChunk() {
  if (SessionSuperseded() || ring_ == nullptr) return false;
  const double r = std::fabs(rate_);
  const int64_t n = StepFrames();
  const int32_t ch = plan_.channels;
  const int32_t sr = plan_.sampleRate;

  if (r < 1.0) {
    int64_t got = tempo_.Take(tempoOutput_.data(), chunkFrames_);
    if (got > 0) {
      emptyTakes_ = 0;
      return WriteTempoOutput(got);
    }
    if (AtTimelineBoundary()) {
      std::string error;
      if (!tempo_.Finish(error)) {
        SetError(std::move(error), false);
        return false;
      }
      got = tempo_.Take(tempoOutput_.data(), chunkFrames_);
      if (got > 0) return WriteTempoOutput(got);
      if (tempo_.OutputFinished()) {
        if (!looping_) ring_->endOfStream.store(true);
        emptyTakes_ = 0;
        return false;
      }
      if (++emptyTakes_ >= 8) {
        tempoDrained_ = true;
        if (!looping_) ring_->endOfStream.store(true);
        return false;
      }
      return true;
    }
  } else if (AtTimelineBoundary()) {
    return false;
  }

  const int64_t d = TimelineDistance();
  const int64_t frames = r < 1.0 ? std::min<int64_t>(d, std::max<int64_t>(static_cast<int64_t>(std::ceil(r * chunkFrames_)), 1))
                                 : std::min<int64_t>(CeilDiv(d, n), chunkFrames_);
  if (frames < 1) return false;
  std::fill_n(mixBuffer_.begin(), frames * ch, 0.0f);

  const int64_t lowest = std::min(RateFramePosition(0), RateFramePosition(frames - 1));
  const int64_t highest = std::max(RateFramePosition(0), RateFramePosition(frames - 1));
  for (const auto& state : decoders_) {
    const Clip& clip = state->clipPlan.clip;
    if (!clip.enabled) continue;
    const ClipFrameSpan span = ClipTimelineFrames(state->decodeClip, sr);
    if (span.end <= lowest || span.start > highest) continue;
    if (!EnsureDecoderOpen(*state)) {
      if (SessionSuperseded()) return false;
      continue;
    }
    if (Forward() && n == 1 && PlaysAtNormalSpeed(clip)) {
      const int64_t a = std::max(span.start, cursor_);
      const int64_t b = std::min(span.end, cursor_ + frames);
      if (a < b && !MixDefaultSpeedClip(*state, a, b)) return false;
      continue;
    }
    // The run of output frames whose timeline frames lie inside the clip.
    int64_t first = 0;
    int64_t last = 0;
    if (Forward()) {
      first = span.start > cursor_ ? CeilDiv(span.start - cursor_, n) : 0;
      last = span.end - 1 >= cursor_ ? (span.end - 1 - cursor_) / n : -1;
    } else {
      first = cursor_ - 1 >= span.end ? CeilDiv(cursor_ - span.end, n) : 0;
      last = cursor_ - 1 >= span.start ? (cursor_ - 1 - span.start) / n : -1;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, frames - 1);
    if (first > last) continue;
    if (!RenderClipAtRate(*state, first, last)) return false;
  }

  const int64_t grainLength = endBound_ - startFrame_;
  for (int64_t j = 0; j < frames; ++j) {
    const int64_t p = RateFramePosition(j);
    float gain = 1.0f;
    if (grain_ && grainLength > 0) {
      gain = GrainWindowGain(p - startFrame_, grainLength);
    } else if (r >= 1.0) {
      gain = SeamGain((Forward() ? endBound_ - p : p + 1 - startBound_) / n);
    }
    float* frame = mixBuffer_.data() + j * ch;
    for (int32_t c = 0; c < ch; ++c) {
      const float x = frame[c] * gain;
      // Below rate 1 the limiter runs after the tempo stage; only keep the
      // stage's input finite here.
      frame[c] = r >= 1.0 ? limiter_.Limit(x, c) : (std::isfinite(x) ? x : limiter_.Limit(x, c));
    }
  }

  if (r >= 1.0) {
    if (SessionSuperseded()) return false;
    const uint64_t written = ring_->Write(mixBuffer_.data(), static_cast<uint64_t>(frames));
    const int64_t moved = static_cast<int64_t>(written) * n;
    cursor_ = Forward() ? std::min(cursor_ + moved, endBound_) : std::max(cursor_ - moved, startBound_);
    if (AtPlaybackBoundary() && !looping_) ring_->endOfStream.store(true);
    return written > 0;
  }

  std::string error;
  if (!tempo_.Push(mixBuffer_.data(), frames, error)) {
    SetError(std::move(error), false);
    return false;
  }
  cursor_ = Forward() ? std::min(cursor_ + frames, endBound_) : std::max(cursor_ - frames, startBound_);
  const int64_t got = tempo_.Take(tempoOutput_.data(), chunkFrames_);
  if (SessionSuperseded()) return false;
  if (got > 0) return WriteTempoOutput(got);
  return true;
}

bool AudioPlaybackEngine::Impl::RenderClipAtRate(DecoderState& state, int64_t firstOut, int64_t lastOut) {
  const Clip& clip = state.clipPlan.clip;
  const auto channelUse = state.clipPlan.media.interpretation.audioChannels;
  const int32_t sr = plan_.sampleRate;
  const int32_t ch = plan_.channels;
  const int64_t count = lastOut - firstOut + 1;
  const int64_t q = RateFramePosition(firstOut);
  const int64_t step = Forward() ? StepFrames() : -StepFrames();
  const int64_t latency = AudioEffectLatencyFrames(clip, sr, ch);
  const int64_t clipStart = zo::TicksToSamples(clip.timelineStart, sr);
  const bool seeking = state.nextFrame != q;
  if (seeking) state.effects.Reset();
  std::fill_n(rateClipBuffer_.begin(), count * ch, 0.0f);

  std::string error;
  bool ok = true;
  if (NeedsPitchPreservingTempo(clip) && Forward() && step == 1) {
    if (seeking && latency >= 1) {
      PrimeAudioEffects(state.effects, clip, AudioBlockTime{q - clipStart, step, sr}, latency, ch, state.preRoll,
                        [&](float* out, int64_t frames) {
                          return state.tempoReader.Read(state.decoder, channelUse, state.decodeClip, sr, ch, q,
                                                        frames, out, clipBuffer_, error);
                        });
      error.clear();
    }
    ok = state.tempoReader.Read(state.decoder, channelUse, state.decodeClip, sr, ch, q + latency * step, count,
                                rateClipBuffer_.data(), clipBuffer_, error);
  } else {
    state.tempoReader.Reset();
    if (seeking && latency >= 1) {
      AudioRateWindow window;
      ok = PrimeAudioEffects(state.effects, clip, AudioBlockTime{q - clipStart, step, sr}, latency, ch, state.preRoll,
                             [&](float* out, int64_t frames) {
                               return SampleAudioClipAtRate(state.decoder, channelUse, state.decodeClip, sr, ch, q,
                                                            step, frames, out, clipBuffer_, rateScratch_, window,
                                                            error, 0);
                             });
    }
    if (ok) {
      AudioRateWindow window;
      ok = SampleAudioClipAtRate(state.decoder, channelUse, state.decodeClip, sr, ch, q, step, count,
                                 rateClipBuffer_.data(), clipBuffer_, rateScratch_, window, error, latency);
    }
  }

  if (!ok) {
    if (state.decoder.WasCanceled() || SessionSuperseded()) {
      if (state.decoder.WasCanceled()) ++cancelledDecodes_;
      return false;
    }
    state.opened = false;
    SetError(std::move(error), false);
    return true;
  }

  state.nextFrame = RateFramePosition(lastOut) + step;
  state.effects.Process(clip, AudioBlockTime{q - clipStart, step, sr}, rateClipBuffer_.data(), count, ch);
  const int64_t low = std::min(q, RateFramePosition(lastOut));
  const int64_t high = std::max(q, RateFramePosition(lastOut));
  const ActiveAudioTransitions active = FindActiveAudioTransitions(
      plan_.transitions, clip.id, TimelineFramesToTicks(low, sr), TimelineFramesToTicks(high + 1, sr));
  AudioClipMixJob job;
  FillMixJob(job, state);
  job.source = rateClipBuffer_.data();
  job.bus = mixBuffer_.data() + firstOut * ch;
  job.frames = static_cast<uint64_t>(count);
  job.position = q;
  job.step = step;
  job.transitions = &active;
  MixAudioClipBlock(job);
  return true;
}

bool AudioPlaybackEngine::Impl::RewindLoop() {
  fadeInRemaining_ = fadeFrames_;
  cursor_ = Forward() ? startBound_ : endBound_;
  for (const auto& state : decoders_) {
    state->nextFrame = -1;
    state->effects.Reset();
    state->tempoReader.Reset();
  }
  tempo_.Reset();
  emptyTakes_ = 0;
  tempoDrained_ = false;
  if (std::fabs(rate_) < 1.0) {
    std::string error;
    if (!tempo_.Configure(plan_.sampleRate, plan_.channels, std::fabs(rate_), error)) {
      SetError(std::move(error), false);
      return false;
    }
  }
  return true;
}

}  // namespace rmt::engine
