#pragma once
// A title's unit program: groups that pick stretches of the text (explicit
// character ranges, every occurrence of a word, or all units of a kind), give
// them a static treatment and run motion segments on them.
//
// A title animation holds its program through TitleUnitProgramBox, an owning
// pointer with value semantics: copies duplicate the groups, an absent box
// means no program, and an absent box equals a present one without groups.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reelmint/project/title_unit_motion.h"
#include "zo/core/color.h"

namespace rmt::project {

// How a segment runs: once over its window, or repeated in periods.
enum class TitleUnitSegmentShape : int32_t { Once = 0, Cycle = 1 };

// One time window of a group with its own schedule and motion; the motion's
// preset is the segment's preset (None for the custom motion).
struct TitleUnitSegment {
  long long begin = 0;  // ticks; an end not after begin runs to the program's end
  long long end = 0;
  TitleUnitTiming timing = TitleUnitTiming::Stagger;
  std::vector<long long> marks;
  TitleUnitSegmentShape shape = TitleUnitSegmentShape::Once;
  int32_t repeat = 1;    // periods that run; below 1 = as many as fit
  long long period = 0;  // ticks of one repetition; below 1 = the unit's own interval
  UnitMotion motion;

  bool operator==(const TitleUnitSegment&) const = default;
};

struct TitleUnitGroup {
  std::vector<std::pair<long long, long long>> spans;  // (begin, end) character indices
  TitleAnimationUnit unit = TitleAnimationUnit::Character;
  std::wstring match;  // when not empty, every word equal to it
  // The static treatment.
  bool colorEnabled = false;
  zo::Color color{1, 1, 1, 1};
  double opacity = 1;  // 1 = unchanged
  double scale = 1;    // 1 = unchanged
  std::vector<TitleUnitSegment> segments;

  bool operator==(const TitleUnitGroup&) const = default;
};

struct TitleUnitProgram {
  std::vector<TitleUnitGroup> groups;  // applied in order

  bool operator==(const TitleUnitProgram&) const = default;
};

class TitleUnitProgramBox {
 public:
  TitleUnitProgramBox() = default;
  explicit TitleUnitProgramBox(TitleUnitProgram program);
  TitleUnitProgramBox(const TitleUnitProgramBox& other);
  TitleUnitProgramBox& operator=(const TitleUnitProgramBox& other);
  // Moving leaves the source without a program.
  TitleUnitProgramBox(TitleUnitProgramBox&& other) noexcept = default;
  TitleUnitProgramBox& operator=(TitleUnitProgramBox&& other) noexcept = default;
  ~TitleUnitProgramBox() = default;

  explicit operator bool() const { return program_ != nullptr; }
  const TitleUnitProgram* Get() const { return program_.get(); }
  TitleUnitProgram* Get() { return program_.get(); }
  const TitleUnitProgram& operator*() const { return *program_; }
  TitleUnitProgram& operator*() { return *program_; }
  const TitleUnitProgram* operator->() const { return program_.get(); }
  TitleUnitProgram* operator->() { return program_.get(); }

  void Reset() { program_.reset(); }

  // Absent and empty programs are equal; present ones compare their groups.
  friend bool operator==(const TitleUnitProgramBox& a, const TitleUnitProgramBox& b);

 private:
  std::unique_ptr<TitleUnitProgram> program_;
};

}  // namespace rmt::project
