#pragma once
// One transition at a cut of a track: where it lies on the cut, the two clips
// it joins, its type and parameters, the Smart Transition package it plays,
// its sound and its freeze setting. A plain value; copies are deep except for
// the parameters' title animations, which copies share.

#include <cstdint>
#include <string>
#include <vector>

#include "reelmint/project/effect_param.h"
#include "reelmint/project/transition_type.h"

namespace rmt::project {

// File tokens "centered", "startAtCut", "endAtCut".
enum class TransitionAlignment : int32_t { Centered = 0, StartAtCut = 1, EndAtCut = 2 };

// The parts of a transition of `duration` that lie before and after its cut.
long long TransitionPartBeforeCut(long long duration, TransitionAlignment alignment);
long long TransitionPartAfterCut(long long duration, TransitionAlignment alignment);

struct Transition {
  uint64_t id = 0;
  TransitionType type{};
  long long cutPoint = 0;  // timeline ticks
  long long duration = 0;  // ticks; a placed transition has at least 1
  TransitionAlignment alignment = TransitionAlignment::Centered;
  uint64_t outgoingClipId = 0;  // 0 = none
  uint64_t incomingClipId = 0;
  std::vector<EffectParam> params;
  std::string package;         // Smart Transition package id; empty for classic types
  int32_t packageVersion = 0;  // the package's version when placed
  uint64_t packageSeed = 0;
  std::string soundId;        // the sound cue it plays; empty = none
  uint64_t soundMediaId = 0;  // the media item of that sound; 0 = none
  bool freeze = false;        // the picture holds freezePhase instead of running
  double freezePhase = 0.5;   // 0..1

  // First tick of the span: the cut for StartAtCut, the cut minus the
  // duration for EndAtCut, else the cut minus half the duration (rounded
  // toward zero). Saturates at the 64-bit limits.
  long long Start() const;
  // Start() + duration, saturated.
  long long End() const;

  bool operator==(const Transition&) const = default;
};

}  // namespace rmt::project
