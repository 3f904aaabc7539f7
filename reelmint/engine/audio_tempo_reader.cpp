#include <algorithm>
#include <cmath>

#include "reelmint/engine/audio_rate_reader.h"
#include "reelmint/engine/audio_tempo_processor.h"
#include "reelmint/engine/clip_block_mix.h"
#include "reelmint/media/audio_decoder.h"
#include "reelmint/project/clip.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {
}  // namespace

AudioTempoReader::AudioTempoReader() = default;
AudioTempoReader::~AudioTempoReader() = default;

void AudioTempoReader::Reset() {
  processor_.Reset();
  nextPosition_ = -1;
}

bool AudioTempoReader::Read(rmt::media::AudioDecoder& decoder, rmt::project::MediaAudioChannels channelUse,
                            const rmt::project::Clip& clip, int32_t sampleRate, int32_t channels,
                            int64_t position, int64_t frames, float* out, std::vector<float>& scratch,
                            std::string& error) {
  error.clear();
  if (channels < 1 || sampleRate < 1 || frames <= 0 || out == nullptr) return true;
  std::fill_n(out, frames * channels, 0.0f);
  const double v = (clip.rate.num == 0 || clip.rate.den == 0)
                       ? 1.0
                       : std::fabs(static_cast<double>(clip.rate.num) / static_cast<double>(clip.rate.den));
  if (position != nextPosition_ || !processor_.Matches(sampleRate, channels, v)) {
    Reset();
    ++restarts_;
    if (!processor_.Configure(sampleRate, channels, v, error)) return false;
    sourceStart_ = zo::TicksToSamples(clip.sourceIn, sampleRate);
    sourceEnd_ = zo::TicksToSamples(clip.sourceOut, sampleRate);
    if (sourceStart_ >= sourceEnd_) {
      error = "The clip source range is empty.";
      return false;
    }
    reverse_ = clip.reverse;
    const int64_t clipStart = zo::TicksToSamples(clip.timelineStart, sampleRate);
    const int64_t c = static_cast<int64_t>(std::floor(std::max(v * static_cast<double>(position - clipStart), 0.0)));
    cursor_ = reverse_ ? sourceEnd_ - 1 - c : sourceStart_ + c;
    cursor_ = std::clamp(cursor_, sourceStart_, sourceEnd_ - 1);
  }

  int64_t taken = processor_.Take(out, frames);
  while (taken < frames && !processor_.OutputFinished()) {
    int64_t n = 0;
    int64_t first = 0;
    if (!reverse_) {
      if (cursor_ >= sourceEnd_) {
        if (!processor_.Finish(error)) return false;
        taken += processor_.Take(out + taken * channels, frames - taken);
        continue;
      }
      n = std::min<int64_t>(2048, sourceEnd_ - cursor_);
      first = cursor_;
    } else {
      if (cursor_ < sourceStart_) {
        if (!processor_.Finish(error)) return false;
        taken += processor_.Take(out + taken * channels, frames - taken);
        continue;
      }
      n = std::min<int64_t>(cursor_ - sourceStart_, 2047) + 1;
      first = cursor_ - n + 1;
    }
    if (!decoder.Seek(zo::detail::MulDivRound(first, zo::kTicksPerSecond, sampleRate))) {
      error = decoder.LastError();
      return false;
    }
    scratch.resize(static_cast<size_t>(n * channels));
    const int64_t got = decoder.ReadFrames(scratch.data(), n);
    if (got <= 0) {
      if (!decoder.LastError().empty()) {
        error = decoder.LastError();
        return false;
      }
      if (!processor_.Finish(error)) return false;
      taken += processor_.Take(out + taken * channels, frames - taken);
      continue;
    }
    ApplyAudioChannelInterpretation(channelUse, scratch.data(), static_cast<uint64_t>(got), channels);
    int64_t pushed = got;
    if (reverse_) {
      std::fill(scratch.begin() + got * channels, scratch.begin() + n * channels, 0.0f);
      for (int64_t a = 0, b = n - 1; a < b; ++a, --b)
        std::swap_ranges(scratch.begin() + a * channels, scratch.begin() + (a + 1) * channels,
                         scratch.begin() + b * channels);
      cursor_ = first - 1;
      pushed = n;
    } else {
      cursor_ += got;
    }
    if (!processor_.Push(scratch.data(), pushed, error)) return false;
    taken += processor_.Take(out + taken * channels, frames - taken);
  }
  nextPosition_ = position + frames;
  return true;
}

}  // namespace rmt::engine
