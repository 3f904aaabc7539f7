#pragma once
// How the units (characters, words or lines) of an animated title move in: the
// preset vocabulary, the unit kinds and timings, and the per-unit motion
// record. Plain values; copies are independent.

#include <cstdint>

#include "zo/core/color.h"

namespace rmt::project {

// The title animation presets. File keys come from the project file's title
// animation key table; 0 animates nothing unless a custom unit motion is set.
enum class TitleAnimationPreset : int32_t {
  None = 0,
  TypeOn = 1,
  RevealByUnit = 2,
  Pop = 3,
  Bounce = 4,
  SlideUp = 5,
  Marquee = 6,
  WordPop = 7,
  WordWave = 8,
  WordTumble = 9,
  SkewSlide = 10,
  ShearSnap = 11,
  JellyMorph = 12,
  CuteHop = 13,
  Heartbeat = 14,
  RainbowMorph = 15,
  CandyPop = 16,
  ConfettiToss = 17,
  NeonPulse = 18,
};

// What a title is split into for animation.
enum class TitleAnimationUnit : int32_t { Character = 0, Word = 1, Line = 2 };

// Units spread over the window in turn, or pinned to marks.
enum class TitleUnitTiming : int32_t { Stagger = 0, Marks = 1 };

enum class TitleUnitEase : int32_t { Linear = 0, OutCubic = 1, OutBack = 2, InOutCubic = 3 };

// What a unit shows before its turn: its entrance state, or itself plainly.
enum class TitleUnitPreState : int32_t { Entrance = 0, Neutral = 1 };

enum class TitleUnitOrder : int32_t { Forward = 0, Reverse = 1, CenterOut = 2, EdgesIn = 3, Shuffled = 4 };

// The entrance state of each unit and how the units take their turns. The
// transform fields describe where a unit starts under the custom motion
// (preset None); the defaults are the identity.
struct UnitMotion {
  TitleAnimationPreset preset = TitleAnimationPreset::None;
  TitleUnitEase ease = TitleUnitEase::Linear;
  TitleUnitPreState preState = TitleUnitPreState::Entrance;
  TitleUnitOrder order = TitleUnitOrder::Forward;
  uint32_t seed = 0;           // of the shuffled order
  double overlap = 0.55;       // share of the window over which unit starts spread
  long long syncOffset = 0;    // ticks added to every unit's start
  long long unitDuration = 0;  // ticks of a unit's turn under marks timing; 0 = to the next mark
  double offsetX = 0;
  double offsetY = 0;
  double scaleX = 1;
  double scaleY = 1;
  double rotation = 0;
  double skewX = 0;
  double skewY = 0;
  double opacity = 1;
  double colorMix = 0;
  zo::Color color{1, 1, 1, 1};

  // True when an offset, rotation, skew or colour mix is not 0 or a scale or
  // the opacity is not 1; the preset, timing and colour alone don't count.
  bool Animates() const {
    return offsetX != 0 || offsetY != 0 || rotation != 0 || skewX != 0 || skewY != 0 || colorMix != 0 ||
           scaleX != 1 || scaleY != 1 || opacity != 1;
  }

  bool operator==(const UnitMotion&) const = default;
};

}  // namespace rmt::project
