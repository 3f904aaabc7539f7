#pragma once
// How one picture source is placed in an output frame: its box (fractions of
// the frame), the crop at each edge (fractions of the source picture) and how
// the cropped picture fills the box.
//
// After NormalizeSourceFraming: width and height lie in 0.05..1, the box stays
// inside the frame, each crop lies in 0..0.9 and opposite crops sum to at most
// 0.9. Pure functions, any thread.

#include <string_view>
#include <utility>

#include "zo/core/geometry.h"

namespace zo {

enum class FramingFit : int {
  Fit = 0,      // the whole cropped picture inside the box, uniform scale
  Fill = 1,     // covers the box, uniform scale, the excess falls outside
  Stretch = 2,  // scaled independently in x and y to the box
};

struct SourceFraming {
  float x = 0;
  float y = 0;
  float width = 1;
  float height = 1;
  FramingFit fit = FramingFit::Fit;
  float cropLeft = 0;
  float cropTop = 0;
  float cropRight = 0;
  float cropBottom = 0;

  bool IsFullFrame() const;
  bool HasCrop() const;
};

// "fill", "stretch", else "fit".
const char* FramingFitKey(FramingFit fit);
// Exactly "fit", "fill" or "stretch"; `out` is written only on success.
bool ParseFramingFitKey(std::string_view key, FramingFit* out);

void NormalizeSourceFraming(SourceFraming& framing);

// The source's box inside `target`.
Rect SourceFramingBox(const SourceFraming& framing, const Rect& target);
// The part of the source picture, in pixels, that remains after cropping; at
// least one pixel each way.
Rect SourceFramingSourceRect(const SourceFraming& framing, int sourceWidth, int sourceHeight);
// (1, 1) when any size is not positive.
std::pair<double, double> EvaluateFramingScale(FramingFit fit, double boxWidth, double boxHeight, double pictureWidth,
                                               double pictureHeight);
// Where the cropped picture is drawn, centred in `box`; with Fill it may
// extend past the box.
Rect SourceFramingImageRect(const SourceFraming& framing, const Rect& box, int sourceWidth, int sourceHeight);

}  // namespace zo
