#include "reelmint/project/sound_effect_commands.h"

#include <utility>

#include "reelmint/project/bundled_graphic_sounds.h"
#include "reelmint/project/edit_bases.h"
#include "reelmint/project/graphic_sound_cues.h"
#include "reelmint/project/clip_making_edit.h"

namespace rmt::project::commands {

namespace {

using command_detail::EditResult;


bool IsAudioCrossfade(TransitionType type) {
  const auto value = static_cast<int32_t>(type);
  return value == 55 || value == 56;
}

// The transition's current sound still plays: no sound and no item for an
// empty id, else an item that exists, is online and has audio.
bool SoundInOrder(const Project& project, const Transition& transition) {
  if (transition.soundId.empty()) return transition.soundMediaId == 0;
  if (transition.soundMediaId == 0) return false;
  const MediaItem* media = project.FindMedia(transition.soundMediaId);
  return media != nullptr && !media->offline && media->audioStreams > 0;
}

}  // namespace

std::unique_ptr<zo::Command<Project>> AddSoundEffect(uint64_t sequenceId, std::string soundId, long long hitTime,
                                                     std::shared_ptr<uint64_t> newClipId) {
  auto made = std::make_shared<uint64_t>(0);
  auto edit = [sequenceId, soundId = std::move(soundId), hitTime, made](Project& project) {
    Sequence* sequence = project.FindSequence(sequenceId);
    const GraphicSoundAsset* sound = FindBundledGraphicSound(soundId);
    if (sequence == nullptr || sound == nullptr || hitTime < 0) return EditResult::Refused;
    Clip clip;
    if (!FillBundledSoundClip(project, *sound, hitTime, &clip)) return EditResult::Refused;
    clip.id = project.NextId();
    Track* target = nullptr;
    for (Track& track : sequence->TracksOfKind(TrackKind::Audio)) {
      if (!track.Fields().locked && track.IsRangeFree(clip.timelineStart, clip.timelineDuration, 0)) {
        target = &track;
        break;
      }
    }
    if (target == nullptr) target = command_detail::AppendTrack(project, *sequence, TrackKind::Audio);
    if (target == nullptr || !target->Insert(clip)) return EditResult::Refused;
    *made = clip.id;
    return EditResult::Applied;
  };
  return std::make_unique<command_detail::ClipMakingEdit>(L"Add Sound Effect", made, std::move(newClipId), std::move(edit));
}

std::unique_ptr<zo::Command<Project>> SetTransitionSound(uint64_t sequenceId, uint64_t trackId,
                                                         uint64_t transitionId, std::string soundId) {
  auto edit = [sequenceId, trackId, transitionId, soundId = std::move(soundId)](Project& project) {
    const Sequence* sequence = std::as_const(project).FindSequence(sequenceId);
    const Track* track = sequence == nullptr ? nullptr : sequence->FindTrack(trackId);
    const Transition* current = track == nullptr ? nullptr : track->FindTransition(transitionId);
    if (current == nullptr || track->Fields().locked || IsAudioCrossfade(current->type)) return EditResult::Refused;
    if (soundId == current->soundId && SoundInOrder(project, *current)) return EditResult::NothingToDo;
    uint64_t mediaId = 0;
    if (!soundId.empty()) {
      const GraphicSoundAsset* sound = FindBundledGraphicSound(soundId);
      if (sound == nullptr) return EditResult::Refused;
      mediaId = EnsureBundledSoundMedia(project, *sound);
      if (mediaId == 0) return EditResult::Refused;
    }
    Transition* transition = project.FindSequence(sequenceId)->FindTrack(trackId)->FindTransition(transitionId);
    transition->soundId = soundId;
    transition->soundMediaId = mediaId;
    return EditResult::Applied;
  };
  return std::make_unique<command_detail::ProjectEdit>(L"Set Transition Sound", std::move(edit), true);
}

}  // namespace rmt::project::commands
