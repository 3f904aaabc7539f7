#pragma once
// A project edit that makes one clip and tells its caller the clip's id only
// once the edit has really applied: a refused edit publishes nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "reelmint/project/edit_bases.h"

namespace rmt::project::command_detail {

class ClipMakingEdit : public ProjectEdit {
 public:
  // `made` is filled by the edit function; it is copied to `published` after
  // the first successful apply.
  ClipMakingEdit(std::wstring label, std::shared_ptr<uint64_t> made, std::shared_ptr<uint64_t> published,
                 EditFunction edit)
      : ProjectEdit(std::move(label), std::move(edit), true), made_(std::move(made)),
        published_(std::move(published)) {}

  bool Apply(Project& project) override {
    const bool first = !applied_;
    const bool ok = ProjectEdit::Apply(project);
    if (ok && first && applied_ && published_ != nullptr) *published_ = *made_;
    return ok;
  }

 private:
  std::shared_ptr<uint64_t> made_;
  std::shared_ptr<uint64_t> published_;
};

}  // namespace rmt::project::command_detail
