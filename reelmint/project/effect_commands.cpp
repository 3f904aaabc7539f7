#include "reelmint/project/effect_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "reelmint/project/aperture_moves.h"
#include "reelmint/project/bundled_graphic_sounds.h"
#include "reelmint/project/caption_effect.h"
#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/effect_command_targets.h"
#include "reelmint/project/effect_domain.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/effect_presets.h"
#include "reelmint/project/graphic_sound_cues.h"
#include "reelmint/project/kinetic_moves.h"
#include "reelmint/project/saturating_ticks.h"
#include "zo/core/look_presets.h"

namespace rmt::project {
namespace {

constexpr EffectType kTransform{0};
constexpr EffectType kLook{18};
constexpr EffectType kParticleSystem{39};
constexpr EffectType kMusicVisualization{40};
constexpr EffectType kDenoise{71};
constexpr EffectType kCaptions{125};
// A clip holds at most this many Captions and Music Visualization effects
// together.
constexpr size_t kMaxSlottedEffects = 4;

}  // namespace

int32_t ProgramUnitOf(EffectType type) {
  switch (static_cast<int32_t>(type)) {
    case 10:
    case 11:
      return 0;
    case 9:
      return 1;
    case 41:
    case 78:
    case 123:
      return 3;
    case 42:
    case 43:
    case 44:
    case 45:
    case 71:
      return 4;
    default:
      return 2;
  }
}

size_t InsertEffectAtProgramUnitEnd(std::vector<Effect>& effects, Effect effect) {
  const int32_t unit = ProgramUnitOf(effect.type);
  const auto at = std::find_if(effects.begin(), effects.end(),
                               [unit](const Effect& e) { return ProgramUnitOf(e.type) > unit; });
  // The insert may reallocate: read begin() only after it.
  const auto inserted = effects.insert(at, std::move(effect));
  return static_cast<size_t>(inserted - effects.begin());
}

void ReplaceClipLook(std::vector<Effect>& effects, Effect look) {
  const auto first = std::find_if(effects.begin(), effects.end(), [](const Effect& e) { return e.type == kLook; });
  if (first != effects.end()) {
    if (first->id != 0) look.id = first->id;
    look.maskId = first->maskId;
    look.maskInverted = first->maskInverted;
  }
  std::erase_if(effects, [](const Effect& e) { return e.type == kLook; });
  look.enabled = true;
  InsertEffectAtProgramUnitEnd(effects, std::move(look));
}

namespace {

using command_detail::EditResult;
using command_detail::SequenceEdit;
using CommandPtr = std::unique_ptr<zo::Command<Project>>;

bool IsSlotted(EffectType type) { return type == kCaptions || type == kMusicVisualization; }

size_t SlotCount(const Clip& clip) {
  return static_cast<size_t>(
      std::count_if(clip.effects.begin(), clip.effects.end(), [](const Effect& e) { return IsSlotted(e.type); }));
}

// Types that are never put on a clip as an effect: the particle system, the
// backdrop generators, and numbers that are no type.
bool MayAddAsEffect(EffectType type) {
  return IsEffectType(type) && type != kParticleSystem && !IsBackdropEffect(type);
}

// The clip when the effect type may go on it: its track exists and is not
// locked, it accepts captions for Captions, and it is an audio clip exactly
// when the type is an audio effect. Never copies.
const Clip* EligibleClip(const Sequence& sequence, uint64_t clipId, EffectType type) {
  const Track* track = command_detail::TrackHolding(sequence, clipId);
  if (track == nullptr || track->Fields().locked) return nullptr;
  const Clip* clip = track->FindClip(clipId);
  if (clip == nullptr) return nullptr;
  if (type == kCaptions && !ClipAcceptsCaptions(*clip)) return nullptr;
  if ((clip->kind == ClipKind::Audio) != DomainOf(type)) return nullptr;
  return clip;
}

// For Captions and Music Visualization every clip must take the effect and
// have a free slot, or the whole edit refuses.
bool SlotsAllow(const Sequence& sequence, const std::vector<uint64_t>& clipIds, EffectType type) {
  if (!IsSlotted(type)) return true;
  return std::all_of(clipIds.begin(), clipIds.end(), [&](uint64_t id) {
    const Clip* clip = EligibleClip(sequence, id, type);
    return clip != nullptr && SlotCount(*clip) < kMaxSlottedEffects;
  });
}

// A clip listed twice must not take a fifth slotted effect.
bool HasFreeSlot(const Clip& clip, EffectType type) { return !IsSlotted(type) || SlotCount(clip) < kMaxSlottedEffects; }

void InsertPastedEffect(std::vector<Effect>& effects, Effect copy, uint64_t beforeEffectId, uint64_t afterEffectId) {
  const uint64_t anchor = beforeEffectId != 0 ? beforeEffectId : afterEffectId;
  if (anchor != 0) {
    const auto at = std::find_if(effects.begin(), effects.end(), [anchor](const Effect& e) { return e.id == anchor; });
    if (at != effects.end() && ProgramUnitOf(at->type) == ProgramUnitOf(copy.type)) {
      effects.insert(beforeEffectId != 0 ? at : at + 1, std::move(copy));
      return;
    }
  }
  InsertEffectAtProgramUnitEnd(effects, std::move(copy));
}

CommandPtr Make(std::wstring label, uint64_t sequenceId, SequenceEdit::EditFunction edit) {
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                        command_detail::KeepingIdsUnlessApplied(std::move(edit)), true);
}

// The body of a single-effect edit: missing or locked track, missing clip or
// missing effect refuse; `body` gets the clip (for editing) and the
// effect's position in its stack.
template <typename Body>
SequenceEdit::EditFunction OnEffect(uint64_t clipId, uint64_t effectId, Body body) {
  return [clipId, effectId, body = std::move(body)](Project& project, Sequence& sequence) {
    const Track* track = command_detail::TrackHolding(sequence, clipId);
    const Clip* found = track != nullptr ? track->FindClip(clipId) : nullptr;
    if (found == nullptr || track->Fields().locked) return EditResult::Refused;
    const auto& effects = found->effects;
    const auto at = std::find_if(effects.begin(), effects.end(), [effectId](const Effect& e) { return e.id == effectId; });
    if (at == effects.end()) return EditResult::Refused;
    const size_t index = static_cast<size_t>(at - effects.begin());
    return body(project, sequence, *found, index);
  };
}

Clip& Editable(Sequence& sequence, uint64_t clipId) { return *command_detail::UnlockedClip(sequence, clipId); }

// The picture clip a move may go on: on an unlocked track, not audio.
const Clip* MovableClip(const Sequence& sequence, uint64_t clipId) {
  const Track* track = command_detail::TrackHolding(sequence, clipId);
  const Clip* clip = track != nullptr ? track->FindClip(clipId) : nullptr;
  if (clip == nullptr || track->Fields().locked || clip->kind == ClipKind::Audio) return nullptr;
  return clip;
}

// A project edit that hands out no id unless it applies: the base puts the
// project back, and the counter with it.
command_detail::ProjectEdit::EditFunction KeepingIdsUnlessApplied(command_detail::ProjectEdit::EditFunction edit) {
  return [edit = std::move(edit)](Project& project) {
    const uint64_t counter = project.IdCounter();
    const EditResult result = edit(project);
    if (result != EditResult::Applied && project.IdCounter() != counter) project.EnsureUnique().idCounter = counter;
    return result;
  };
}

bool IsKnownEase(zo::KineticEase ease) {
  const int value = static_cast<int>(ease);
  return value >= static_cast<int>(zo::KineticEase::Linear) && value <= static_cast<int>(zo::KineticEase::Overshoot);
}

// Puts the move's sound clip on the first unlocked audio track free over its
// range, or on a new audio track, linked to the picture clip `clipId`.
// False when the sound cannot be placed (its file is missing, it does not
// fit the tick range).
bool PlaceKineticSound(Project& project, uint64_t sequenceId, uint64_t clipId, const GraphicSoundAsset& sound,
                       long long hitTime) {
  Clip soundClip;
  if (!FillBundledSoundClip(project, sound, hitTime, &soundClip)) return false;
  soundClip.id = project.NextId();
  // Filling may have added a media item: reach the sequence afresh.
  Sequence& sequence = *project.FindSequence(sequenceId);
  Track* target = nullptr;
  for (Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    if (!track.Fields().locked && track.IsRangeFree(soundClip.timelineStart, soundClip.timelineDuration, 0)) {
      target = &track;
      break;
    }
  }
  if (target == nullptr) target = command_detail::AppendTrack(project, sequence, TrackKind::Audio);
  if (target == nullptr) return false;
  const uint64_t trackId = target->Id();
  Clip& picture = Editable(sequence, clipId);
  if (picture.linkGroupId == 0) picture.linkGroupId = project.NextId();
  soundClip.linkGroupId = picture.linkGroupId;
  return sequence.FindTrack(trackId)->Insert(soundClip);
}

}  // namespace

namespace command_detail {

std::unique_ptr<zo::Command<Project>> InsertEffectCopy(std::wstring label, uint64_t sequenceId, Effect effect,
                                                       std::vector<uint64_t> clipIds, uint64_t beforeEffectId,
                                                       uint64_t afterEffectId) {
  if (clipIds.empty() || !MayAddAsEffect(effect.type) || (beforeEffectId != 0 && afterEffectId != 0)) return nullptr;
  return Make(std::move(label), sequenceId,
              [effect = std::move(effect), clipIds = std::move(clipIds), beforeEffectId, afterEffectId](
                  Project& project, Sequence& sequence) {
                if (!SlotsAllow(sequence, clipIds, effect.type)) return EditResult::Refused;
                bool added = false;
                for (uint64_t id : clipIds) {
                  const Clip* clip = EligibleClip(sequence, id, effect.type);
                  if (clip == nullptr || !HasFreeSlot(*clip, effect.type)) continue;
                  Effect copy = effect;
                  copy.id = project.NextId();
                  InsertPastedEffect(Editable(sequence, id).effects, std::move(copy), beforeEffectId, afterEffectId);
                  added = true;
                }
                return added ? EditResult::Applied : EditResult::Refused;
              });
}

}  // namespace command_detail

namespace commands {

CommandPtr AddEffect(uint64_t sequenceId, std::vector<uint64_t> clipIds, EffectType type) {
  if (clipIds.empty() || !MayAddAsEffect(type)) return nullptr;
  return Make(L"Add " + std::wstring(EffectName(type)), sequenceId,
              [clipIds = std::move(clipIds), type](Project& project, Sequence& sequence) {
                if (!SlotsAllow(sequence, clipIds, type)) return EditResult::Refused;
                bool added = false;
                for (uint64_t id : clipIds) {
                  const Clip* clip = EligibleClip(sequence, id, type);
                  if (clip == nullptr || !HasFreeSlot(*clip, type)) continue;
                  InsertEffectAtProgramUnitEnd(Editable(sequence, id).effects, MakeEffect(type, project.NextId()));
                  added = true;
                }
                return added ? EditResult::Applied : EditResult::Refused;
              });
}

CommandPtr PasteEffect(uint64_t sequenceId, Effect effect, std::vector<uint64_t> clipIds, uint64_t beforeEffectId,
                       uint64_t afterEffectId) {
  return command_detail::InsertEffectCopy(L"Paste Effect", sequenceId, std::move(effect), std::move(clipIds),
                                          beforeEffectId, afterEffectId);
}

CommandPtr DuplicateEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId) {
  if (clipId == 0 || effectId == 0) return nullptr;
  return Make(L"Duplicate Effect", sequenceId,
              OnEffect(clipId, effectId, [clipId](Project& project, Sequence& sequence, const Clip& clip, size_t index) {
                const Effect& original = clip.effects[index];
                if (!MayAddAsEffect(original.type) || !HasFreeSlot(clip, original.type)) return EditResult::Refused;
                Effect copy = original;
                copy.id = project.NextId();
                std::vector<Effect>& effects = Editable(sequence, clipId).effects;
                effects.insert(effects.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(copy));
                return EditResult::Applied;
              }));
}

CommandPtr RemoveEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId) {
  return Make(L"Delete Effect", sequenceId,
              OnEffect(clipId, effectId, [clipId](Project&, Sequence& sequence, const Clip&, size_t index) {
                std::vector<Effect>& effects = Editable(sequence, clipId).effects;
                effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(index));
                return EditResult::Applied;
              }));
}

CommandPtr SetEffectEnabled(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, bool enabled) {
  return Make(enabled ? L"Enable Effect" : L"Disable Effect", sequenceId,
              OnEffect(clipId, effectId, [clipId, enabled](Project&, Sequence& sequence, const Clip& clip, size_t index) {
                if (clip.effects[index].enabled == enabled) return EditResult::NothingToDo;
                Editable(sequence, clipId).effects[index].enabled = enabled;
                return EditResult::Applied;
              }));
}

CommandPtr MoveEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, int32_t newIndex) {
  return Make(L"Reorder Effect", sequenceId,
              OnEffect(clipId, effectId, [clipId, newIndex](Project&, Sequence& sequence, const Clip& clip,
                                                            size_t index) {
                if (newIndex < 0 || static_cast<size_t>(newIndex) >= clip.effects.size()) return EditResult::Refused;
                const size_t target = static_cast<size_t>(newIndex);
                if (target == index) return EditResult::NothingToDo;
                if (ProgramUnitOf(clip.effects[target].type) != ProgramUnitOf(clip.effects[index].type)) {
                  return EditResult::Refused;
                }
                std::vector<Effect>& effects = Editable(sequence, clipId).effects;
                Effect moving = std::move(effects[index]);
                effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(index));
                effects.insert(effects.begin() + static_cast<std::ptrdiff_t>(target), std::move(moving));
                return EditResult::Applied;
              }));
}

CommandPtr SetClipsDenoise(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool enabled,
                           std::vector<std::shared_ptr<const zo::dsp::DenoiseProfile>> profiles) {
  if (clipIds.empty() || (!profiles.empty() && profiles.size() != clipIds.size())) return nullptr;
  return Make(enabled ? L"De-noise" : L"Bypass De-noise", sequenceId,
              [clipIds = std::move(clipIds), enabled, profiles = std::move(profiles)](Project& project,
                                                                                     Sequence& sequence) {
                if (clipIds.empty()) return EditResult::NothingToDo;
                for (uint64_t id : clipIds) {
                  const Track* track = command_detail::TrackHolding(sequence, id);
                  const Clip* clip = track != nullptr ? track->FindClip(id) : nullptr;
                  if (clip == nullptr || track->Fields().locked || clip->kind != ClipKind::Audio) {
                    return EditResult::Refused;
                  }
                }
                bool changed = false;
                for (size_t i = 0; i < clipIds.size(); ++i) {
                  const Clip& clip = *std::as_const(sequence).FindClip(clipIds[i]);
                  const auto& current = clip.effects;
                  if (!enabled) {
                    const bool any = std::any_of(current.begin(), current.end(),
                                                 [](const Effect& e) { return e.type == kDenoise && e.enabled; });
                    if (!any) continue;
                    for (Effect& e : Editable(sequence, clipIds[i]).effects) {
                      if (e.type == kDenoise) e.enabled = false;
                    }
                    changed = true;
                    continue;
                  }
                  // The last enabled Denoise, else the first one, else a new one.
                  std::optional<size_t> target;
                  for (size_t k = 0; k < current.size(); ++k) {
                    if (current[k].type == kDenoise && current[k].enabled) target = k;
                  }
                  if (!target) {
                    for (size_t k = 0; k < current.size() && !target; ++k) {
                      if (current[k].type == kDenoise) target = k;
                    }
                  }
                  const bool needsNew = !target;
                  const bool needsEnable = target && !current[*target].enabled;
                  const bool needsProfile =
                      !profiles.empty() && (needsNew || current[*target].denoiseProfile != profiles[i]);
                  if (!needsNew && !needsEnable && !needsProfile) continue;
                  std::vector<Effect>& effects = Editable(sequence, clipIds[i]).effects;
                  if (needsNew) target = InsertEffectAtProgramUnitEnd(effects, MakeEffect(kDenoise, project.NextId()));
                  Effect& denoise = effects[*target];
                  denoise.enabled = true;
                  if (!profiles.empty()) denoise.denoiseProfile = profiles[i];
                  changed = true;
                }
                return changed ? EditResult::Applied : EditResult::NothingToDo;
              });
}

CommandPtr ApplyLookPreset(uint64_t sequenceId, std::vector<uint64_t> clipIds, int32_t presetIndex) {
  const auto& catalog = zo::look::LookPresetCatalog();
  if (presetIndex < 0 || static_cast<size_t>(presetIndex) >= catalog.size() || clipIds.empty()) return nullptr;
  const zo::look::LookPreset& preset = catalog[static_cast<size_t>(presetIndex)];
  return Make(L"Apply Look " + std::wstring(preset.name), sequenceId,
              [clipIds = std::move(clipIds), &preset](Project& project, Sequence& sequence) {
                if (clipIds.empty()) return EditResult::NothingToDo;
                bool changed = false;
                for (uint64_t id : clipIds) {
                  const Track* track = command_detail::TrackHolding(sequence, id);
                  const Clip* clip = track != nullptr ? track->FindClip(id) : nullptr;
                  if (clip == nullptr || track->Fields().locked || clip->kind == ClipKind::Audio) continue;
                  std::vector<EffectType> types;
                  for (const Effect& e : clip->effects) types.push_back(e.type);
                  const auto oldLook = std::find_if(clip->effects.begin(), clip->effects.end(),
                                                    [](const Effect& e) { return e.type == kLook; });
                  const bool oldEnabled = oldLook != clip->effects.end() && oldLook->enabled;
                  const std::vector<EffectParam> oldParams =
                      oldLook != clip->effects.end() ? oldLook->params : std::vector<EffectParam>{};

                  Effect look = MakeEffect(kLook, project.NextId());
                  for (EffectParam& param : look.params) param.value = zo::Curve{param.defaultValue, {}};
                  for (const zo::look::LookPresetValue& pair : preset.values) {
                    EffectParam* param = look.Find(pair.key);
                    if (param == nullptr) continue;
                    param->value = zo::Curve{std::max(param->minimum, std::min(pair.value, param->maximum)), {}};
                  }
                  std::vector<Effect>& effects = Editable(sequence, id).effects;
                  ReplaceClipLook(effects, std::move(look));

                  std::vector<EffectType> after;
                  for (const Effect& e : effects) after.push_back(e.type);
                  const auto newLook =
                      std::find_if(effects.begin(), effects.end(), [](const Effect& e) { return e.type == kLook; });
                  if (after != types || newLook->enabled != oldEnabled || newLook->params != oldParams) changed = true;
                }
                return changed ? EditResult::Applied : EditResult::NothingToDo;
              });
}

CommandPtr ApplyEffectPreset(uint64_t sequenceId, const EffectPreset& preset, std::vector<uint64_t> clipIds) {
  const bool finite = std::all_of(preset.recipe.begin(), preset.recipe.end(),
                                  [](const EffectPresetValue& entry) { return std::isfinite(entry.value); });
  if (!finite) return nullptr;
  std::wstring label = L"Apply ";
  if (preset.name != nullptr) label += preset.name;
  return command_detail::InsertEffectCopy(std::move(label), sequenceId, MakeEffectPresetEffect(preset, 0),
                                          std::move(clipIds), 0, 0);
}

CommandPtr ApplyApertureMove(uint64_t sequenceId, std::vector<uint64_t> clipIds, ApertureMove move) {
  const int32_t number = static_cast<int32_t>(move);
  if (clipIds.empty() || number < 0 || static_cast<size_t>(number) >= ApertureMoveCatalog().size()) return nullptr;
  return Make(L"Apply " + std::wstring(ApertureMoveName(move)), sequenceId,
              [clipIds = std::move(clipIds), move](Project& project, Sequence& sequence) {
                const ApertureMoveParams params = DefaultApertureMoveParams(move);
                bool added = false;
                for (uint64_t id : clipIds) {
                  const Clip* clip = MovableClip(sequence, id);
                  if (clip == nullptr) continue;
                  Effect effect = StampApertureMove(move, params, clip->timelineDuration, project.NextId());
                  InsertEffectAtProgramUnitEnd(Editable(sequence, id).effects, std::move(effect));
                  added = true;
                }
                return added ? EditResult::Applied : EditResult::Refused;
              });
}

CommandPtr ApplyKineticAnimation(uint64_t sequenceId, std::vector<uint64_t> clipIds, KineticMove move,
                                 KineticAnimationParams params) {
  const int32_t number = static_cast<int32_t>(move);
  if (clipIds.empty() || number < 0 || static_cast<size_t>(number) >= KineticMoveCatalog().size() ||
      !IsKnownEase(params.ease) || !std::isfinite(params.amount) || !std::isfinite(params.directionDegrees) ||
      !std::isfinite(params.coveragePercent)) {
    return nullptr;
  }
  auto edit = [sequenceId, clipIds = std::move(clipIds), move, params = std::move(params)](Project& project) {
    const Sequence* found = std::as_const(project).FindSequence(sequenceId);
    if (found == nullptr) return EditResult::Refused;
    const double width = std::max(found->Fields().width, 1);
    const double height = std::max(found->Fields().height, 1);
    const GraphicSoundAsset* sound = params.soundId.empty() ? nullptr : FindBundledGraphicSound(params.soundId);
    bool added = false;
    for (uint64_t id : clipIds) {
      Sequence& sequence = *project.FindSequence(sequenceId);
      const Clip* clip = MovableClip(sequence, id);
      if (clip == nullptr || clip->timelineDuration <= 0) continue;
      const long long start = clip->timelineStart;
      const long long duration = clip->timelineDuration;
      Effect transform = MakeEffect(kTransform, project.NextId());
      transform.params = BuildKineticTransform(move, params, duration, width, height);
      InsertEffectAtProgramUnitEnd(Editable(sequence, id).effects, std::move(transform));
      added = true;
      if (sound == nullptr) continue;
      const long long hit = KineticMoveAccent(move) ? SaturatingAdd(start, duration) : start;
      // A sound that cannot be placed leaves the motion alone.
      // Filling may add the sound's media item before it fails: put the
      // project back as it was before the sound, counter included.
      const Project beforeSound = project;
      if (!PlaceKineticSound(project, sequenceId, id, *sound, hit)) project = beforeSound;
    }
    return added ? EditResult::Applied : EditResult::Refused;
  };
  return std::make_unique<command_detail::ProjectEdit>(L"Apply " + std::wstring(KineticMoveName(move)),
                                                       KeepingIdsUnlessApplied(std::move(edit)),
                                                       true);
}

}  // namespace commands
}  // namespace rmt::project
