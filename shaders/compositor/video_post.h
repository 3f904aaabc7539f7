#pragma once
// Video post-processing: thirty one-pass treatments of the layer picture
// (bloom, blurs, distortions, edge filters, tone curves, colour looks, lens
// flare, light shafts, animated wobbles) behind one entry, PostFxTreatment,
// and the bounded unsharp mask of the Sharpen effect. All values are
// premultiplied linear light; treatments of display values encode to sRGB
// first and decode after.

#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/kernel_library.h"
#include "shaders/compositor/look_chain.h"

namespace shaders::compositor {

struct LayerSource;

/// Number of post-processing kinds (0 Bloom to 29 Color Isolation).
inline constexpr std::uint32_t kPostFxKindCount = 30;

/// What a treatment may read: the layer (transparent outside its frame) and
/// the seven pyramid levels bound to the dispatch (level 0 half resolution).
struct PostFxContext {
  const LayerSource* layer = nullptr;
  const KernelTexture* pyramid = nullptr;  // kLookPyramidLevelCount entries, or null
};

/// The treated premultiplied pixel at `uv` of a layer of `size` pixels.
/// `a` holds slots 0 to 3 (Amount, p, q, r), `b` slots 4 to 7 (s, -, phase, -).
/// A kind beyond the table returns the layer's pixel.
Float4 PostFxTreatment(const PostFxContext& context, Float2 uv, Float2 size, std::uint32_t kind,
                       const float* a, const float* b);

/// The bounded unsharp mask: detail from the four neighbours goes to colour
/// only and stays within the local range.
Float4 PFSharpen(Float4 value, Float4 north, Float4 south, Float4 west, Float4 east, float amount);

/// Integer hash of a pixel position into 0..1, identical on every backend.
float PFHash(Float2 p);
float PFLuma(float r, float g, float b);

}  // namespace shaders::compositor
