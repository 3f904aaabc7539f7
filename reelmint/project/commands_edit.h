#pragma once
// The sequence edit of the timeline commands whose refusals carry a reason.
//
// An edit function of this kind answers an EditResult and, when it refuses,
// writes a complete sentence into `reason`. The command built from it is an
// ordinary SequenceEdit; the same function run by EditIssue on a copy of the
// project tells a caller beforehand whether the command would be refused and
// why, without touching the project. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reelmint/project/edit_bases.h"

namespace rmt::project::command_detail {

using ReasonedEditFunction = std::function<EditResult(Project&, Sequence&, std::wstring& reason)>;

// A SequenceEdit running `edit` (the reason is dropped: the history only
// needs the answer).
std::unique_ptr<zo::Command<Project>> MakeReasonedEdit(std::wstring label, uint64_t sequenceId,
                                                       ReasonedEditFunction edit, bool affectsDerivedOutput);

// Runs `edit` on a copy-on-write copy of `project` as the command would and
// answers why it would be refused: the function's own sentence, or one for a
// missing sequence or a result that breaks the sequence's invariants. Empty
// when the edit would apply or has nothing to do.
std::wstring EditIssue(const Project& project, uint64_t sequenceId, const ReasonedEditFunction& edit);

}  // namespace rmt::project::command_detail
