#include "reelmint/project/prepared_project_edit.h"

#include <utility>

#include "reelmint/project/edit_bases.h"

namespace rmt::project::command_detail {

PreparedProjectEdit::PreparedProjectEdit(std::wstring label, Project prepared)
    : label_(std::move(label)), prepared_(std::move(prepared)) {}

bool PreparedProjectEdit::Apply(Project& project) {
  if (!haveBefore_) {
    before_ = project;
    haveBefore_ = true;
  }
  RestoreWholeProject(project, prepared_, before_);
  return true;
}

bool PreparedProjectEdit::Revert(Project& project) {
  if (!haveBefore_) return false;
  RestoreWholeProject(project, before_, prepared_);
  return true;
}

}  // namespace rmt::project::command_detail
