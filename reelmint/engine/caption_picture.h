#pragma once
// Caption pictures: for one transcript clip at one time, the cue being
// spoken, the part of it that shows, the cue's style, the laid-out title and
// the spoken-word state. The sequence's caption track, caption clips and
// Captions effects all go through BuildCaptionPicture. Segmentations of
// recently used transcripts are cached per thread (no locks: each thread
// has its own cache, destroyed with the thread).

#include <cstdint>
#include <optional>
#include <string>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/project/caption_visible_text.h"
#include "reelmint/project/title_text.h"
#include "reelmint/project/transcript_rules.h"
#include "reelmint/project/transcript_segmentation.h"

namespace rmt::project {
class Sequence;
struct CaptionStyle;
}  // namespace rmt::project

namespace rmt::engine {

/// The clip id of every caption layer (-9 as an unsigned id).
inline constexpr uint64_t kCaptionLayerClipId = static_cast<uint64_t>(-9);

/// The laid-out caption of one transcript clip at one time. When `valid` is
/// false nothing shows and every other field is meaningless.
struct CaptionPicture {
  project::TitleText title;
  long long cueStart = 0;  // timeline ticks
  long long cueDuration = 0;
  double opacityPercent = 100;
  std::optional<project::CaptionSpokenState> spokenState;
  bool valid = false;
};

/// `clip` must be a transcript clip; `width` x `height` is the picture the
/// caption is laid out for. `segmentation` and `rules` may be null: they are
/// then derived (the segmentation through this thread's cache).
/// `cueStyles` applies the transcript's per-cue style overrides.
CaptionPicture BuildCaptionPicture(const project::Sequence& sequence, const project::Clip& clip,
                                   const project::CaptionStyle& style, long long time, int32_t width,
                                   int32_t height, const project::TranscriptSegmentation* segmentation,
                                   const project::TranscriptRules* rules, bool cueStyles);

/// A ready-made overlay layer showing `text` in the style from `start` for
/// `duration`, centred in a `width` x `height` output.
ProgramVideoLayerPlan BuildCaptionLayer(const project::CaptionStyle& style, const std::wstring& text,
                                        long long start, long long duration, int32_t width, int32_t height);

/// The caption-track layer for a built picture (see BuildCaptionLayer).
ProgramVideoLayerPlan CaptionLayerForPicture(const CaptionPicture& picture, int32_t width, int32_t height);

/// One CaptionEffectFrame per enabled Captions effect of `clip`, in effect
/// order, appended to `layer`; `time` is the plan's time.
void AppendCaptionEffectFrames(const project::Project& project, const project::Sequence& sequence,
                               const project::Clip& clip, long long time, ProgramVideoLayerPlan& layer);

/// The key of a title layer's entry in the renderer's title surface cache:
/// the clip id, and for a caption layer also the plan it belongs to (its
/// sequence) and the nested clip that lifted it, so that the captions of a
/// nested sequence never share an entry with those of its parent.
uint64_t TitleSurfaceCacheKey(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan);

namespace detail {

/// This thread's segmentation cache, for tests: entries held, their
/// estimated bytes, and how many segmentations the thread has made.
struct CaptionSegmentationCacheStats {
  size_t entries = 0;
  uint64_t bytes = 0;
  uint64_t segmentations = 0;
};
CaptionSegmentationCacheStats CaptionSegmentationCacheStatsForThisThread();
void ClearCaptionSegmentationCacheForThisThread();

}  // namespace detail

}  // namespace rmt::engine
