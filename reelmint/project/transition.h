#pragma once
// One transition at a cut of a track: where it lies on the cut, the two clips
// it joins, its type and parameters, the Smart Transition package it plays,
// its sound and its freeze setting. A plain value; copies are deep except for
// the parameters' title animations, which copies share.

#include <cstdint>
#include <string>
#include <string_view>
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
  // (time - Start()) / duration clamped to 0..1; 1 for a duration below 1.
  double Progress(long long time) const;
  // The progress the picture shows: the held phase (clamped to 0..1, 0.5 when
  // not finite) for a frozen video transition, else Progress(time). The audio
  // crossfades (55, 56) never freeze.
  double VisualProgress(long long time) const;

  // The first parameter named exactly `name`, or null.
  EffectParam* Find(std::wstring_view name);
  const EffectParam* Find(std::wstring_view name) const;
  // The named parameter's curve at `time`; for a parameter the list lacks,
  // the default of the type's (or package's) list; else 0.0.
  double Evaluate(std::wstring_view name, long long time) const;

  // Copies the authored look (params, package, its version and seed, sound,
  // freeze and phase) and keeps this transition's id, type, timing and clips.
  void CopyAuthoredLookFrom(const Transition& other);

  bool operator==(const Transition&) const = default;
};

// A new classic transition of `type`, unplaced (cut, duration and clips 0,
// centred), with the type's default parameters.
Transition MakeTransition(TransitionType type, uint64_t id);
// A new Smart Transition of the package `packageId` at `cutPoint`, with the
// package's parameters, version, seed and preferred duration; a plain
// unplaced Dissolve without parameters when no package has that id.
Transition MakeSmartTransition(std::string_view packageId, uint64_t id, long long cutPoint);

// Brings the parameter list back into the shape of the list its type (or
// package) defines, keeping each surviving parameter's value, keys and
// gradient. Kept values and key values are clamped into the new range (a
// value that is not finite takes the new default). Returns true when it
// replaced the list; false for a null pointer, for a Smart Transition whose
// package is unknown, and when the list already matches.
bool ConformTransitionParams(Transition* transition);

// The name and category shown for a placed transition: its package's for a
// Smart Transition of a known package, else its type's.
std::wstring TransitionDisplayName(const Transition& transition);
std::wstring TransitionDisplayCategory(const Transition& transition);

}  // namespace rmt::project
