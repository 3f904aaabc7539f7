#pragma once
// Hash, hue and colour helpers the effect families share. Colours here are
// straight linear RGB.

#include <cstdint>

namespace shaders::compositor {

struct EffectRgb {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

/// Float hash of a point into 0..1 (fract arithmetic), for soft textures.
float CreativeHash21(float x, float y);
/// Integer hash of the point's 1/256 cell into 0..1, for decisions on whether
/// and where a whole mark exists: identical on every backend.
float CreativeCellHash21(float x, float y);
/// Fully saturated colour of hue `h` in turns.
EffectRgb CreativeHue(float h);
/// Contrast about 0.18: amount clamped to -99..99, factor (100 + v) / (100 - v).
EffectRgb EffectContrast(EffectRgb c, float amount);
/// Brightness-keeping white balance gains for temperature t and tint n (-1..1).
EffectRgb EffectWhiteBalance(float temperature, float tint);
/// Hue (turns), saturation and value, branch-free.
EffectRgb EffectRgbToHsv(EffectRgb c);

}  // namespace shaders::compositor
