#pragma once
// The title animation preset vocabulary: families, names and tokens, the
// splitting of a text into animation units, the visible text of Type On and
// the layer presets that move a whole title.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/title_animation.h"

namespace rmt::project {

// One unit of a text: wide-character indexes [begin, end).
struct TitleUnitSpan {
  uint64_t begin = 0;
  uint64_t end = 0;

  bool operator==(const TitleUnitSpan&) const = default;
};

// A whole-title transform; offsets are fractions of the frame width (x) and
// height (y), the renderer multiplies scaleX and scaleY by scale.
struct TitleLayerMotion {
  double offsetX = 0;
  double offsetY = 0;
  double scale = 1;
  double scaleX = 1;
  double scaleY = 1;
  double rotation = 0;  // degrees
  double opacity = 1;

  bool operator==(const TitleLayerMotion&) const = default;
};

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
// Leaving Marquee for another preset clears the window fields.
void ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset newPreset, TitleAnimation& animation);

// Contiguous spans covering the whole text: characters, lines (with their
// newline) or words (with their trailing blanks and at most one newline).
std::vector<TitleUnitSpan> TitleAnimationUnitSpans(std::wstring_view text, TitleAnimationUnit unit);
// The whole text, or for an enabled Type On the units revealed so far.
std::wstring EvaluateTitleAnimationText(std::wstring_view text, const TitleAnimation& animation, long long time,
                                        long long clipDuration);
// Pop, Bounce and Slide Up entrances and the Marquee scroll; else identity.
TitleLayerMotion EvaluateTitleEntrance(const TitleAnimation& animation, long long time, long long clipDuration);
// The marquee scroll at the time in a picture of width x height pixels;
// `step` is one character along the scroll, in pixels.
TitleLayerMotion EvaluateTitleMarquee(std::wstring_view text, const TitleAnimation& animation, long long time,
                                      long long clipDuration, int width, int height, double step);

const wchar_t* TitleAnimationPresetName(TitleAnimationPreset preset);
const wchar_t* TitleAnimationUnitName(TitleAnimationUnit unit);
const char* TitleMarqueeDirectionSlug(TitleMarqueeDirection direction);
const char* TitleMarqueeCadenceSlug(TitleMarqueeCadence cadence);
const char* TitleMarqueeAlignmentSlug(TitleMarqueeAlignment alignment);

}  // namespace rmt::project
