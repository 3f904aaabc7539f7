#pragma once
// The flat audio plan of a sequence: its output format, its length, every
// audible clip (nested sequences spliced into top-sequence time) and the audio
// crossfades. Self-contained: it stays valid after the project changes.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "reelmint/project/clip.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/transition.h"
#include "zo/core/curve.h"

namespace rmt::project {
class Project;
class Sequence;
}  // namespace rmt::project

namespace rmt::media {
class IntermediateCache;
}

namespace rmt::engine {

struct AudioClipPlan {
  rmt::project::MediaItem media;
  rmt::project::Clip clip;  // in top-sequence time
  // The outermost nesting clip through which the clip is heard (0: the clip
  // is on the top sequence itself) and that clip's level, start and fades.
  uint64_t outerClipId = 0;
  zo::Curve outerGain;
  long long outerStart = 0;
  long long outerFadeIn = 0;
  long long outerFadeOut = 0;
};

struct AudioSequencePlan {
  int32_t sampleRate = 0;
  int32_t channels = 0;
  long long duration = 0;
  std::vector<AudioClipPlan> clips;
  std::vector<rmt::project::Transition> transitions;  // types 55 and 56 only
};

// What an audio decoder for a plan clip opens; equal sources can share one
// decoder.
struct AudioDecoderSource {
  std::filesystem::path path;
  int32_t streamIndex = -1;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  uint64_t identityHigh = 0;
  uint64_t identityLow = 0;
  uint64_t fileSize = 0;
  int64_t sourceWriteStamp = 0;
  int64_t sourceChangeStamp = 0;
  long long duration = 0;
  rmt::media::IntermediateCache* cache = nullptr;

  bool operator==(const AudioDecoderSource&) const = default;
};

// The plan of `sequence`. `skipOptimizedMedia` makes every clip decode the
// media's own file (exports and nested mixdowns).
AudioSequencePlan BuildAudioPlan(const rmt::project::Project& project, const rmt::project::Sequence& sequence,
                                 bool skipOptimizedMedia);
// A one-clip plan playing `media` alone.
AudioSequencePlan BuildSourceAudioPlan(const rmt::project::MediaItem& media);

// Change signatures: equal when the inputs they cover are equal.
uint64_t AudioDspSignature(const rmt::project::Project& project, const rmt::project::Sequence& sequence);
uint64_t AudioMixSignature(const rmt::project::Sequence& sequence);
uint64_t AudioPlanSignature(const AudioSequencePlan& plan);

AudioDecoderSource DescribeAudioDecoderSource(const rmt::project::MediaItem& media, const rmt::project::Clip& clip,
                                              int32_t sampleRate, int32_t channels,
                                              rmt::media::IntermediateCache* cache);

// Mirrors a curve's keys within a piece of `length` ticks (a reversed
// nesting clip plays its content backwards).
void MirrorAudioAutomation(zo::Curve& curve, long long length);

}  // namespace rmt::engine
