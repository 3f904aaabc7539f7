#pragma once
// Settling a sequence after an edit by looking only at the tracks the edit
// changed.
//
// A track is untouched when the sequence still holds a handle sharing the
// data block of the track with that id before the edit (copy-on-write: any
// change through the sequence copies the block first). The sequence is taken
// to have kept its rules before the edit, as every edit, undo, redo and load
// leaves it; then only changed tracks and the ids and bonds they share with
// the rest can break them, and the answer equals Sequence::CheckInvariants
// after a whole-sequence re-anchoring and DropBondsWithOneMember.

#include <vector>

#include "reelmint/project/sequence.h"

namespace rmt::project::command_detail {

// Re-anchors the transitions of the changed tracks, dissolves the link groups
// and groups that the edit left with one clip (wherever that clip is) and
// checks the sequence's rules for the changed tracks, the marks and the ids
// the changed tracks carry. `before` lists the tracks as they were, in any
// order. False when a rule is broken; the sequence is then left as it is for
// the caller to restore.
bool SettleEditedTracks(Sequence& sequence, const std::vector<const Track*>& before);

}  // namespace rmt::project::command_detail
