#pragma once
// The float picture a look renders on, and its blur pyramid.
//
// LookImage invariants: colour is straight (not premultiplied) linear light
// with sRGB/Rec.709 primaries, SDR white at 1.0, values above 1 allowed. Three
// floats per pixel (red, green, blue), rows top to bottom with no padding. An
// image is usable when width > 0, height > 0 and `pixels` holds at least
// width * height * 3 floats; every look operation treats any other image as
// empty (reads give black, renders leave it alone).
//
// LookPyramid holds exactly seven levels: level 0 is the source halved, each
// further level the one before halved again. An empty pyramid is seven empty
// images; a pyramid is present when level 0 is usable.
//
// Everything here is a pure function of its arguments, callable on any thread.

#include <array>
#include <cstdint>
#include <vector>

namespace zo::look {

struct LookPayload;

struct LookImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<float> pixels;  // red, green, blue per pixel

  // True when the size is nonzero and `pixels` holds the whole picture.
  bool IsUsable() const;
};

inline constexpr int kLookPyramidLevels = 7;

struct LookPyramid {
  std::array<LookImage, kLookPyramidLevels> levels;

  // True when level 0 is usable, i.e. the pyramid was built from a picture.
  bool IsPresent() const { return levels[0].IsUsable(); }
};

// Decodes 8-bit sRGB BGRA (alpha ignored) to linear light, reducing by a whole
// factor while converting so the result is at most about `maxWidth` wide. A
// `rowStride` of 0 means width * 4. Returns an empty image for a null pointer,
// a size below 1, or a size whose buffer could not exist.
LookImage LookImageFromBgra8(const uint8_t* bgra, int width, int height, uint64_t rowStride, int maxWidth);

// The seven blur levels of `source`; an empty pyramid when it is not usable.
LookPyramid BuildLookPyramid(const LookImage& source);

// True when a render of the look reads the blur pyramid (lens softening,
// clarity or diffusion; halation or bloom; streaks; focus).
bool LookNeedsPyramid(const LookPayload& payload);
// The same rule over the eleven values it reads, in parameter-table units.
bool LookNeedsPyramid(float lens, float soften, float clarity, float diffusion, float halation,
                      float halationAmount, float bloom, float streaks, float streakAmount, float focus,
                      float focusAmount);

}  // namespace zo::look
