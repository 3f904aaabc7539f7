#include "reelmint/engine/clip_block_source.h"

#include "reelmint/media/audio_decoder.h"
#include "reelmint/project/clip.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

int64_t TimelineFramesToTicks(int64_t frames, int32_t sampleRate) {
  if (sampleRate < 1) return 0;
  return zo::detail::MulDivRound(frames, zo::kTicksPerSecond, sampleRate);
}

ClipFrameSpan ClipTimelineFrames(const rmt::project::Clip& clip, int32_t sampleRate) {
  ClipFrameSpan span;
  span.start = zo::TicksToSamples(clip.timelineStart, sampleRate);
  span.end = zo::TicksToSamples(clip.timelineStart + clip.timelineDuration, sampleRate);
  return span;
}

bool SeekClipDecoderToFrame(rmt::media::AudioDecoder& decoder, const rmt::project::Clip& decodeClip, int64_t frame,
                            int32_t sampleRate) {
  return decoder.Seek(decodeClip.SourceTicksAt(TimelineFramesToTicks(frame, sampleRate)));
}

}  // namespace rmt::engine
