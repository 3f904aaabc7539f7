#pragma once
// Per-pixel arithmetic of the layer kernels: transition reveals and
// projections, the UV transform, the Border's geometry and compositing, the
// final blend over the working surface and the simple plate's source-over.
// Each function computes one output pixel from plain values; the kernels that
// read textures and constant blocks call them in the layer kernel's order.
//
// Everything is single precision and NaN-safe where a value is clamped: a
// clamp to 0..1 sends NaN to 0, so a hostile constant cannot spread NaN into
// a stored pixel through these helpers.

#include <cstdint>

namespace shaders::compositor {

enum class MathMode;

struct Float2 {
  float x = 0.0f;
  float y = 0.0f;
};

struct Float4 {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

/// Reveal modes of a layer.
inline constexpr std::uint32_t kRevealNone = 0;
inline constexpr std::uint32_t kRevealFromRight = 1;
inline constexpr std::uint32_t kRevealFromLeft = 2;
inline constexpr std::uint32_t kRevealCreativeFirst = 3;
inline constexpr std::uint32_t kRevealCreativeLast = 42;
inline constexpr std::uint32_t kRevealBoxOut = 43;
inline constexpr std::uint32_t kRevealBoxIn = 44;
inline constexpr std::uint32_t kRevealSphere = 45;
inline constexpr std::uint32_t kRevealCardOut = 46;
inline constexpr std::uint32_t kRevealCardIn = 47;
inline constexpr std::uint32_t kRevealKineticOut = 48;
inline constexpr std::uint32_t kRevealKineticIn = 49;

/// fract(x) = x - floor(x).
float Fract(float x);
/// Clamp to 0..1 that turns NaN into 0.
float Saturate(float x);
float SmoothStep(float edge0, float edge1, float x);

/// Hash of a point into 0..1 used by the creative reveals.
float TransitionHash(Float2 v);
/// Rainbow colour of h (turns) used by the creative reveal's edge glow.
Float4 TransitionHue(float h);

/// The creative transition value (0..1) of `uv` for variant 0..39 on an
/// output of `outputSize` pixels.
float CreativeTransitionValue(Float2 uv, Float2 outputSize, std::uint32_t variant);

/// Reveal modes 1 to 42 at one pixel: whether the layer shows and, for the
/// creative ones, the edge glow.
struct RevealResult {
  bool shown = true;
  float glow = 0.0f;
};
RevealResult EvaluateReveal(std::uint32_t mode, float progress, Float2 uv, Float2 outputSize);

/// The layer's creative glow colour for `variant` at `progress`.
Float4 CreativeGlowColor(std::uint32_t variant, float progress);

/// Read position, shade and smear vector of the 3D-like transitions
/// (modes 43 to 49); other modes project to uv itself.
struct Projection {
  bool visible = true;
  Float2 position;
  float shade = 1.0f;
  Float2 smear;
};
/// `revealParams` is (amount, direction in radians, unused, motion blur).
Projection ProjectTransition(std::uint32_t mode, float progress, Float2 uv, Float4 revealParams,
                             std::uint32_t variant);

/// The UV transform of a layer: offset (x, y) and repeat count (z, w) in
/// `offsetTile`, rotation (sin, cos), aspect and wrap (0 repeat, 1 mirror,
/// 2 edge, 3 transparent).
struct UvTransform {
  Float4 offsetTile{0.0f, 0.0f, 1.0f, 1.0f};
  Float2 rotationSinCos{0.0f, 1.0f};
  float aspect = 1.0f;
  std::uint32_t wrap = 0;
};
/// Maps a position in the layer's rectangle (0..1) to the source position;
/// false when a transparent wrap lands off the picture.
bool ApplyUvTransform(const UvTransform& transform, Float2 rectPosition, Float2* mapped);

/// The Border of a layer, lengths in output pixels.
struct BorderSettings {
  bool inset = false;
  bool shadowInside = false;
  float thickness = 0.0f;
  float radius = 0.0f;
  float feather = 0.0f;
  float offset = 0.0f;
  float opacity = 0.0f;
  float shadowBlur = 0.0f;
  float shadowSpread = 0.0f;
  float shadowOpacity = 0.0f;
  Float2 shadowOffset;
};

/// The picture rectangle of a placed layer in the layer's rotated frame.
struct BorderRect {
  Float2 centre;
  Float2 halfExtent;
};
/// crop is (left, top, right, bottom) fractions.
BorderRect BorderPictureRect(Float4 crop, Float2 sourceSize, Float2 anchor, Float2 inverseScale);

/// erf by Abramowitz and Stegun 7.1.26.
float ErfApprox(float x);
float RoundedBoxDistance(Float2 p, Float2 halfExtent, float radius);
float EdgeCoverage(float distance, float edge, float feather);

/// Coverages of one local point: picture, band, shadow (and the cast shadow
/// before the picture is taken out).
struct BorderCoverage {
  float picture = 1.0f;
  float band = 0.0f;
  float shadow = 0.0f;
};
BorderCoverage EvaluateBorder(const BorderSettings& border, const BorderRect& rect, Float2 local);
/// With an inset border: the local point pulled towards the picture centre
/// so the picture fits inside the band.
Float2 InsetBorderPoint(const BorderSettings& border, const BorderRect& rect, Float2 local);

/// Colour operations the blend step needs from the kernel library.
struct BlendColorOps {
  float (*blend)(float s, float d, std::uint32_t mode) = nullptr;
  float (*toDisplay)(float v, std::uint32_t transfer) = nullptr;
  float (*toLinear)(float v, std::uint32_t transfer) = nullptr;
};

/// What the layer kernel knows of one pixel after sampling (steps 7 on).
struct LayerPixelInput {
  Float4 destination;       // premultiplied
  Float4 sample;            // premultiplied sample of the layer
  float pictureCoverage = 1.0f;
  bool borderEnabled = false;
  bool borderShadowInside = false;
  BorderCoverage border;
  Float4 bandColor;         // linear working-space band colour (alpha ignored)
  float opacity = 1.0f;
  float glow = 0.0f;        // creative edge glow
  Float4 glowHue;           // its hue
  float shade = 1.0f;
  std::uint32_t blendMode = 0;
  bool blendInGamma = false;
  std::uint32_t outputTransfer = 0;
};

/// Steps 7 to 14 of the layer kernel: returns false where the destination
/// stays unchanged, else writes the composited premultiplied pixel (before
/// half-precision storage).
bool CompositeLayerPixel(const LayerPixelInput& in, const BlendColorOps& ops, Float4* out);

/// CompositeLayerPixel over a run of pixels of one layer, with the blend
/// mode chosen once for the run (the first composited pixel's; every pixel
/// of the run must share it) and the kernel library's colour operations in
/// maths mode `mode`. out[i] is the composited pixel, or pixels[i]'s
/// destination where nothing is written or keep[i] is true.
void CompositeLayerRun(const LayerPixelInput* pixels, const bool* keep, std::uint32_t count, MathMode mode,
                       Float4* out);

/// The simple plate kernel's source-over of `read` (straight or
/// premultiplied layer read) at `opacity` onto `previous`, in place.
/// Returns false when nothing is written.
bool CompositeSimplePlatePixel(Float4 read, float opacity, Float4* previous);

/// CompositeSimplePlatePixel of reads[k] onto the packed RGBA texel at
/// texels + 4 * offsets[k], for k below `count`, in place; changed[k] tells
/// whether that texel was written. Returns how many were.
std::uint32_t CompositeSimplePlateRun(const Float4* reads, float opacity, const std::uint32_t* offsets,
                                      std::uint32_t count, float* texels, bool* changed);

}  // namespace shaders::compositor
