#include "reelmint/project/clip_placement_commands.h"

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>
#include <unordered_set>

#include <string_view>

#include "reelmint/project/commands_edit.h"
#include "reelmint/project/edit_helpers.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/visualization_presets.h"

namespace rmt::project::commands {

namespace {

using command_detail::EditResult;

constexpr long long kFiveSeconds = 5 * zo::kTicksPerSecond;

bool Refuse(std::wstring* reason, std::wstring text) {
  if (reason != nullptr) *reason = std::move(text);
  return false;
}

std::wstring Quoted(const std::wstring& name) { return L"\u201C" + name + L"\u201D"; }

// Lottie import is not available yet: such media is refused rather than
// placed as a picture it cannot show.
template <typename Text>
bool EqualsAsciiNoCase(const Text& text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t k = 0; k < text.size(); ++k) {
    const auto c = text[k];
    const auto folded = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    if (folded != static_cast<decltype(folded)>(lower[k])) return false;
  }
  return true;
}

bool IsLottieMedia(const MediaItem& media) {
  if (EqualsAsciiNoCase(media.codec, "lottie")) return true;
  return EqualsAsciiNoCase(media.path.extension().u8string(), ".lottie");
}

// sourceOut - sourceIn for a non-empty range, held at the largest tick count.
long long SourceLength(long long sourceIn, long long sourceOut) {
  const __int128 span = static_cast<__int128>(sourceOut) - sourceIn;
  return span > LLONG_MAX ? LLONG_MAX : static_cast<long long>(span);
}

void FrameClip(const Project& project, const Sequence& sequence, Clip& clip) {
  const Motion& motion = clip.motion;
  if (motion.IsAnimated() || !motion.positionX.keys.empty() || !motion.positionY.keys.empty()) return;
  if (motion.positionX.constant != 0 || motion.positionY.constant != 0) return;
  const double frameW = sequence.Fields().width;
  const double frameH = sequence.Fields().height;
  const MediaItem* media = clip.kind == ClipKind::Video ? project.FindMedia(clip.sourceId) : nullptr;
  const bool still = media != nullptr && media->stillImage;
  const bool sized = still && media->width > 0 && media->height > 0;
  if (still && clip.motion.scaleMode == ScaleMode::None) {
    if (sized) {
      clip.motion.FitIn(frameW, frameH, media->width, media->height);
    } else {
      clip.motion.CenterIn(frameW, frameH);
    }
    return;
  }
  clip.motion.CenterIn(frameW, frameH);
  if (sized) {
    clip.motion.anchorX = zo::Curve{media->width / 2.0, {}};
    clip.motion.anchorY = zo::Curve{media->height / 2.0, {}};
  }
}

}  // namespace

long long MediaPlacementDuration(const MediaItem& media, long long sourceIn, long long sourceOut) {
  if (sourceIn >= sourceOut) return 0;
  const long long length = SourceLength(sourceIn, sourceOut);
  if (media.animatedImage) {
    if (media.animatedImageLoopCount < 0) return length;
    if (media.animatedImageLoopCount == 0) return kFiveSeconds;
    const long long plays = std::min<long long>(static_cast<long long>(media.animatedImageLoopCount) + 1, 1000);
    const __int128 total = static_cast<__int128>(length) * plays;
    return total > LLONG_MAX ? LLONG_MAX : static_cast<long long>(total);
  }
  if (media.stillImage && sourceOut <= media.duration) return kFiveSeconds;
  return length;
}

std::vector<ClipPlacement> MakePlacements(const MediaItem& media, long long sourceIn, long long sourceOut,
                                          long long time, uint64_t videoTrackId, uint64_t audioTrackId,
                                          bool videoOnNewTrack, bool audioOnNewTrack,
                                          std::optional<VisualizationStyle> visualization, int stream,
                                          ClipKind streamKind, bool allAudioStreams) {
  std::vector<ClipPlacement> placements;
  const long long duration = MediaPlacementDuration(media, sourceIn, sourceOut);
  if (sourceIn >= sourceOut || duration <= 0) return placements;
  const long long length = SourceLength(sourceIn, sourceOut);
  const bool single = stream >= 0 && !allAudioStreams;
  // A single stream names a video or an audio stream; any other kind
  // selects nothing.
  if (single && streamKind != ClipKind::Video && streamKind != ClipKind::Audio) return placements;
  const bool singleVideo = single && streamKind == ClipKind::Video;
  const bool singleAudio = single && streamKind == ClipKind::Audio;
  const int32_t audioCount = media.audioStreams;
  const int32_t videoCount = media.videoStreams;
  const int32_t defaultAudio = media.interpretation.audioStreamIndex >= 0 &&
                                       media.interpretation.audioStreamIndex < audioCount
                                   ? media.interpretation.audioStreamIndex
                                   : 0;

  const auto make = [&](ClipKind kind, int32_t streamIndex) {
    Clip clip;
    clip.kind = kind;
    clip.sourceId = media.id;
    clip.streamIndex = streamIndex;
    clip.sourceIn = sourceIn;
    clip.timelineStart = std::max(0LL, time);
    clip.timelineDuration = duration;
    clip.name = media.name;
    const bool picture = kind == ClipKind::Video && (media.stillImage || media.animatedImage);
    clip.sourceOut = picture ? sourceIn + duration : sourceOut;
    if (kind == ClipKind::Video) {
      clip.motion.scaleMode = ScaleMode::AspectFit;
      if (media.animatedImage) {
        clip.cycleStart = sourceIn;
        clip.cycleDuration = length;
        const int32_t loops = media.animatedImageLoopCount;
        clip.playCount = loops < 0 ? 1 : loops == 0 ? 0 : std::min(loops, 999) + 1;
      }
    }
    return clip;
  };
  const auto place = [&](Clip clip, uint64_t trackId, bool newTrack) {
    ClipPlacement placement;
    placement.trackId = trackId;
    placement.clip = std::move(clip);
    placement.newTrack = newTrack;
    placement.newTrackIndex = -1;
    placements.push_back(std::move(placement));
  };

  const bool videoTrack = videoTrackId != 0 || videoOnNewTrack;
  const bool audioTrack = audioTrackId != 0 || audioOnNewTrack;
  if (videoTrack && !singleAudio && videoCount > 0) {
    const int32_t index = singleVideo ? stream : 0;
    if (index < videoCount) {
      Clip clip = make(ClipKind::Video, index);
      if (singleVideo && videoCount > 1) clip.name += L" - " + MediaStreamLabel(false, index, videoCount);
      place(std::move(clip), videoTrackId, videoOnNewTrack);
    }
  } else if (!single && visualization.has_value() && audioCount > 0 && videoCount == 0 && videoTrack) {
    Clip clip = make(ClipKind::Visualization, 0);
    Effect effect = MakeEffect(EffectType{40}, 0);
    if (EffectParam* style = effect.Find(L"Style")) {
      style->value = zo::Curve{static_cast<double>(static_cast<int32_t>(*visualization)), {}};
    }
    ApplyVisualizationStyleTuning(effect, *visualization);
    clip.effects.push_back(std::move(effect));
    place(std::move(clip), videoTrackId, videoOnNewTrack);
  }

  if (!singleVideo && (audioTrack || allAudioStreams) && audioCount > 0) {
    const bool suffix = (allAudioStreams || singleAudio) && audioCount > 1;
    const auto audioClip = [&](int32_t index) {
      Clip clip = make(ClipKind::Audio, index);
      if (suffix) clip.name += L" - " + MediaStreamLabel(true, index, audioCount);
      return clip;
    };
    if (allAudioStreams) {
      for (int32_t index = 0; index < audioCount; ++index) {
        if (index == 0) {
          place(audioClip(index), audioTrackId, audioOnNewTrack);
        } else {
          place(audioClip(index), 0, true);
        }
      }
    } else {
      const int32_t index = singleAudio ? stream : defaultAudio;
      if (index < audioCount) place(audioClip(index), audioTrackId, audioOnNewTrack);
    }
  }
  return placements;
}

bool ApplyPlacements(Project& project, Sequence& sequence, std::vector<ClipPlacement>& placements, EditMode mode,
                     bool linkSameSource, bool linkAll, std::wstring* reason) {
  if (placements.empty()) return Refuse(reason, L"There is nothing to place.");
  const zo::Rational rate = sequence.Fields().frameRate;
  if (!command_detail::UsableFrameRate(rate)) return Refuse(reason, L"The sequence has no usable frame rate.");
  std::map<uint64_t, std::vector<std::pair<long long, long long>>> intervals;
  long long earliest = LLONG_MAX;
  long long latest = LLONG_MIN;
  for (ClipPlacement& placement : placements) {
    const Track* track = std::as_const(sequence).FindTrack(placement.trackId);
    if (track == nullptr) return Refuse(reason, L"The destination track no longer exists.");
    if (track->Fields().locked) return Refuse(reason, L"Track " + Quoted(track->Name()) + L" is locked.");
    Clip& clip = placement.clip;
    // The kind is range-checked before anything uses it.
    if (!command_detail::IsKnownClipKind(clip.kind)) return Refuse(reason, L"The clip is of an unknown kind.");
    if (!command_detail::ClipKindFitsTrack(clip.kind, track->Kind())) {
      return Refuse(reason, L"This kind of clip cannot go on track " + Quoted(track->Name()) + L".");
    }
    if (project.FindSequence(clip.sourceId) != nullptr && !project.CanNestSequence(sequence.Id(), clip.sourceId)) {
      return Refuse(reason, L"A sequence cannot be placed inside itself or inside a sequence it contains.");
    }
    if (clip.kind == ClipKind::Video) {
      const MediaItem* media = project.FindMedia(clip.sourceId);
      if (media != nullptr && IsLottieMedia(*media)) {
        return Refuse(reason, L"Lottie animations cannot be placed on the timeline in this version.");
      }
    }
    if (clip.timelineStart < 0) return Refuse(reason, L"A clip cannot start before the start of the timeline.");
    clip.timelineStart = command_detail::SnapDownToFrame(clip.timelineStart, rate);
    clip.SyncDurationToSource(rate);
    if (clip.timelineDuration < 1) return Refuse(reason, L"The clip has no length.");
    long long end = 0;
    if (!command_detail::CheckedAdd(clip.timelineStart, clip.timelineDuration, &end)) {
      return Refuse(reason, L"The clip would run past the end of the timeline.");
    }
    intervals[placement.trackId].emplace_back(clip.timelineStart, end);
    earliest = std::min(earliest, clip.timelineStart);
    latest = std::max(latest, end);
  }
  for (auto& [trackId, spans] : intervals) {
    std::sort(spans.begin(), spans.end());
    for (size_t k = 1; k < spans.size(); ++k) {
      if (spans[k].first < spans[k - 1].second) return Refuse(reason, L"Two of the clips would overlap on one track.");
    }
  }
  if (mode == EditMode::Insert) {
    std::vector<uint64_t> destinations;
    for (const auto& entry : intervals) destinations.push_back(entry.first);
    command_detail::InsertGapOnRippleTracks(project, sequence, destinations, earliest, latest - earliest);
  }
  if (linkAll && placements.size() >= 2) {
    const uint64_t link = project.NextId();
    for (ClipPlacement& placement : placements) placement.clip.linkGroupId = link;
  } else if (linkSameSource) {
    using Key = std::tuple<uint64_t, long long, long long, long long>;
    std::map<Key, std::vector<size_t>> groups;
    for (size_t k = 0; k < placements.size(); ++k) {
      const Clip& c = placements[k].clip;
      groups[{c.sourceId, c.sourceIn, c.sourceOut, c.timelineStart}].push_back(k);
    }
    // Ids are taken in list order of each group's first placement.
    std::vector<std::vector<size_t>> ordered;
    for (auto& entry : groups) {
      if (entry.second.size() >= 2) ordered.push_back(entry.second);
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
    for (const auto& members : ordered) {
      const uint64_t link = project.NextId();
      for (size_t k : members) placements[k].clip.linkGroupId = link;
    }
  }
  for (ClipPlacement& placement : placements) {
    Clip& clip = placement.clip;
    if (clip.id == 0) clip.id = project.NextId();
    if (clip.cycleDuration > 0) clip.SyncDurationToSource(rate);
    FrameClip(project, sequence, clip);
    for (Effect& effect : clip.effects) {
      if (effect.id == 0) effect.id = project.NextId();
    }
    Track* track = sequence.FindTrack(placement.trackId);
    if (track == nullptr) return Refuse(reason, L"The destination track no longer exists.");
    if (mode == EditMode::Insert) {
      if (!track->Insert(clip)) {
        return Refuse(reason, L"The clip would overlap another clip on track " + Quoted(track->Name()) + L".");
      }
    } else {
      track->Overwrite(clip, project.NextId(), rate);
    }
  }
  return true;
}

namespace {

command_detail::ReasonedEditFunction AddClipsFunction(std::vector<ClipPlacement> placements, EditMode mode,
                                                      bool linkSameSource, std::optional<NewTrackRequest> newTracks,
                                                      bool linkAll) {
  return [=](Project& project, Sequence& sequence, std::wstring& reason) mutable {
    std::vector<ClipPlacement> work = placements;
    if (newTracks) {
      std::vector<std::pair<TrackKind, uint64_t>> made;
      if (newTracks->tracks.empty()) {
        Track* first = command_detail::InsertTrack(project, sequence, newTracks->kind, newTracks->index);
        if (first != nullptr) made.emplace_back(newTracks->kind, first->Id());
        if (newTracks->withSecond) {
          Track* second = command_detail::InsertTrack(project, sequence, newTracks->secondKind, newTracks->secondIndex);
          if (second != nullptr) made.emplace_back(newTracks->secondKind, second->Id());
        }
        for (ClipPlacement& placement : work) {
          if (!placement.newTrack) continue;
          if (!command_detail::IsKnownClipKind(placement.clip.kind)) {
            reason = L"The clip is of an unknown kind.";
            return EditResult::Refused;
          }
          placement.trackId = 0;
          for (const auto& [kind, id] : made) {
            if (command_detail::ClipKindFitsTrack(placement.clip.kind, kind)) placement.trackId = id;
          }
          if (placement.trackId == 0) {
            reason = L"None of the new tracks can hold this kind of clip.";
            return EditResult::Refused;
          }
        }
      } else {
        for (const auto& [kind, index] : newTracks->tracks) {
          Track* track = command_detail::InsertTrack(project, sequence, kind, index);
          made.emplace_back(kind, track == nullptr ? 0 : track->Id());
        }
        for (ClipPlacement& placement : work) {
          if (!placement.newTrack) continue;
          const int32_t k = placement.newTrackIndex;
          if (k < 0 || k >= static_cast<int32_t>(made.size()) || made[static_cast<size_t>(k)].second == 0 ||
              !command_detail::ClipKindFitsTrack(placement.clip.kind, made[static_cast<size_t>(k)].first)) {
            reason = L"The new track named for a clip cannot hold it.";
            return EditResult::Refused;
          }
          placement.trackId = made[static_cast<size_t>(k)].second;
        }
      }
    }
    return ApplyPlacements(project, sequence, work, mode, linkSameSource, linkAll, &reason) ? EditResult::Applied
                                                                                           : EditResult::Refused;
  };
}

bool RequestIsWellFormed(const std::vector<ClipPlacement>& placements, const std::optional<NewTrackRequest>& newTracks) {
  if (placements.empty()) return false;
  for (const ClipPlacement& p : placements) {
    if (p.trackId == 0 && !p.newTrack) return false;
    if (p.clip.timelineDuration <= 0) return false;
    if (!newTracks && p.newTrack) return false;
  }
  if (newTracks && newTracks->tracks.empty() && newTracks->withSecond && newTracks->secondKind == newTracks->kind) {
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<zo::Command<Project>> AddClips(uint64_t sequenceId, std::vector<ClipPlacement> placements,
                                               EditMode mode, bool linkSameSource,
                                               std::optional<NewTrackRequest> newTracks, std::wstring label,
                                               bool linkAll) {
  if (!RequestIsWellFormed(placements, newTracks)) return nullptr;
  if (label.empty()) {
    label = newTracks ? L"Add Track and Clip" : (mode == EditMode::Insert ? L"Insert" : L"Overwrite");
  }
  return command_detail::MakeReasonedEdit(
      std::move(label), sequenceId,
      AddClipsFunction(std::move(placements), mode, linkSameSource, std::move(newTracks), linkAll), true);
}

std::wstring AddClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<ClipPlacement>& placements,
                           EditMode mode, bool linkSameSource, const std::optional<NewTrackRequest>& newTracks,
                           bool linkAll) {
  if (!RequestIsWellFormed(placements, newTracks)) {
    return L"The clips to place are incomplete: each needs a track and a length.";
  }
  return command_detail::EditIssue(project, sequenceId,
                                   AddClipsFunction(placements, mode, linkSameSource, newTracks, linkAll));
}

std::unique_ptr<zo::Command<Project>> AddClip(uint64_t sequenceId, uint64_t trackId, Clip clip, EditMode mode) {
  ClipPlacement placement;
  placement.trackId = trackId;
  placement.clip = std::move(clip);
  std::vector<ClipPlacement> placements;
  placements.push_back(std::move(placement));
  return AddClips(sequenceId, std::move(placements), mode, false, std::nullopt, {}, false);
}

}  // namespace rmt::project::commands
