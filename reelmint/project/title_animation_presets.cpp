#include "reelmint/project/title_animation_presets.h"

namespace rmt::project {

bool TitleAnimationUsesUnitReveal(TitleAnimationPreset preset) { return preset == TitleAnimationPreset::TypeOn; }

bool TitleAnimationUsesUnitMotion(TitleAnimationPreset preset) {
  const auto n = static_cast<int32_t>(preset);
  return n == 2 || (n >= 7 && n <= 18);
}

bool TitleAnimationUsesLayerMotion(TitleAnimationPreset preset) {
  const auto n = static_cast<int32_t>(preset);
  return n >= 3 && n <= 6;
}

bool TitleAnimationUsesMarquee(TitleAnimationPreset preset) { return preset == TitleAnimationPreset::Marquee; }

bool TitleAnimationHasUnitMotion(const TitleAnimation& animation) {
  if (!animation.enabled) return false;
  if (TitleAnimationUsesUnitMotion(animation.preset)) return true;
  return animation.preset == TitleAnimationPreset::None && animation.motion.Animates();
}

}  // namespace rmt::project
