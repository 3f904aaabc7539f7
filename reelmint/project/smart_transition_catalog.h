#pragma once
// The Smart Transition catalogue: the packages the editor ships, each naming
// the program that draws a transition of type 57, with the parameters a
// placed transition carries. Built once on first use, never changed after,
// read from any thread; pointers into it stay valid for the process.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/effect_param.h"
#include "reelmint/project/transition_type.h"

namespace rmt::project {

// Bits of TransitionPackage::capabilities.
enum TransitionCapability : uint32_t {
  kTransitionDepth = 1,
  kTransitionLightRig = 2,
  kTransitionShadow = 4,  // needs kTransitionDepth as well
  kTransitionGeometry = 8,
  kTransitionGeneratesPicture = 16,  // 16, 32 and 64 each declare a generator
  kTransitionGeneratesPattern = 32,
  kTransitionGeneratesParticles = 64,
  kTransitionExtraInputTimes = 128,  // samples its inputs at other times
};

enum class TransitionWeight : int32_t { Light = 0, Medium = 1, Heavy = 2 };

struct TransitionPackage {
  std::string id;  // compared byte for byte
  uint32_t version = 1;
  std::wstring name;
  std::wstring category;
  std::wstring description;
  uint32_t capabilities = 0;
  TransitionWeight weight = TransitionWeight::Light;
  long long preferredDuration = 0;  // ticks; 0 = no preference
  double handover = 0.5;            // progress at which the pictures swap, in (0, 1)
  TransitionType pairedAudioTransition{55};
  std::vector<EffectParam> params;  // "Intensity" first
};

// Every package, in catalogue order.
const std::vector<TransitionPackage>& SmartTransitionCatalog();
// The package with exactly `id`, or null; an empty id finds nothing without
// building the catalogue.
const TransitionPackage* FindSmartTransition(std::string_view id);
// A copy of the package's parameter list; empty for an id that names no
// package.
std::vector<EffectParam> SmartTransitionParams(std::string_view id);
// The name a placed transition shows: its package's name for a Smart
// Transition (type 57) of a known package, else the type's own name.
std::wstring PlacedTransitionName(TransitionType type, std::string_view packageId);
// The random seed of a placed transition of `packageId` with project id
// `transitionId` at `time`: SplitMix64 steps over the id, the FNV-1a hash of
// the package id and the time.
uint64_t MakeSmartTransitionSeed(std::string_view packageId, uint64_t transitionId, long long time);

}  // namespace rmt::project
