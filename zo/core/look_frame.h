#pragma once
// What one render of a look knows before its pixel loop: the payload, the
// frame constants, the stage predicates and read-only views of the source copy
// and the pyramid; and the per-pixel state the stages pass along. Internal to
// the look library.

#include <array>
#include <cstdint>

#include "zo/core/look_color.h"
#include "zo/core/look_image.h"
#include "zo/core/look_payload.h"
#include "zo/core/look_sample.h"

namespace zo::look::detail {

inline constexpr int kLookStreakTaps = 20;
inline constexpr int kLookStreakMaxArms = 4;

struct LookStreakTap {
  float du = 0;  // offset along the arm in read coordinates
  float dv = 0;
  int level = 2;
  float weight = 0;
};

struct LookFrame {
  std::array<float, kLookSlotCount> p{};  // the payload's slots
  float P(int slot) const { return p[static_cast<size_t>(slot)]; }

  // Size.
  float width = 0;   // W
  float height = 0;  // H
  float safeWidth = 1;
  float safeHeight = 1;
  float aspect = 1;

  // Read side.
  LookImageView source;  // the source copy, when a read-side operation needs one
  std::array<LookImageView, kLookPyramidLevels> levels{};
  bool pyramid = false;  // level 0 usable
  bool glassWarp = false;
  bool pixelGrid = false;
  float pixelCell = 1;
  float aberrationRed = 0;
  float aberrationBlue = 0;
  bool neighbourBlur = false;

  // Stages 1 to 7.
  bool focus = false;
  float focusNormalX = 0, focusNormalY = 1, focusCentre = 0, focusBand = 0, focusFalloff = 0, focusAmount = 0;
  bool soften = false;
  bool diffusion = false;
  bool bloom = false;
  Vec3 bloomTint;
  bool streaks = false;
  int streakArms = 1;
  std::array<std::array<LookStreakTap, kLookStreakTaps>, kLookStreakMaxArms> streakTaps{};
  Vec3 streakTint;
  bool halation = false;
  bool basicLinear = false;
  bool applyGains = false;
  Vec3 gains{1, 1, 1};
  bool applyExposure = false;
  float exposureFactor = 1;

  // Stage 8 and 9.
  bool logSpace = false;
  bool tone = false;
  bool wheels = false;
  bool colour = false;
  bool saturation = false;
  bool film = false;
  bool mono = false;
  bool print = false;
  bool skinGuard = false;
  float skinProtect = 0;
  Vec3 wheelShadow, wheelMidtone, wheelHighlight;  // hue colour term times strength
  bool wheelGamma = false;

  // Stages 10 to 15.
  bool gradient = false;
  bool clarity = false;
  bool creative = false;
  bool vignette = false;
  bool grain = false;
  bool gate = false;
  uint32_t grainSeed = 0;
  uint32_t gateSeed = 0;
  uint32_t scratchSeed = 0;
  float scratchStride = 1;
  float scratchOffset = 0;
  uint32_t dustEpoch = 0;

  bool anyStage = false;  // some stage or read-side operation can change a pixel
  float intensity = 1;    // clamp(Intensity / 100)
};

// One pixel on its way through the chain.
struct LookPixel {
  Vec3 colour;
  Vec3 input;      // the pixel's own value before any stage
  float u = 0;     // unwarped coordinate of the pixel centre
  float v = 0;
  float ru = 0;    // read coordinate (after glass warp and pixel grid)
  float rv = 0;
  Vec3 neighbour;  // mean of the four neighbours of the read coordinate, or 0
};

// Frame constants of each group of stages.
void PrepareOpticsStages(LookFrame& frame);
void PrepareGradeStages(LookFrame& frame);
void PrepareFinishStages(LookFrame& frame);

// Stages 1 to 7: focus, soften, diffusion, bloom, streaks, halation, white
// balance and exposure.
void ApplyOpticsStages(const LookFrame& frame, LookPixel& pixel);
// Stage 8, the log grade, and stage 9, print.
void ApplyLogGrade(const LookFrame& frame, LookPixel& pixel);
void ApplyPrint(const LookFrame& frame, LookPixel& pixel);
// Stages 10 to 15: gradient, clarity, creative, vignette, grain, gate.
void ApplyFinishStages(const LookFrame& frame, LookPixel& pixel);

float LinearToLogC(float x);
float LogCToLinear(float t);

}  // namespace zo::look::detail
