#pragma once
// When each unit (character, word or line) of an animated title takes its
// turn, and the small transform each unit shows at a time.

#include <cstdint>
#include <string_view>
#include <vector>

#include "reelmint/project/title_animation.h"
#include "zo/core/color.h"

namespace rmt::project {

// One unit's state: offsets in frame heights (y down), scales about the
// unit's centre, angles in degrees, an opacity factor and a tint.
struct TitleUnitFrame {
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

  bool operator==(const TitleUnitFrame&) const = default;
};

struct TitleUnitInterval {
  long long begin = 0;
  long long end = 0;

  bool operator==(const TitleUnitInterval&) const = default;
};

struct TitleUnitSchedule {
  std::vector<TitleUnitInterval> units;  // in unit order

  // The smallest begin; 0 when empty.
  long long FirstBegin() const;
  // The largest end, never below 0; 0 when empty.
  long long LastEnd() const;

  bool operator==(const TitleUnitSchedule&) const = default;
};

// The turn (0 first) of each of `count` units in the order.
std::vector<uint32_t> TitleUnitOrderSlots(TitleUnitOrder order, size_t count, uint32_t seed);
// Turns starting at equal steps over the motion's overlap share of [begin, end).
TitleUnitSchedule MakeStaggerSchedule(size_t count, const UnitMotion& motion, TitleUnitInterval window);
// Turns starting at the marks (units past the last mark share it).
TitleUnitSchedule MakeMarksSchedule(size_t count, const UnitMotion& motion, const std::vector<long long>& marks,
                                    TitleUnitInterval window);
// The schedule an animation's own evaluation uses.
TitleUnitSchedule BuildTitleUnitSchedule(const TitleAnimation& animation, size_t count, long long clipDuration);

// One frame per unit, or none: the text is then drawn without unit motion.
std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(std::wstring_view text, TitleAnimationUnit unit,
                                                    const TitleUnitSchedule& schedule, const UnitMotion& motion,
                                                    long long time);
std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(std::wstring_view text, const TitleAnimation& animation,
                                                    long long time, long long clipDuration);
// Lays `top` over `*frame`; null does nothing.
void ComposeUnitFrame(TitleUnitFrame* frame, const TitleUnitFrame& top);

// The eased progress (0..1) under the ease.
double EaseTitleUnitProgress(TitleUnitEase ease, double p);
// The preset's frame of unit `index` at eased progress x.
TitleUnitFrame TitleUnitPresetFrame(TitleAnimationPreset preset, size_t index, double x);

const char* TitleUnitTimingSlug(TitleUnitTiming timing);
const char* TitleUnitOrderSlug(TitleUnitOrder order);
const char* TitleUnitEaseSlug(TitleUnitEase ease);
const char* TitleUnitPreStateSlug(TitleUnitPreState preState);

}  // namespace rmt::project
