#pragma once
// The title animation preset vocabulary: which family each preset belongs
// to, and whether an animation is drawn unit by unit.

#include "reelmint/project/title_animation.h"

namespace rmt::project {

// Type On.
bool TitleAnimationUsesUnitReveal(TitleAnimationPreset preset);
// Reveal by Unit and Word Pop through Neon Pulse.
bool TitleAnimationUsesUnitMotion(TitleAnimationPreset preset);
// Pop, Bounce, Slide Up and Marquee.
bool TitleAnimationUsesLayerMotion(TitleAnimationPreset preset);
bool TitleAnimationUsesMarquee(TitleAnimationPreset preset);
// Enabled, and either a unit-motion preset or no preset with a motion that
// animates.
bool TitleAnimationHasUnitMotion(const TitleAnimation& animation);

}  // namespace rmt::project
