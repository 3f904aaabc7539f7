#pragma once
// The project-wide edit whose refusals carry a reason: the ProjectEdit
// counterpart of MakeReasonedEdit and EditIssue (commands_edit.h). Main
// thread only.

#include <functional>
#include <memory>
#include <string>

#include "reelmint/project/edit_bases.h"

namespace rmt::project::command_detail {

using ReasonedProjectEditFunction = std::function<EditResult(Project&, std::wstring& reason)>;

// A ProjectEdit running `edit` (the reason is dropped).
std::unique_ptr<zo::Command<Project>> MakeReasonedProjectEdit(std::wstring label, ReasonedProjectEditFunction edit,
                                                              bool affectsDerivedOutput);

// Runs `edit` on a copy-on-write copy of `project` and answers why it would
// be refused; empty when it would apply or have nothing to do.
std::wstring ProjectEditIssue(const Project& project, const ReasonedProjectEditFunction& edit);

}  // namespace rmt::project::command_detail
