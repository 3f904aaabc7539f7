#pragma once
// The Look chain as the compositor's kernels evaluate it: one pixel of a Look
// graded from straight linear colour and the blur inputs its consumer read
// from the Look pyramid. The payload is the Look's 128 slots in parameter
// units, as zo::look::LookPayload holds them.
//
// The chain is pure arithmetic and reads no texture: the consumer builds the
// read coordinate with the read-side helpers, reads the picture and the
// pyramid, and hands the results to LookChainCore.

#include <cstdint>

namespace shaders::compositor {

inline constexpr int kLookChainSlots = 128;
inline constexpr int kLookPyramidLevelCount = 7;
inline constexpr int kLookStreakTapCount = 20;

struct LookRgb {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

/// Read-only view of a Look payload (128 floats).
struct LookChainPayload {
  const float* slots = nullptr;
  float operator[](int slot) const { return slots[slot]; }
};

// Shared math.
float LookLuma(LookRgb c);
float LookChainHashNoise(float x, float y, float seed);
float LookChainSmoothNoise(float x, float y, float seed);
std::uint32_t LookStableHashBits(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w);
/// (bits & 0xFFFFFF) / 2^24 of a cell; cells, seeds and streams wrap modulo 2^32.
float LookStableHashNoise(std::uint32_t x, std::uint32_t y, std::uint32_t seed, std::uint32_t stream);
float LookStableSmoothNoise(float x, float y, std::uint32_t seed, std::uint32_t stream);
/// int(v) toward zero, saturating at the int32 limits; NaN gives 0.
std::int32_t LookSaturatingInt(float v);
float LookLinearToLogC(float x);
float LookLogCToLinear(float t);
LookRgb LookHueColor(float degrees);
float LookSkinWeight(LookRgb c);
/// Signed grain per channel at `uv` on a picture of `size` pixels.
LookRgb LookChainGrainValue(float u, float v, float width, float height, float sizePercent, float frameSeed,
                            float chromaPercent);
float LookChainGrainResponse(float level, float shadowsPercent, float midtonesPercent, float highlightsPercent);

// Section predicates.
bool LookBasicLinearActive(LookChainPayload p);
bool LookSaturationActive(LookChainPayload p);
bool LookToneActive(LookChainPayload p);
bool LookWheelsActive(LookChainPayload p);
bool LookColorActive(LookChainPayload p);
bool LookFilmActive(LookChainPayload p);
bool LookMonoActive(LookChainPayload p);
bool LookSoftenActive(LookChainPayload p);
bool LookGlassWarpActive(LookChainPayload p);
bool LookBloomActive(LookChainPayload p);
bool LookStreakActive(LookChainPayload p);
bool LookFocusActive(LookChainPayload p);
bool LookGateActive(LookChainPayload p);
bool LookNeedsLogSpace(LookChainPayload p);
/// Slot 90: the blur pyramid was built for this pass.
bool LookPyramidBuilt(LookChainPayload p);

// Read side, in the order the consumer applies them: glass, weave, cell grid.
struct LookUv {
  float u = 0.0f;
  float v = 0.0f;
};
LookUv LookGlassUv(LookChainPayload p, LookUv uv, float width, float height);
/// Gate weave drift in texels.
LookUv LookWeaveDrift(LookChainPayload p);
LookUv LookCreativeUv(LookChainPayload p, LookUv uv, float width, float height);
float LookAberrationRedAmount(LookChainPayload p);
float LookAberrationBlueAmount(LookChainPayload p);
LookUv LookAberrationUv(LookUv readUv, float amount);

// Blur inputs: per-level weights (normalized) of the three pyramid blends.
struct LookLevelWeights {
  float w[kLookPyramidLevelCount] = {};
};
/// Levels 0 to 2 only.
LookLevelWeights LookPyramidBlendWeights(float sizePercent);
LookLevelWeights LookPyramidBlendWideWeights(float sizePercent);
LookLevelWeights LookPyramidBloomWeights(float sizePercent);
/// Focus defocus (0..1) at the pixel's own coordinate.
float LookFocusDefocus(LookChainPayload p, LookUv uv, float width, float height);
/// Size percent for the wide blend of the focus blur.
float LookFocusBlurSize(LookChainPayload p, LookUv uv, float width, float height);

// Streak gather.
int LookStreakArmCount(LookChainPayload p);
/// Unit axis of arm `arm` in pixels (x right, y down).
LookUv LookStreakAxis(LookChainPayload p, int arm);
/// Distance of tap t (1 to 20) along the arm, in pixels.
float LookStreakTapOffset(LookChainPayload p, float width, int tap);
float LookStreakTapWeight(int tap);
int LookStreakTapLevel(LookChainPayload p, float width, int tap);
LookRgb LookStreakSource(LookChainPayload p, LookRgb colour);
float LookStreakWeightTotal();

/// What the consumer read for one pixel; each is zero when the pyramid was
/// not built.
struct LookBlurInputs {
  LookRgb diffusion;
  LookRgb halation;
  LookRgb clarity;   // pyramid level 0
  LookRgb creative;  // the four-tap cross, or the colour itself
  LookRgb soften;
  LookRgb bloom;
  LookRgb focus;
  LookRgb streak;    // the gathered streak
};

/// Grades one pixel: `colour` read at the read coordinate, `original` the
/// consumer's colour before any re-read, `uv` the pixel's own coordinate.
LookRgb LookChainCore(LookChainPayload p, LookRgb colour, LookRgb original, LookUv uv, float width, float height,
                      const LookBlurInputs& blur);

}  // namespace shaders::compositor
