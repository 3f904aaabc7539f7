#pragma once
// Undoable edits of clips' effect stacks: add an effect of a type, paste or
// insert a copy of one, duplicate, delete, enable or disable and reorder an
// effect, switch the De-noise effect of audio clips, apply a Look preset,
// an effect preset, an aperture move or a kinetic move.
//
// A stack stays grouped by program unit (ProgramUnitOf); new effects go to
// the end of their unit and no edit moves an effect into another unit. Audio
// effects belong on audio clips only, every other effect on other clips.
// Clips on locked tracks are never changed: single-clip edits refuse, most
// multi-clip edits skip them.
//
// A factory that refuses answers null (its table of checks is below); every
// other check runs when the command is applied. New effects take fresh ids
// from the project's counter; a command that ends refused or with nothing to
// do hands out no id. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/edit_bases.h"
#include "reelmint/project/effect.h"
#include "zo/core/command.h"

namespace rmt::project {

struct EffectPreset;
struct KineticAnimationParams;
enum class ApertureMove : int32_t;
enum class KineticMove : int32_t;

// 0 frame selection (10, 11), 1 temporal blending (9), 3 placement (41, 78,
// 123), 4 audio (42..45, 71), 2 every other number.
int32_t ProgramUnitOf(EffectType type);
// Inserts `effect` before the first effect of a higher unit (at the end when
// none) and answers its position.
size_t InsertEffectAtProgramUnitEnd(std::vector<Effect>& effects, Effect effect);
// Removes every Look effect (18) and inserts `look`, enabled, at its unit's
// end. When there was one, `look` takes the first one's id (when non-zero),
// mask and mask inversion.
void ReplaceClipLook(std::vector<Effect>& effects, Effect look);

namespace command_detail {

// The copy-placing edit behind PasteEffect: a copy of `effect` with a fresh
// id on every eligible clip, directly before `beforeEffectId` or after
// `afterEffectId` when that effect is on the clip and in the same unit, else
// at the end of its unit. Null when the list is empty, the type may not be
// added (39, backdrop types, unknown numbers) or both anchors are given.
std::unique_ptr<zo::Command<Project>> InsertEffectCopy(std::wstring label, uint64_t sequenceId, Effect effect,
                                                       std::vector<uint64_t> clipIds, uint64_t beforeEffectId,
                                                       uint64_t afterEffectId);

}  // namespace command_detail

namespace commands {

// "Add " + the type's name. Null for no clips, type 39, a backdrop type or a
// number that is no effect type.
std::unique_ptr<zo::Command<Project>> AddEffect(uint64_t sequenceId, std::vector<uint64_t> clipIds, EffectType type);
// "Paste Effect"; null as InsertEffectCopy.
std::unique_ptr<zo::Command<Project>> PasteEffect(uint64_t sequenceId, Effect effect, std::vector<uint64_t> clipIds,
                                                  uint64_t beforeEffectId, uint64_t afterEffectId);
// "Duplicate Effect"; null for a clip or effect id of 0.
std::unique_ptr<zo::Command<Project>> DuplicateEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId);
// "Delete Effect".
std::unique_ptr<zo::Command<Project>> RemoveEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId);
// "Enable Effect" or "Disable Effect".
std::unique_ptr<zo::Command<Project>> SetEffectEnabled(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                                       bool enabled);
// "Reorder Effect": the effect ends at `newIndex` of the clip's stack, which
// must lie in the effect's own unit.
std::unique_ptr<zo::Command<Project>> MoveEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                                 int32_t newIndex);
// "De-noise" or "Bypass De-noise". Profiles are optional; when given, one per
// clip. Null for no clips or a profile count that does not match.
std::unique_ptr<zo::Command<Project>> SetClipsDenoise(
    uint64_t sequenceId, std::vector<uint64_t> clipIds, bool enabled,
    std::vector<std::shared_ptr<const zo::dsp::DenoiseProfile>> profiles);
// "Apply Look " + the preset's name. Null for an index outside the look
// preset catalogue or no clips.
std::unique_ptr<zo::Command<Project>> ApplyLookPreset(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                      int32_t presetIndex);
// "Apply " + the preset's name: the preset's effect (MakeEffectPresetEffect)
// copied onto the clips as PasteEffect copies, at the end of its unit. Null as
// InsertEffectCopy, and for a recipe value that is not finite.
std::unique_ptr<zo::Command<Project>> ApplyEffectPreset(uint64_t sequenceId, const EffectPreset& preset,
                                                        std::vector<uint64_t> clipIds);
// "Apply " + the move's name: an Aperture effect stamped with the move's
// defaults over each picture clip's duration. Clips that are missing, locked
// or audio are skipped; refused when no clip took the effect. Null for no
// clips or a move outside the catalogue.
std::unique_ptr<zo::Command<Project>> ApplyApertureMove(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                        ApertureMove move);
// "Apply " + the move's name: a keyed Transform effect on each picture clip of
// positive duration and, when the settings name a built-in sound, that sound
// on a free unlocked audio track (a new one when none is free), linked to the
// clip; an unknown sound key leaves the sound out. A project edit, since the
// sound may add a media item. Refused when no clip took the effect. Null for
// no clips, a move or ease outside its range, or a non-finite amount,
// direction or coverage.
std::unique_ptr<zo::Command<Project>> ApplyKineticAnimation(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                            KineticMove move, KineticAnimationParams params);

}  // namespace commands

}  // namespace rmt::project
