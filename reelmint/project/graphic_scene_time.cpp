#include "reelmint/project/graphic_scene_time.h"

#include <algorithm>
#include <cmath>

#include "reelmint/project/clip.h"
#include "reelmint/project/clip_timing.h"
#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/graphic_instance.h"
#include "reelmint/project/graphic_lookups.h"

namespace rmt::project {
namespace {

double SpeedOf(const GraphicDefinition& definition, const GraphicInstance& instance) {
  double speed = 1.0;
  if (const GraphicParameterOverride* o = FindGraphicOverride(instance, "speed")) {
    speed = o->value.number.Evaluate(0);
  } else if (const GraphicParameterDefinition* p = FindGraphicParameter(definition, "speed")) {
    speed = p->defaultValue.number.Evaluate(0);
  }
  return std::isfinite(speed) && speed > 0 ? speed : 1.0;
}

}  // namespace

bool IsLottieGraphic(const GraphicDefinition& definition) {
  return definition.presetId.size() >= 7 && definition.presetId.starts_with("lottie.");
}

bool LottieLoopEnabled(const GraphicDefinition& definition, const GraphicInstance& instance) {
  if (!IsLottieGraphic(definition)) return false;
  if (const GraphicParameterOverride* o = FindGraphicOverride(instance, "loop")) return o->value.toggle;
  if (const GraphicParameterDefinition* p = FindGraphicParameter(definition, "loop")) return p->defaultValue.toggle;
  return true;
}

long long GraphicSceneTime(const Clip& clip, const GraphicDefinition& definition, long long t) {
  const bool lottie = IsLottieGraphic(definition);
  const long long s = ExtendedSourceTime(clip, t, definition.defaultDuration, !lottie);
  const double v = lottie ? SpeedOf(definition, clip.graphic) : 1.0;
  const double x = static_cast<double>(s) * v + static_cast<double>(clip.graphic.syncOffset);
  const double n = static_cast<double>(std::max(definition.defaultDuration, 1LL));
  double scene = 0;
  if (LottieLoopEnabled(definition, clip.graphic)) {
    scene = std::fmod(x, n);
    if (scene < 0) scene += n;
  } else {
    scene = std::clamp(x, 0.0, n - 1.0);
  }
  return std::isfinite(scene) ? static_cast<long long>(scene) : 0;
}

}  // namespace rmt::project
