#include "reelmint/engine/offline_audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "reelmint/engine/audio_effect_processor.h"
#include "reelmint/engine/audio_rate_reader.h"
#include "reelmint/engine/audio_tempo_processor.h"
#include "reelmint/engine/audio_transitions.h"
#include "reelmint/engine/clip_block_source.h"
#include "reelmint/engine/clip_block_mix.h"
#include "reelmint/media/audio_decoder.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {

constexpr char kEmptyRange[] = "The export audio range is empty.";
// Used only when a decoder fails without saying why, so that a silent clip is
// never reported as a clean mix.
constexpr char kClipFailed[] = "The audio of a clip could not be decoded.";

}  // namespace

struct OfflineAudioMixer::DecoderState {
  AudioClipPlan clipPlan;
  rmt::project::Clip decodeClip;
  rmt::media::AudioDecoder decoder;
  AudioEffectProcessor effects;
  AudioTempoReader tempoReader;
  std::vector<float> preRoll;
  int64_t nextFrame = -1;
  bool opened = false;
  bool failed = false;
};

OfflineAudioMixer::OfflineAudioMixer() {
  plan_.sampleRate = 48000;
  plan_.channels = 2;
}

OfflineAudioMixer::~OfflineAudioMixer() = default;

bool OfflineAudioMixer::Open(AudioSequencePlan plan, rmt::media::IntermediateCache* cache, long long startTicks,
                             long long endTicks) {
  decoders_.clear();
  plan_ = std::move(plan);
  cache_ = cache;
  clipBuffer_.clear();
  blockBuffer_.clear();
  rateScratch_.clear();
  lastError_.clear();

  plan_.sampleRate = std::max(plan_.sampleRate, 8000);
  plan_.channels = std::clamp(plan_.channels, 1, 8);

  const long long duration = std::max(plan_.duration, 0LL);
  const long long start = std::clamp(startTicks, 0LL, duration);
  const long long end = endTicks > start ? std::min(endTicks, duration) : duration;
  cursor_ = zo::TicksToSamples(start, plan_.sampleRate);
  endFrame_ = zo::TicksToSamples(end, plan_.sampleRate);

  if (cursor_ < endFrame_) {
    decoders_.reserve(plan_.clips.size());
    for (AudioClipPlan& clipPlan : plan_.clips) {
      auto state = std::make_unique<DecoderState>();
      state->decodeClip = BuildAudioTransitionDecodeClip(clipPlan.clip, clipPlan.media.duration, plan_.transitions);
      state->clipPlan = std::move(clipPlan);
      decoders_.push_back(std::move(state));
    }
    // The states own the clip plans now; the husks left behind are not used.
    plan_.clips.clear();
  } else {
    lastError_ = kEmptyRange;
  }
  return cursor_ < endFrame_;
}

uint64_t OfflineAudioMixer::OpenDecoderCount() const {
  uint64_t count = 0;
  for (const auto& state : decoders_) count += state->decoder.IsOpen() ? 1 : 0;
  return count;
}

void OfflineAudioMixer::Fail(DecoderState& state, const std::string& error) {
  state.failed = true;
  if (lastError_.empty()) lastError_ = error.empty() ? std::string(kClipFailed) : error;
  // A failed clip never reads again: its file is let go at once.
  state.decoder.Close();
  state.opened = false;
}

uint64_t OfflineAudioMixer::Render(float* out, uint64_t frames) {
  if (out == nullptr || frames == 0 || cursor_ >= endFrame_) return 0;
  const int32_t channels = plan_.channels;
  const int64_t k = std::min<int64_t>(endFrame_ - cursor_, static_cast<int64_t>(std::min<uint64_t>(frames, INT64_MAX)));
  const size_t samples = static_cast<size_t>(k) * static_cast<size_t>(channels);
  std::fill_n(out, samples, 0.0f);
  if (clipBuffer_.size() < samples) clipBuffer_.resize(samples);
  if (blockBuffer_.size() < samples) blockBuffer_.resize(samples);

  for (auto& state : decoders_) {
    if (state->failed || !state->clipPlan.clip.enabled) continue;
    MixClip(*state, out, k);
  }

  // Headroom stays: only samples that are not numbers are silenced.
  for (size_t i = 0; i < samples; ++i) {
    if (!std::isfinite(out[i])) out[i] = 0.0f;
  }
  cursor_ += k;
  return static_cast<uint64_t>(k);
}

void OfflineAudioMixer::MixClip(DecoderState& state, float* out, int64_t k) {
  const int32_t rate = plan_.sampleRate;
  const int32_t channels = plan_.channels;
  const rmt::project::Clip& clip = state.clipPlan.clip;
  const rmt::project::MediaItem& media = state.clipPlan.media;
  const auto [start, end] = ClipTimelineFrames(state.decodeClip, rate);
  const int64_t f = ClipTimelineFrames(clip, rate).start;
  const int64_t o = std::max(start, cursor_);
  const int64_t v = std::min(end, cursor_ + k);

  if (o >= v) {
    // Clips behind the cursor free their files.
    if (cursor_ >= end && state.decoder.IsOpen()) {
      state.decoder.Close();
      state.opened = false;
    }
    return;
  }

  const int64_t h = AudioEffectLatencyFrames(clip, rate, channels);
  if (!state.opened) {
    if (!state.decoder.Open(media, clip.streamIndex, rate, channels, cache_, {})) {
      Fail(state, state.decoder.LastError());
      return;
    }
    state.opened = true;
  }

  const size_t ch = static_cast<size_t>(channels);
  std::fill_n(blockBuffer_.begin(), static_cast<size_t>(k) * ch, 0.0f);
  const auto channelUse = media.interpretation.audioChannels;
  const AudioBlockTime seekTime{o - f, 1, rate};

  int64_t blockFirst = 0;  // output frame (from cursor_) of the clip's first block frame
  int64_t count = 0;
  std::string error;
  const bool normalSpeed = clip.rate.num == clip.rate.den && !clip.reverse;
  if (normalSpeed) {
    if (o != state.nextFrame) {
      if (!SeekClipDecoderToFrame(state.decoder, state.decodeClip, o, rate)) {
        Fail(state, state.decoder.LastError());
        return;
      }
      state.effects.Reset();
      // A short read leaves the rest of the pre-roll zero.
      PrimeAudioEffects(state.effects, clip, seekTime, h, channels, state.preRoll, [&](float* frames, int64_t n) {
        const int64_t got = std::max<int64_t>(state.decoder.ReadFrames(frames, n), 0);
        ApplyAudioChannelInterpretation(channelUse, frames, static_cast<uint64_t>(got), channels);
        return true;
      });
    }
    blockFirst = o - cursor_;
    float* dest = blockBuffer_.data() + static_cast<size_t>(blockFirst) * ch;
    const int64_t got = state.decoder.ReadFrames(dest, v - o);
    if (got <= 0 && !state.decoder.LastError().empty()) {
      Fail(state, state.decoder.LastError());
      return;
    }
    count = h > 0 ? v - o : std::max<int64_t>(got, 0);
    if (count == 0) return;
    state.nextFrame = o + count;
    ApplyAudioChannelInterpretation(channelUse, dest, static_cast<uint64_t>(count), channels);
  } else if (NeedsPitchPreservingTempo(clip)) {
    if (o != state.nextFrame) {
      state.effects.Reset();
      if (!PrimeAudioEffects(state.effects, clip, seekTime, h, channels, state.preRoll, [&](float* frames, int64_t n) {
            return state.tempoReader.Read(state.decoder, channelUse, state.decodeClip, rate, channels, o, n, frames,
                                          clipBuffer_, error);
          })) {
        Fail(state, error);
        return;
      }
    }
    blockFirst = o - cursor_;
    count = v - o;
    if (!state.tempoReader.Read(state.decoder, channelUse, state.decodeClip, rate, channels, o + h, count,
                                blockBuffer_.data() + static_cast<size_t>(blockFirst) * ch, clipBuffer_, error)) {
      Fail(state, error);
      return;
    }
    state.nextFrame = v;
  } else {
    state.tempoReader.Reset();
    if (o != state.nextFrame) {
      state.effects.Reset();
      if (!PrimeAudioEffects(state.effects, clip, seekTime, h, channels, state.preRoll, [&](float* frames, int64_t n) {
            AudioRateWindow window;
            return SampleAudioClipAtRate(state.decoder, channelUse, state.decodeClip, rate, channels, o, 1, n, frames,
                                         clipBuffer_, rateScratch_, window, error, 0);
          })) {
        Fail(state, error);
        return;
      }
    }
    AudioRateWindow window;
    if (!SampleAudioClipAtRate(state.decoder, channelUse, state.decodeClip, rate, channels, cursor_, 1, k,
                               blockBuffer_.data(), clipBuffer_, rateScratch_, window, error, h)) {
      Fail(state, error);
      return;
    }
    if (window.first < 0 || window.last < window.first) return;
    state.nextFrame = cursor_ + window.last + 1;
    blockFirst = window.first;
    count = static_cast<int64_t>(window.last) - window.first + 1;
  }

  float* block = blockBuffer_.data() + static_cast<size_t>(blockFirst) * ch;
  const int64_t position = cursor_ + blockFirst;
  state.effects.Process(clip, AudioBlockTime{position - f, 1, rate}, block, count, channels);

  const ActiveAudioTransitions transitions = FindActiveAudioTransitions(
      std::span<const rmt::project::Transition>(plan_.transitions), clip.id, TimelineFramesToTicks(o, rate),
      TimelineFramesToTicks(v, rate));
  AudioClipMixJob job;
  job.clip = &clip;
  job.source = block;
  job.bus = out + static_cast<size_t>(blockFirst) * ch;
  job.frames = static_cast<uint64_t>(count);
  job.channels = channels;
  job.position = position;
  job.step = 1;
  job.sampleRate = rate;
  job.clipStart = f;
  job.transitions = &transitions;
  MixAudioClipBlock(job);
}

}  // namespace rmt::engine
