#include "reelmint/project/commands_edit.h"

#include <utility>

namespace rmt::project::command_detail {

std::unique_ptr<zo::Command<Project>> MakeReasonedEdit(std::wstring label, uint64_t sequenceId,
                                                       ReasonedEditFunction edit, bool affectsDerivedOutput) {
  SequenceEdit::EditFunction plain = [edit = std::move(edit)](Project& project, Sequence& sequence) {
    std::wstring reason;
    return edit(project, sequence, reason);
  };
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId, std::move(plain), affectsDerivedOutput);
}

std::wstring EditIssue(const Project& project, uint64_t sequenceId, const ReasonedEditFunction& edit) {
  Project copy = project;
  Sequence* sequence = copy.FindSequence(sequenceId);
  if (sequence == nullptr) return L"The sequence no longer exists.";
  std::wstring reason;
  const EditResult result = edit(copy, *sequence, reason);
  if (result == EditResult::NothingToDo) return {};
  if (result == EditResult::Refused) {
    return reason.empty() ? std::wstring(L"The edit cannot be made here.") : reason;
  }
  sequence = copy.FindSequence(sequenceId);
  if (sequence == nullptr) return L"The sequence no longer exists.";
  for (Track* track : sequence->AllTracks()) track->ReanchorTransitions();
  DropBondsWithOneMember(*sequence);
  if (!sequence->CheckInvariants()) return L"The edit would leave clips overlapping or out of place.";
  return {};
}

}  // namespace rmt::project::command_detail
