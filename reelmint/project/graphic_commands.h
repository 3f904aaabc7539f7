#pragma once
// Undoable commands that place motion graphics and change what a placed
// graphic shows: its parameter overrides and its media slots.
//
// Edits of a parameter that can change the graphic's sound cues re-place the
// cues (graphic_sound_cues.h) and snapshot the whole project, since placing a
// cue may add a media item; other edits snapshot one sequence. Successive
// sets of one parameter of one clip merge into one undo step.

#include <cstdint>
#include <memory>
#include <string>

#include "reelmint/project/clip_placement_commands.h"
#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/project.h"
#include "zo/core/command.h"

namespace rmt::project {

// The media of a Media parameter.
struct MediaFill {
  uint64_t mediaId = 0;  // 0: none
  long long sourceIn = kGraphicSourceUnset;
  long long sourceOut = kGraphicSourceUnset;
};

namespace commands {

// True when changing `parameter` can change the sound cues of a graphic of
// `definition`: Sound parameters, and the typed line of a typewriter card.
bool GraphicParameterChangesSound(const GraphicDefinition& definition, const GraphicParameterDefinition& parameter);

// Registers `definition` (reusing an equal one) and places a graphic clip
// showing it at `time`. Track 0 without `newTrack` picks an overlay row for the
// clip and centres it in the frame; `newTrack` inserts a video track at
// `newTrackIndex`. A `duration` of 0 or less keeps the definition's. Null for
// sequence id 0 or an empty preset id. `newClipId` receives the clip's id once
// the command has applied.
std::unique_ptr<zo::Command<Project>> AddGraphic(uint64_t sequenceId, uint64_t trackId, long long time,
                                                 GraphicDefinition definition, EditMode mode,
                                                 std::shared_ptr<uint64_t> newClipId, bool newTrack,
                                                 long long duration, std::wstring label, int32_t newTrackIndex);

// "Edit Graphic": sets one parameter override; coalesces.
std::unique_ptr<zo::Command<Project>> SetGraphicParameter(uint64_t sequenceId, uint64_t clipId,
                                                          std::string parameterId, GraphicParameterValue value);
// "Reset Graphic Parameter": removes one parameter override.
std::unique_ptr<zo::Command<Project>> ResetGraphicParameter(uint64_t sequenceId, uint64_t clipId,
                                                            std::string parameterId);
// "Fill Slot" / "Clear Slot": the media of a Media parameter.
std::unique_ptr<zo::Command<Project>> FillSlot(uint64_t sequenceId, uint64_t clipId, std::string parameterId,
                                               MediaFill fill);
std::unique_ptr<zo::Command<Project>> ClearSlot(uint64_t sequenceId, uint64_t clipId, std::string parameterId);

}  // namespace commands

}  // namespace rmt::project
