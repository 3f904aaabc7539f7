#pragma once
// The settings of the generator clips: a backdrop clip's generator type with
// its parameters, and a particle clip's parameters. Plain values with deep
// copies (parameters' title animations are shared).

#include <vector>

#include "reelmint/project/effect_param.h"
#include "reelmint/project/effect_type.h"

namespace rmt::project {

struct BackdropInstance {
  EffectType type = kFirstBackdropEffectType;
  std::vector<EffectParam> params;

  bool operator==(const BackdropInstance&) const = default;
};

struct ParticleInstance {
  std::vector<EffectParam> params;

  bool operator==(const ParticleInstance&) const = default;
};

}  // namespace rmt::project
