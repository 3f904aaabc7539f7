#include "reelmint/engine/caption_picture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "reelmint/project/caption_effect.h"
#include "reelmint/project/caption_placement.h"
#include "reelmint/project/caption_schedule.h"
#include "reelmint/project/caption_style_presets.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/title_animation_presets.h"
#include "reelmint/project/transcript_reading.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

constexpr size_t kCacheEntryLimit = 4;
constexpr uint64_t kCacheByteBudget = 16'777'216;

// One cached segmentation with what it was made from.
struct PreparedCaptionDocument {
  project::Transcript transcript;
  project::TranscriptRules rules;
  std::shared_ptr<const project::TranscriptSegmentation> segmentation;
  uint64_t bytes = 0;
  uint64_t stamp = 0;
};

struct PreparedCaptionSegmentation {
  std::vector<PreparedCaptionDocument> entries;
  uint64_t totalBytes = 0;
  uint64_t counter = 0;
  uint64_t segmentations = 0;
};

PreparedCaptionSegmentation& ThreadCache() {
  thread_local PreparedCaptionSegmentation cache;
  return cache;
}

uint64_t WordBytes(const std::vector<project::TranscriptWord>& words) {
  uint64_t bytes = words.capacity() * sizeof(project::TranscriptWord);
  for (const project::TranscriptWord& word : words) bytes += word.text.capacity() * sizeof(wchar_t);
  return bytes;
}

uint64_t EstimatedBytes(const project::Transcript& transcript, const project::TranscriptSegmentation& segmentation) {
  return sizeof(PreparedCaptionDocument) + sizeof(project::TranscriptSegmentation) +
         transcript.locale.capacity() * sizeof(wchar_t) + WordBytes(transcript.words) +
         transcript.breakTicks.capacity() * sizeof(long long) +
         transcript.cueStyleOverrides.capacity() * sizeof(project::TranscriptCueStyleOverride) +
         WordBytes(segmentation.words) + segmentation.cues.capacity() * sizeof(project::TranscriptCueView);
}

// The segmentation of the transcript under the rules, from this thread's
// cache when an entry matches (rules first, the whole transcript only then).
std::shared_ptr<const project::TranscriptSegmentation> PreparedSegmentation(
    const project::Transcript& transcript, const project::TranscriptRules& rules) {
  PreparedCaptionSegmentation& cache = ThreadCache();
  for (PreparedCaptionDocument& entry : cache.entries) {
    if (entry.rules == rules && entry.transcript == transcript) {
      entry.stamp = ++cache.counter;
      return entry.segmentation;
    }
  }
  cache.segmentations += 1;
  auto segmentation =
      std::make_shared<const project::TranscriptSegmentation>(project::SegmentTranscriptDocument(transcript, rules));
  const uint64_t bytes = EstimatedBytes(transcript, *segmentation);
  if (bytes > kCacheByteBudget) return segmentation;  // used for this call only
  while (!cache.entries.empty() &&
         (cache.entries.size() >= kCacheEntryLimit || cache.totalBytes + bytes > kCacheByteBudget)) {
    const auto victim = std::min_element(
        cache.entries.begin(), cache.entries.end(),
        [](const PreparedCaptionDocument& a, const PreparedCaptionDocument& b) { return a.stamp < b.stamp; });
    cache.totalBytes -= victim->bytes;
    cache.entries.erase(victim);
  }
  PreparedCaptionDocument entry;
  entry.transcript = transcript;
  entry.rules = rules;
  entry.segmentation = segmentation;
  entry.bytes = bytes;
  entry.stamp = ++cache.counter;
  cache.totalBytes += bytes;
  cache.entries.push_back(std::move(entry));
  return segmentation;
}

long long SequenceFrameTicks(const zo::Rational& rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zo::FrameToTicks(1, rate);
}

void Combine(uint64_t& hash, uint64_t value) {
  hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
}

// The caption layer skeleton: an overlay titled "Captions", centred, with a
// constant opacity.
ProgramVideoLayerPlan CaptionLayerSkeleton(long long start, long long duration, double opacityPercent,
                                           int32_t width, int32_t height) {
  ProgramVideoLayerPlan layer;
  layer.title = true;
  layer.role = ProgramLayerRole::Overlay;
  layer.clip.id = kCaptionLayerClipId;
  layer.clip.kind = project::ClipKind::Title;
  layer.clip.name = L"Captions";
  layer.clip.timelineStart = start;
  layer.clip.timelineDuration = duration;
  layer.clip.motion.CenterIn(width, height);
  layer.clip.opacity = zo::Curve{opacityPercent, {}};
  return layer;
}

}  // namespace

CaptionPicture BuildCaptionPicture(const project::Sequence& sequence, const project::Clip& clip,
                                   const project::CaptionStyle& style, long long time, int32_t width,
                                   int32_t height, const project::TranscriptSegmentation* segmentation,
                                   const project::TranscriptRules* rules, bool cueStyles) {
  CaptionPicture picture;
  if (width < 1 || height < 1 || clip.kind != project::ClipKind::Transcript) return picture;
  const project::TranscriptRules resolvedRules =
      rules != nullptr ? *rules : project::ResolveTranscriptRules(sequence, clip.transcript);
  std::shared_ptr<const project::TranscriptSegmentation> prepared;
  if (segmentation == nullptr) {
    prepared = PreparedSegmentation(clip.transcript, resolvedRules);
    segmentation = prepared.get();
  }
  const project::CaptionClipCue cue = project::CaptionCueInClip(clip, *segmentation, time);
  if (!cue.found) return picture;
  const project::TranscriptCueStyleOverride* override =
      cueStyles ? project::TranscriptCueStyleAt(clip.transcript, cue.sourceStart) : nullptr;
  const project::CaptionStyle cueStyle = project::CaptionStyleForCue(style, override);
  const project::CaptionWordSchedule schedule = project::CaptionWordsInClip(clip, *segmentation, time);
  const project::CaptionVisibleText visible =
      project::VisibleCaptionTextFor(cue, resolvedRules, schedule, time - schedule.visibleStart, cueStyle);
  if (visible.text.empty()) return picture;

  picture.title = project::CaptionTitleFor(cueStyle, visible.text, width, height);
  picture.cueStart = cue.visibleStart;
  picture.cueDuration = cue.visibleEnd - cue.visibleStart;
  picture.opacityPercent = cueStyle.opacity;
  if (!schedule.words.empty() && cueStyle.highlight.enabled) {
    project::CaptionSpokenState state;
    state.schedule = project::CaptionWordsForVisible(schedule, visible.wordIndices);
    state.highlightEnabled = cueStyle.highlight.enabled;
    state.spokenFill = cueStyle.highlight.spokenFill;
    state.saidFill = cueStyle.highlight.saidFill;
    state.comingOpacity = cueStyle.highlight.comingOpacity;
    state.spokenScale = cueStyle.highlight.spokenScale;
    state.attack = cueStyle.highlight.attack;
    state.textFill = picture.title.fill;
    state.animateWords = project::TitleAnimationHasUnitMotion(picture.title.animation);
    state.animationPreset = picture.title.animation.preset;
    state.unitMotion = picture.title.animation.motion;
    state.frameDuration = SequenceFrameTicks(sequence.Fields().frameRate);
    if ((state.schedule.usable && !state.schedule.words.empty()) || state.animateWords)
      picture.spokenState = std::move(state);
  }
  picture.valid = true;
  return picture;
}

ProgramVideoLayerPlan CaptionLayerForPicture(const CaptionPicture& picture, int32_t width, int32_t height) {
  ProgramVideoLayerPlan layer =
      CaptionLayerSkeleton(picture.cueStart, picture.cueDuration, picture.opacityPercent, width, height);
  layer.clip.title = picture.title;
  if (picture.spokenState)
    layer.spokenState = std::make_shared<const project::CaptionSpokenState>(*picture.spokenState);
  return layer;
}

ProgramVideoLayerPlan BuildCaptionLayer(const project::CaptionStyle& style, const std::wstring& text,
                                        long long start, long long duration, int32_t width, int32_t height) {
  ProgramVideoLayerPlan layer = CaptionLayerSkeleton(start, duration, style.opacity, width, height);
  layer.clip.title = project::CaptionTitleFor(style, text, width, height);
  return layer;
}

void AppendCaptionEffectFrames(const project::Project& project, const project::Sequence& sequence,
                               const project::Clip& clip, long long time, ProgramVideoLayerPlan& layer) {
  for (const project::Effect& effect : clip.effects) {
    if (!effect.enabled || effect.type != project::kCaptionsEffectType) continue;
    CaptionEffectFrame frame;
    frame.effectId = effect.id;
    frame.time = time;
    frame.opacityPercent = 100.0;
    frame.frameWidth = sequence.Fields().width;
    frame.frameHeight = sequence.Fields().height;
    const project::MediaItem* media =
        clip.kind == project::ClipKind::Nested ? nullptr : project.FindMedia(clip.sourceId);
    const project::Sequence* nested =
        clip.kind == project::ClipKind::Nested ? project.FindSequence(clip.sourceId) : nullptr;
    if (media != nullptr && media->width >= 1 && media->height >= 1) {
      frame.frameWidth = media->width;
      frame.frameHeight = media->height;
    } else if (nested != nullptr) {
      frame.frameWidth = nested->Fields().width;
      frame.frameHeight = nested->Fields().height;
    }
    const project::CaptionEffectSource source = project::ResolveCaptionEffectSource(sequence, effect, time);
    if (source.status == project::CaptionEffectSourceStatus::Resolved && source.clip != nullptr) {
      const project::CaptionEffectValues values = project::EvaluateCaptionEffect(effect, time - clip.timelineStart);
      const CaptionPicture picture = BuildCaptionPicture(sequence, *source.clip, values.style, time, frame.frameWidth,
                                                         frame.frameHeight, nullptr, &values.rules, false);
      if (picture.valid) {
        frame.title =
            project::CaptionEffectTitleFor(values.style, picture.title.text, frame.frameWidth, frame.frameHeight);
        frame.cueStart = picture.cueStart;
        frame.cueDuration = picture.cueDuration;
        frame.opacityPercent = picture.opacityPercent;
        if (picture.spokenState)
          frame.spokenState = std::make_shared<const project::CaptionSpokenState>(*picture.spokenState);
      }
    }
    layer.captionEffectFrames.push_back(std::move(frame));
  }
}

uint64_t TitleSurfaceCacheKey(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan) {
  if (layer.clip.id != kCaptionLayerClipId) return layer.clip.id;
  uint64_t key = layer.clip.id;
  Combine(key, plan.sequenceId);
  Combine(key, layer.outerClipId);
  return key;
}

namespace detail {

CaptionSegmentationCacheStats CaptionSegmentationCacheStatsForThisThread() {
  const PreparedCaptionSegmentation& cache = ThreadCache();
  return {cache.entries.size(), cache.totalBytes, cache.segmentations};
}

void ClearCaptionSegmentationCacheForThisThread() { ThreadCache() = PreparedCaptionSegmentation{}; }

}  // namespace detail

}  // namespace rmt::engine
