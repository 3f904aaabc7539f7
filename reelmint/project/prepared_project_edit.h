#pragma once
// The undo step of a whole project prepared away from the main thread (an
// import, a capture session, a photo sequence built on a worker's copy):
// applying swaps the prepared project in, undoing swaps the project it
// replaced back. Both swaps follow the whole-project restore rule, so ids are
// never issued twice and track choices and media facts learnt meanwhile stay
// live. Main thread only.

#include <string>

#include "reelmint/project/project.h"
#include "zo/core/command.h"

namespace rmt::project::command_detail {

class PreparedProjectEdit : public zo::Command<Project> {
 public:
  PreparedProjectEdit(std::wstring label, Project prepared);

  const std::wstring& Label() const override { return label_; }
  // The first call keeps the current project for undo; every call (redo
  // included) swaps the prepared project in. Always true.
  bool Apply(Project& project) override;
  // Swaps the replaced project back; false before any Apply.
  bool Revert(Project& project) override;
  bool NothingToDo() const override { return false; }
  bool AffectsDerivedOutput() const override { return true; }

 private:
  std::wstring label_;
  Project before_;
  Project prepared_;
  bool haveBefore_ = false;
};

}  // namespace rmt::project::command_detail
