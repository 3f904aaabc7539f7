#pragma once
// Constant blocks the compositor's host code binds for its kernels. They are
// byte-exact interfaces: the host writes them into 256-aligned buffers and the
// kernels read them back through these same structs, so every field sits at
// the offset the asserts below fix.

#include <cstddef>
#include <cstdint>

namespace shaders::compositor {

/// Buffers handed to kernels are allocated and sub-allocated on this boundary.
inline constexpr std::size_t kConstantBufferAlignment = 256;
/// Records the effect buffer of one slot holds at most.
inline constexpr std::uint32_t kMaxEffectRecords = 512;

/// Rounds a byte count up to the constant buffer boundary.
constexpr std::size_t AlignConstantBytes(std::size_t bytes) {
  return (bytes + kConstantBufferAlignment - 1) / kConstantBufferAlignment * kConstantBufferAlignment;
}

/// The constants of every layer kernel (320 bytes).
struct LayerConstants {
  std::uint32_t outputSize[2];
  std::uint32_t sourceSize[2];
  float position[2];
  float anchor[2];
  float inverseScale[2];
  float rotationSinCos[2];
  float crop[4];  // left, top, right, bottom fractions
  float opacity;
  std::uint32_t blendMode;
  std::uint32_t revealMode;
  float revealProgress;
  std::uint32_t solidLayer;  // 0 ordinary, 1 solid over the whole output, 2 solid in its rectangle
  std::uint32_t padding0[3];
  float solidColor[4];
  std::uint32_t sourcePremultiplied;
  std::uint32_t sourceTransfer;
  std::uint32_t sourcePrimaries;
  std::uint32_t outputTransfer;
  std::uint32_t outputPrimaries;
  std::uint32_t blendInGamma;
  std::uint32_t frameBlend;
  float frameBlendWeight;
  std::uint32_t effectCount;
  std::uint32_t ignoreSourceAlpha;
  std::uint32_t sourceFieldOrder;
  std::uint32_t sampleKernel;  // 1 bicubic, 2 Lanczos, 3 nearest, other trilinear
  float background[4];         // premultiplied, working space; alpha 0 means none
  float revealParams[4];       // amount, direction (radians), unused, motion blur
  std::uint32_t revealVariant;
  std::uint32_t uvEnabled;
  std::uint32_t uvWrap;
  std::uint32_t alphaMaskEnabled;
  float uvOffsetTile[4];  // offset x, y; repeat count x, y
  float uvRotationSinCos[2];
  float uvAspect;
  float borderPadding;
  std::uint32_t borderEnabled;
  std::uint32_t borderInset;
  std::uint32_t borderShadowInside;
  float borderThickness;
  float borderRadius;
  float borderFeather;
  float borderOffset;
  float borderOpacity;
  // Three scalars, not a vector: no hidden padding may shift what follows.
  float borderColorR;
  float borderColorG;
  float borderColorB;
  float borderShadowBlur;
  float borderShadowSpread;
  float borderShadowOpacity;
  float borderShadowOffsetX;
  float borderShadowOffsetY;
  std::uint32_t destinationClear;  // 0 read previous, 1 over transparent black, 2 over opaque black
  std::uint32_t padding1[3];
};

static_assert(sizeof(LayerConstants) == 320);
static_assert(offsetof(LayerConstants, outputSize) == 0 && offsetof(LayerConstants, sourceSize) == 8 &&
              offsetof(LayerConstants, position) == 16 && offsetof(LayerConstants, anchor) == 24 &&
              offsetof(LayerConstants, inverseScale) == 32 && offsetof(LayerConstants, rotationSinCos) == 40 &&
              offsetof(LayerConstants, crop) == 48 && offsetof(LayerConstants, opacity) == 64 &&
              offsetof(LayerConstants, blendMode) == 68 && offsetof(LayerConstants, revealMode) == 72 &&
              offsetof(LayerConstants, revealProgress) == 76 && offsetof(LayerConstants, solidLayer) == 80 &&
              offsetof(LayerConstants, padding0) == 84 && offsetof(LayerConstants, solidColor) == 96);
static_assert(offsetof(LayerConstants, sourcePremultiplied) == 112 &&
              offsetof(LayerConstants, sourceTransfer) == 116 && offsetof(LayerConstants, sourcePrimaries) == 120 &&
              offsetof(LayerConstants, outputTransfer) == 124 && offsetof(LayerConstants, outputPrimaries) == 128 &&
              offsetof(LayerConstants, blendInGamma) == 132 && offsetof(LayerConstants, frameBlend) == 136 &&
              offsetof(LayerConstants, frameBlendWeight) == 140 && offsetof(LayerConstants, effectCount) == 144 &&
              offsetof(LayerConstants, ignoreSourceAlpha) == 148 &&
              offsetof(LayerConstants, sourceFieldOrder) == 152 && offsetof(LayerConstants, sampleKernel) == 156 &&
              offsetof(LayerConstants, background) == 160 && offsetof(LayerConstants, revealParams) == 176 &&
              offsetof(LayerConstants, revealVariant) == 192 && offsetof(LayerConstants, uvEnabled) == 196 &&
              offsetof(LayerConstants, uvWrap) == 200 && offsetof(LayerConstants, alphaMaskEnabled) == 204 &&
              offsetof(LayerConstants, uvOffsetTile) == 208 && offsetof(LayerConstants, uvRotationSinCos) == 224 &&
              offsetof(LayerConstants, uvAspect) == 232 && offsetof(LayerConstants, borderPadding) == 236);
static_assert(offsetof(LayerConstants, borderEnabled) == 240 && offsetof(LayerConstants, borderInset) == 244 &&
              offsetof(LayerConstants, borderShadowInside) == 248 &&
              offsetof(LayerConstants, borderThickness) == 252 && offsetof(LayerConstants, borderRadius) == 256 &&
              offsetof(LayerConstants, borderFeather) == 260 && offsetof(LayerConstants, borderOffset) == 264 &&
              offsetof(LayerConstants, borderOpacity) == 268 && offsetof(LayerConstants, borderColorR) == 272 &&
              offsetof(LayerConstants, borderColorG) == 276 && offsetof(LayerConstants, borderColorB) == 280 &&
              offsetof(LayerConstants, borderShadowBlur) == 284 &&
              offsetof(LayerConstants, borderShadowSpread) == 288 &&
              offsetof(LayerConstants, borderShadowOpacity) == 292 &&
              offsetof(LayerConstants, borderShadowOffsetX) == 296 &&
              offsetof(LayerConstants, borderShadowOffsetY) == 300 &&
              offsetof(LayerConstants, destinationClear) == 304 && offsetof(LayerConstants, padding1) == 308);

/// The constants of the present step (24 bytes).
struct PresentConstants {
  std::uint32_t outputSize[2];
  std::uint32_t outputTransfer;
  std::uint32_t outputPrimaries;
  float ditherSeed;
  float ditherScale;  // 1/255 for 8-bit output, 1/1023 for 10-bit, 0 for float
};

static_assert(sizeof(PresentConstants) == 24);
static_assert(offsetof(PresentConstants, outputSize) == 0 && offsetof(PresentConstants, outputTransfer) == 8 &&
              offsetof(PresentConstants, outputPrimaries) == 12 && offsetof(PresentConstants, ditherSeed) == 16 &&
              offsetof(PresentConstants, ditherScale) == 20);

/// One effect record (1344 bytes): an array of them for the layer kernels,
/// a single one for the output effect pass.
struct MetalEffect {
  std::uint32_t header[4];  // x: effect type; y, z, w: per type
  // Slot n is component n mod 4 of vector n / 4.
  float parameters[32][4];
  // [0] shape, repeat, reverse, dither; [1] angle, centre x, centre y, scale;
  // [2] aspect, colour-stop count, opacity-stop count, interpolation space.
  float gradient[3][4];
  // Two vectors per stop: (offset, c0, c1, c2) and (midpoint, interpolation, 0, 0).
  float colorStops[32][4];
  // One vector per stop: (offset, alpha, midpoint, interpolation).
  float opacityStops[16][4];
};

static_assert(sizeof(MetalEffect) == 1344);
static_assert(offsetof(MetalEffect, header) == 0 && offsetof(MetalEffect, parameters) == 16 &&
              offsetof(MetalEffect, gradient) == 528 && offsetof(MetalEffect, colorStops) == 576 &&
              offsetof(MetalEffect, opacityStops) == 1088);

}  // namespace shaders::compositor
