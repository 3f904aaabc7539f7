#pragma once
// One entry of a clip's effect stack. A plain value: copies are deep except for
// the noise profile and the parameters' title animations, which copies share.

#include <cstdint>
#include <memory>
#include <vector>

#include "reelmint/project/effect_param.h"
#include "reelmint/project/effect_type.h"

namespace zo::dsp {
struct DenoiseProfile;
}  // namespace zo::dsp

namespace rmt::project {

struct Effect {
  uint64_t id = 0;
  EffectType type{};
  bool enabled = true;
  std::vector<EffectParam> params;  // in the order of the type's table
  // The learned noise profile of a Denoise effect; none for other types.
  std::shared_ptr<const zo::dsp::DenoiseProfile> denoiseProfile;
  uint64_t maskId = 0;  // the clip mask that limits the effect; 0 = none
  bool maskInverted = false;

  // Every field; noise profiles are equal when they are the same object.
  bool operator==(const Effect&) const = default;
};

}  // namespace rmt::project
