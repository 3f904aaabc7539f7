#include "reelmint/project/project_item_commands_edit.h"

#include <utility>

namespace rmt::project::command_detail {

std::unique_ptr<zo::Command<Project>> MakeReasonedProjectEdit(std::wstring label, ReasonedProjectEditFunction edit,
                                                              bool affectsDerivedOutput) {
  ProjectEdit::EditFunction plain = [edit = std::move(edit)](Project& project) {
    std::wstring reason;
    return edit(project, reason);
  };
  return std::make_unique<ProjectEdit>(std::move(label), std::move(plain), affectsDerivedOutput);
}

std::wstring ProjectEditIssue(const Project& project, const ReasonedProjectEditFunction& edit) {
  Project copy = project;
  std::wstring reason;
  const EditResult result = edit(copy, reason);
  if (result == EditResult::Refused) {
    return reason.empty() ? std::wstring(L"The edit cannot be made here.") : reason;
  }
  if (result == EditResult::Applied && !copy.CheckInvariants()) {
    return L"The edit would leave the project inconsistent.";
  }
  return {};
}

}  // namespace rmt::project::command_detail
