#pragma once
// Subject cutout without a model: the background is taken to be what touches
// the image's edges. Every pixel is scored by its colour distance from the
// background estimate plus a small bias towards the centre, the scored region
// is optionally grown or shrunk, and the score is mapped through a soft
// threshold to an 8-bit alpha matte.

#include <cstdint>
#include <span>

namespace zo::infer {

// How the score becomes a matte.
struct CutoutRefine {
  float threshold = 0;  // score at which the matte is half opaque; used within [0.02, 0.98]
  float feather = 0;    // width of the soft band around the threshold; used within [0, 0.5]
  float choke = 0;      // > 0 grows, < 0 shrinks the subject by up to 24 pixels at +-1
  bool invert = false;  // swaps subject and background in the output
};

// Writes one alpha byte per pixel of `image` (4 bytes per pixel, rows without
// padding; the fourth byte is not read) into `matte`. Leaves `matte` untouched
// when width or height is not positive, when either buffer is too small, or
// when the sizes cannot be represented. Pure apart from writing `matte`; safe
// on any thread.
void ComputeCutoutMatte(std::span<const uint8_t> image, int width, int height, std::span<uint8_t> matte,
                        const CutoutRefine& refine);

}  // namespace zo::infer
