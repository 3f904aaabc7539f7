#include "reelmint/project/graphic_sound_cues.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "reelmint/project/bundled_graphic_sounds.h"
#include "reelmint/project/edit_helpers.h"
#include "reelmint/project/graphic_lookups.h"
#include "reelmint/project/graphic_resolution.h"
#include "reelmint/project/title_animation_presets.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

namespace {

constexpr std::string_view kTypewriterPreset = "writer-card";
constexpr long long kTypewriterProbeTime = 60 * zo::kTicksPerSecond;
constexpr long long kMaxCueFadeOut = 1'270'080'000;  // 5 ms

bool CheckedSub(long long a, long long b, long long* out) {
  long long r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}

// Smallest multiple of `step` (> 0) at or after `t`; `t` itself when the
// multiple would not fit.
long long CeilToMultiple(long long t, long long step) {
  long long rest = t % step;
  if (rest < 0) rest += step;
  if (rest == 0) return t;
  long long out = 0;
  return command_detail::CheckedAdd(t, step - rest, &out) ? out : t;
}

}  // namespace

long long BundledSoundTicks(const GraphicSoundAsset& sound, long long frames) {
  if (sound.sampleRate < 1) return 0;
  return zo::detail::MulDivRound(frames, zo::kTicksPerSecond, sound.sampleRate);
}

uint64_t EnsureBundledSoundMedia(Project& project, const GraphicSoundAsset& sound) {
  const GraphicSoundResolution resolved = ResolveGraphicSound(sound.name, sound);
  if (!resolved.available) return 0;
  if (const MediaItem* existing = std::as_const(project).FindMediaByPath(resolved.file)) {
    if (existing->audioStreams < 1) return 0;
    if (existing->bundledSoundId == sound.id) return existing->id;
    MediaItem* item = project.FindMediaByPath(resolved.file);
    item->bundledSoundId = sound.id;
    return item->id;
  }
  MediaItem item;
  item.bundledSoundId = sound.id;
  item.path = resolved.file;
  item.name = sound.name;
  item.duration = BundledSoundTicks(sound, sound.frameCount);
  item.sampleRate = sound.sampleRate;
  item.channelCount = sound.channels;
  item.audioStreams = 1;
  return project.AddMedia(std::move(item), 0).id;
}

bool FillBundledSoundClip(Project& project, const GraphicSoundAsset& sound, long long hitTime, Clip* clip) {
  if (clip == nullptr || sound.sampleRate <= 0) return false;
  const long long length = BundledSoundTicks(sound, sound.frameCount);
  if (length <= 0) return false;
  long long start = 0;
  if (!CheckedSub(hitTime, BundledSoundTicks(sound, sound.hitFrame), &start)) return false;
  long long cut = 0;
  if (start < 0) {
    cut = start == LLONG_MIN ? length : -start;
    if (cut >= length) return false;
    start = 0;
  }
  long long end = 0;
  if (!command_detail::CheckedAdd(start, length - cut, &end)) return false;
  const uint64_t mediaId = EnsureBundledSoundMedia(project, sound);
  if (mediaId == 0) return false;
  clip->kind = ClipKind::Audio;
  clip->sourceId = mediaId;
  clip->streamIndex = 0;
  clip->sourceIn = cut;
  clip->sourceOut = length;
  clip->timelineStart = start;
  clip->timelineDuration = length - cut;
  clip->name = sound.name;
  return true;
}

namespace commands {

namespace {

// The cue candidates of a typewriter card: one copy of its first cue per
// character of the typed line, spread over the typing time.
std::vector<GraphicSoundCue> TypewriterCues(const GraphicDefinition& definition, const GraphicInstance& instance) {
  std::vector<GraphicSoundCue> cues;
  std::vector<GraphicNode> nodes;
  if (!ResolveGraphicNodes(definition, instance, kTypewriterProbeTime, &nodes, nullptr)) return cues;
  for (const GraphicNode& node : nodes) {
    if (node.id != "line" || !node.text.typewriter) continue;
    std::wstring_view text = node.text.text;
    const std::wstring& suffix = node.text.suffix;
    if (!suffix.empty() && text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
      text.remove_suffix(suffix.size());
    }
    const std::vector<TitleUnitSpan> spans = TitleAnimationUnitSpans(text, TitleAnimationUnit::Character);
    double seconds = node.text.typewriterDuration.Evaluate(0);
    if (!std::isfinite(seconds)) seconds = 0.05;
    seconds = std::clamp(seconds, 0.05, 60.0);
    const auto duration = static_cast<long long>(std::llround(seconds * static_cast<double>(zo::kTicksPerSecond)));
    const auto n = static_cast<long long>(spans.size());
    for (long long v = 0; v < n; ++v) {
      GraphicSoundCue cue = definition.sounds.front();
      cue.id = "key-" + std::to_string(v + 1);
      cue.eventTime = zo::detail::MulDivTruncate(duration, v, n) + 1;
      cues.push_back(std::move(cue));
    }
  }
  return cues;
}

struct RecordedCue {
  std::string cueId;
  long long hitTime = 0;
};

}  // namespace

std::vector<PlannedCue> PlanGraphicSoundCues(const Project& project, const Sequence& sequence,
                                             const Clip& graphic) {
  std::vector<PlannedCue> plan;
  const GraphicDefinition* definition = project.FindGraphicDefinition(graphic.graphic.definitionId);
  if (definition == nullptr) return plan;
  const zo::Rational& rate = sequence.Fields().frameRate;
  const long long frame = command_detail::UsableFrameRate(rate) ? command_detail::OneFrameTicks(rate) : 0;
  const bool typewriter = definition->presetId == kTypewriterPreset;

  long long earliest = graphic.sourceIn;
  if (typewriter && !graphic.reverse && frame >= 1) {
    long long back = 0;
    if (CheckedSub(graphic.sourceIn, graphic.SourceOffsetFor(frame), &back) && back < LLONG_MAX) earliest = back + 1;
  }

  const std::vector<GraphicSoundCue> candidates = typewriter && !definition->sounds.empty()
                                                      ? TypewriterCues(*definition, graphic.graphic)
                                                      : definition->sounds;
  long long clipEnd = 0;
  if (!command_detail::CheckedAdd(graphic.timelineStart, graphic.timelineDuration, &clipEnd)) clipEnd = LLONG_MAX;
  for (const GraphicSoundCue& cue : candidates) {
    const std::string soundId = EffectiveGraphicSoundId(*definition, graphic.graphic, cue);
    if (soundId.empty()) continue;
    const GraphicSoundAsset* asset = FindBundledGraphicSound(soundId);
    if (asset == nullptr) continue;
    long long source = 0;
    if (!CheckedSub(cue.eventTime, graphic.graphic.syncOffset, &source)) continue;
    if (source < earliest || source >= graphic.sourceOut) continue;
    long long time = graphic.TimelineBoundaryAtSource(source);
    if (typewriter && frame > 0) time = CeilToMultiple(time, frame);
    if (time < graphic.timelineStart || time >= clipEnd) continue;
    plan.push_back(PlannedCue{*asset, cue.id, cue.gainDb, time});
  }
  return plan;
}

GraphicCueLayout CaptureGraphicCueLayout(const Project& project, const Sequence& sequence, const Clip& graphic) {
  GraphicCueLayout layout;
  std::vector<RecordedCue> recorded;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    for (size_t k = 0; k < track.ClipCount(); ++k) {
      const Clip& cue = track.ClipAtPosition(k);
      if (cue.graphicHostId != graphic.id) continue;
      if (!layout.hasCues) {
        layout.hasCues = true;
        layout.linked = graphic.linkGroupId != 0 && graphic.linkGroupId == cue.linkGroupId;
        layout.cueTrackId = track.Id();
      }
      if (track.Fields().locked) layout.onLockedTrack = true;
      const MediaItem* media = project.FindMedia(cue.sourceId);
      if (media == nullptr || media->bundledSoundId.empty()) continue;
      const GraphicSoundAsset* asset = FindBundledGraphicSound(media->bundledSoundId);
      if (asset == nullptr) continue;
      long long hit = 0;
      if (!CheckedSub(cue.timelineStart, cue.sourceIn, &hit) ||
          !command_detail::CheckedAdd(hit, BundledSoundTicks(*asset, asset->hitFrame), &hit)) {
        continue;
      }
      recorded.push_back(RecordedCue{cue.graphicCueId, hit});
    }
  }
  if (!layout.hasCues) return layout;
  for (const PlannedCue& planned : PlanGraphicSoundCues(project, sequence, graphic)) {
    const auto match = std::find_if(recorded.begin(), recorded.end(),
                                    [&](const RecordedCue& r) { return r.cueId == planned.cueId; });
    if (match == recorded.end()) continue;
    long long shift = 0;
    if (CheckedSub(match->hitTime, planned.hitTime, &shift)) layout.timeShift = shift;
    break;
  }
  return layout;
}

bool HasLockedGraphicCueClips(const Sequence& sequence, uint64_t graphicClipId) {
  for (const Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    if (!track.Fields().locked) continue;
    for (size_t k = 0; k < track.ClipCount(); ++k) {
      if (track.ClipAtPosition(k).graphicHostId == graphicClipId) return true;
    }
  }
  return false;
}

void PlaceGraphicSoundCues(Project& project, Sequence& sequence, const Clip& graphicClip,
                           const GraphicCueLayout& layout) {
  // Copied: the clip may live in the sequence that changes below.
  const Clip graphic = graphicClip;
  if (HasLockedGraphicCueClips(sequence, graphic.id)) return;
  const std::vector<PlannedCue> plan = PlanGraphicSoundCues(project, sequence, graphic);

  sequence.EnsureUnique();
  for (Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    std::vector<uint64_t> owned;
    for (size_t k = 0; k < track.ClipCount(); ++k) {
      const Clip& cue = track.ClipAtPosition(k);
      if (cue.graphicHostId == graphic.id) owned.push_back(cue.id);
    }
    for (uint64_t id : owned) track.Remove(id);
  }

  std::vector<Clip> clips;
  long long windowStart = 0;
  long long windowEnd = 0;
  if (command_detail::CheckedAdd(graphic.timelineStart, layout.timeShift, &windowStart) &&
      command_detail::CheckedAdd(windowStart, graphic.timelineDuration, &windowEnd)) {
    for (const PlannedCue& planned : plan) {
      long long hit = 0;
      if (!command_detail::CheckedAdd(planned.hitTime, layout.timeShift, &hit)) continue;
      Clip clip;
      if (!FillBundledSoundClip(project, planned.asset, hit, &clip)) continue;
      if (clip.timelineStart < windowStart) {
        const long long cut = windowStart - clip.timelineStart;
        if (cut >= clip.timelineDuration) continue;
        clip.sourceIn += cut;
        clip.timelineStart = windowStart;
        clip.timelineDuration -= cut;
      }
      clip.graphicHostId = graphic.id;
      clip.graphicCueId = planned.cueId;
      clip.audio.gainDb = zo::Curve{planned.gainDb, {}};
      clips.push_back(std::move(clip));
    }
  }
  std::stable_sort(clips.begin(), clips.end(),
                   [](const Clip& a, const Clip& b) { return a.timelineStart < b.timelineStart; });
  std::vector<Clip> kept;
  for (size_t k = 0; k < clips.size(); ++k) {
    Clip& clip = clips[k];
    const long long limit = k + 1 < clips.size() ? std::min(clips[k + 1].timelineStart, windowEnd) : windowEnd;
    // A cue only ever gets shorter: a sound never plays past its own media.
    const long long end = clip.timelineStart + clip.timelineDuration;
    if (limit < end) {
      const long long duration = limit - clip.timelineStart;
      if (duration <= 0) continue;
      clip.timelineDuration = duration;
      clip.sourceOut = clip.sourceIn + duration;
      clip.fadeOut = std::min(duration / 2, kMaxCueFadeOut);
    }
    kept.push_back(std::move(clip));
  }

  Clip* host = sequence.FindClip(graphic.id);
  if (kept.empty()) {
    if (host != nullptr) host->graphicAudioOnTrack = false;
    return;
  }
  if (!(layout.hasCues && !layout.linked) && host != nullptr) {
    if (host->linkGroupId == 0) host->linkGroupId = project.NextId();
    for (Clip& clip : kept) clip.linkGroupId = host->linkGroupId;
  }

  const long long spanStart = kept.front().timelineStart;
  const long long spanLength = kept.back().timelineStart + kept.back().timelineDuration - spanStart;
  Track* target = nullptr;
  if (Track* previous = sequence.FindTrack(layout.cueTrackId);
      previous != nullptr && previous->Kind() == TrackKind::Audio && !previous->Fields().locked &&
      previous->IsRangeFree(spanStart, spanLength, 0)) {
    target = previous;
  }
  if (target == nullptr) {
    for (Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
      if (!track.Fields().locked && track.IsRangeFree(spanStart, spanLength, 0)) {
        target = &track;
        break;
      }
    }
  }
  if (target == nullptr) target = command_detail::AppendTrack(project, sequence, TrackKind::Audio);
  bool placed = false;
  for (Clip& clip : kept) {
    clip.id = project.NextId();
    if (target != nullptr && target->Insert(clip)) placed = true;
  }
  if (Clip* again = sequence.FindClip(graphic.id)) again->graphicAudioOnTrack = placed;
}

void PlaceGraphicSoundCues(Project& project, Sequence& sequence, const Clip& graphic) {
  const GraphicCueLayout layout = CaptureGraphicCueLayout(project, sequence, graphic);
  PlaceGraphicSoundCues(project, sequence, graphic, layout);
}

}  // namespace commands

}  // namespace rmt::project
