#pragma once
// Undoable commands that play built-in sounds directly: a free sound effect
// on an audio track, and the sound of a video transition.

#include <cstdint>
#include <memory>
#include <string>

#include "reelmint/project/project.h"
#include "zo/core/command.h"

namespace rmt::project::commands {

// "Add Sound Effect": an audio clip playing the built-in sound `soundId` with
// its hit at `hitTime`, on the first unlocked audio track free over its range
// (else a new one). `newClipId`, when given, receives the clip's id once the
// command has applied.
std::unique_ptr<zo::Command<Project>> AddSoundEffect(uint64_t sequenceId, std::string soundId, long long hitTime,
                                                     std::shared_ptr<uint64_t> newClipId);

// "Set Transition Sound": the built-in sound a video transition plays; an
// empty id silences it.
std::unique_ptr<zo::Command<Project>> SetTransitionSound(uint64_t sequenceId, uint64_t trackId,
                                                         uint64_t transitionId, std::string soundId);

}  // namespace rmt::project::commands
