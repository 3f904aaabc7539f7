#pragma once
// A title's animation: the preset and the window in which the title makes its
// entrance (in clip time, ticks), the unit timing, the per-unit motion, the
// marquee settings and an optional unit program. Plain values; a copy
// duplicates the unit program.

#include <cstdint>
#include <vector>

#include "reelmint/project/title_unit_motion.h"
#include "reelmint/project/title_unit_program.h"

namespace rmt::project {

enum class TitleMarqueeDirection : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };
enum class TitleMarqueeCadence : int32_t { Pixel = 0, Character = 1, Word = 2, Sentence = 3 };
// Where the scrolling text sits across the scroll direction.
enum class TitleMarqueeAlignment : int32_t { Start = 0, Center = 1, End = 2 };

struct TitleMarquee {
  TitleMarqueeDirection direction = TitleMarqueeDirection::Left;
  TitleMarqueeCadence cadence = TitleMarqueeCadence::Pixel;
  TitleMarqueeAlignment alignment = TitleMarqueeAlignment::Center;
  double speed = 0.2;  // crossings of the frame per second
  double pauseSeconds = 0;
  double rotation = 0;  // degrees

  bool operator==(const TitleMarquee&) const = default;
};

struct TitleAnimation {
  bool enabled = false;
  TitleAnimationPreset preset = TitleAnimationPreset::None;
  TitleAnimationUnit unit = TitleAnimationUnit::Character;
  long long entranceDuration = 0;  // ticks
  long long begin = 0;             // clip time
  long long end = 0;               // clip time; not after begin = unset (compared as stored)
  TitleUnitTiming timing = TitleUnitTiming::Stagger;
  std::vector<long long> marks;
  UnitMotion motion;
  TitleMarquee marquee;
  TitleUnitProgramBox program;

  bool operator==(const TitleAnimation&) const = default;
};

}  // namespace rmt::project
