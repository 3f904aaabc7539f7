#pragma once
// The layer effect walk: the effects of one fused segment of a layer's stack
// evaluated at points of the layer. Geometry records move the read point
// first; then every other record, in order, treats the pixel and is mixed
// back toward its input by its Mix (slot 94, percent).
//
// The walk runs record by record over a span of points (each record's
// constants are worked out once per span), reads its textures through plain
// views and keeps no state, so any thread may run any span.

#include <array>
#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/color_math.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/kernel_library.h"
#include "shaders/compositor/look_chain.h"

namespace shaders::compositor {

/// Effect kinds the walk knows by number.
enum EffectKind : std::uint32_t {
  kEffectTransform = 0,
  kEffectGaussianBlur = 1,
  kEffectBrightnessContrast = 2,
  kEffectColorAdjust = 3,
  kEffectLumaKey = 4,
  kEffectChromaKey = 5,
  kEffectDropShadow = 6,
  kEffectSharpen = 7,
  kEffectLook = 8,
  kEffectStylize = 9,
  kEffectOverlay = 10,
  kEffectTape = 11,
  kEffectStamp = 12,
  kEffectParticlePlate = 13,
  kEffectBackdrop = 14,
  kEffectParticles = 15,
  kEffectLens = 16,
  kEffectPostFirst = 17,
  kEffectPostLast = 46,
};

/// Parameter slot holding every effect's Mix in percent.
inline constexpr int kEffectMixSlot = 94;
/// Points one span holds; longer runs are walked in pieces of this size.
inline constexpr std::uint32_t kEffectWalkSpan = 128;
inline constexpr std::uint32_t kParticlePlateCount = 4;

/// Every texture a fused segment may read. Unbound ones are empty.
struct EffectWalkTextures {
  KernelTexture source;
  KernelTexture adjacent;
  KernelTexture stamp;
  std::array<KernelTexture, kParticlePlateCount> particlePlates{};
  KernelTexture heldBackdrop;
  std::array<KernelTexture, kLookPyramidLevelCount> pyramid{};
  KernelTexture film;
};

struct EffectWalkInputs {
  EffectWalkTextures textures;
  const LayerConstants* constants = nullptr;
  /// The segment's records; the walk evaluates min(constants->effectCount,
  /// recordCount) of them.
  const MetalEffect* effects = nullptr;
  std::uint32_t recordCount = 0;
  MathMode mode = MathMode::kFast;
};

/// The premultiplied linear pixel at `uv` (0..1 in the layer).
Float4 ApplyLayerEffects(const EffectWalkInputs& inputs, Float2 uv);
/// The same walk evaluating only geometry and Backdrop records.
Float4 ApplyLayerEffectsBackdropOnly(const EffectWalkInputs& inputs, Float2 uv);
/// The walk at `count` points at once: out[i] is the pixel at uv[i].
void ApplyLayerEffectsSpan(const EffectWalkInputs& inputs, bool backdropOnly, const Float2* uv,
                           std::uint32_t count, Float4* out);

}  // namespace shaders::compositor
