#include "reelmint/project/title_unit_program.h"

namespace rmt::project {

TitleUnitProgramBox::TitleUnitProgramBox(TitleUnitProgram program)
    : program_(std::make_unique<TitleUnitProgram>(std::move(program))) {}

TitleUnitProgramBox::TitleUnitProgramBox(const TitleUnitProgramBox& other)
    : program_(other.program_ ? std::make_unique<TitleUnitProgram>(*other.program_) : nullptr) {}

TitleUnitProgramBox& TitleUnitProgramBox::operator=(const TitleUnitProgramBox& other) {
  if (this != &other) {
    program_ = other.program_ ? std::make_unique<TitleUnitProgram>(*other.program_) : nullptr;
  }
  return *this;
}

bool operator==(const TitleUnitProgramBox& a, const TitleUnitProgramBox& b) {
  const TitleUnitProgram* pa = a.program_.get();
  const TitleUnitProgram* pb = b.program_.get();
  if (pa == nullptr || pb == nullptr) {
    const TitleUnitProgram* present = pa != nullptr ? pa : pb;
    return present == nullptr || present->groups.empty();
  }
  return pa->groups == pb->groups;
}

}  // namespace rmt::project
