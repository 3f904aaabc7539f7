#pragma once
// OfflineAudioMixer renders the mix of an audio plan over a tick range as
// interleaved float frames, as fast as the caller pulls them: exports and
// analyses. It mixes like playback at rate 1 (same decoders, effects, speed
// handling, transitions and clip mixer) but without a device, a worker, live
// patches or seam fades. A clip that fails stays silent for the rest of the
// range; the first error is kept and the mix goes on.
//
// The output keeps float headroom: samples above full scale reach the caller
// (who runs the loudness pass); only non-finite samples are replaced by 0.
//
// Owned by its caller and used on one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/engine/audio_plan.h"

namespace rmt::media {
class IntermediateCache;
}

namespace rmt::engine {

class OfflineAudioMixer {
 public:
  struct DecoderState;

  // Closed: 48000 Hz, 2 channels, no clips.
  OfflineAudioMixer();
  ~OfflineAudioMixer();
  OfflineAudioMixer(const OfflineAudioMixer&) = delete;
  OfflineAudioMixer& operator=(const OfflineAudioMixer&) = delete;

  // Prepares [start, end) in ticks; an end at or before the start means the
  // end of the plan. True when the range holds at least one frame; otherwise
  // LastError() says the range is empty.
  bool Open(AudioSequencePlan plan, rmt::media::IntermediateCache* cache, long long startTicks,
            long long endTicks);
  // Mixes the next frames into `out` (Channels() floats per frame); the
  // number written, 0 at the end or for a null buffer or zero count.
  uint64_t Render(float* out, uint64_t frames);

  bool AtEnd() const { return cursor_ >= endFrame_; }
  // Decoders currently open: at most one per clip that has started and not
  // ended.
  uint64_t OpenDecoderCount() const;
  int32_t SampleRate() const { return plan_.sampleRate; }
  int32_t Channels() const { return plan_.channels; }
  // The first error of the current range; non-empty means a clip was left
  // silent.
  const std::string& LastError() const { return lastError_; }

 private:
  // Mixes one clip's part of the block [cursor_, cursor_ + k) into `out`.
  void MixClip(DecoderState& state, float* out, int64_t k);
  void Fail(DecoderState& state, const std::string& error);

  AudioSequencePlan plan_;
  rmt::media::IntermediateCache* cache_ = nullptr;
  std::vector<std::unique_ptr<DecoderState>> decoders_;
  std::vector<float> clipBuffer_;
  std::vector<float> blockBuffer_;
  std::vector<double> rateScratch_;
  int64_t cursor_ = 0;
  int64_t endFrame_ = 0;
  std::string lastError_;
};

}  // namespace rmt::engine
