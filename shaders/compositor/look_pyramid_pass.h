#pragma once
// "lookPyramidPass": one 2x2 box reduction of the Look blur pyramid. The
// first level may read the layer's own picture through the layer read
// (transfer, primaries, frame blend, field order) and may keep only the light
// above an optical threshold. Bindings: texture 0 input, 1 adjacent frame,
// 2 output (write); buffer 0 LayerConstants, 1 LookPyramidConstants;
// grid = the output texture's size.

#include <cstddef>
#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/color_math.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::compositor {

/// The constants of one pyramid level (16 bytes).
struct LookPyramidConstants {
  std::uint32_t inputSize[2];      // size of the texture this level reads
  std::uint32_t decode;            // nonzero: run the layer read
  float opticalThresholdPlusOne;   // 0 none, else the extraction threshold + 1
};

static_assert(sizeof(LookPyramidConstants) == 16);
static_assert(offsetof(LookPyramidConstants, inputSize) == 0 && offsetof(LookPyramidConstants, decode) == 8 &&
              offsetof(LookPyramidConstants, opticalThresholdPlusOne) == 12);

/// The layer's picture at normalised (u, v), clamped at the frame edge, in
/// premultiplied working light: a solid layer's colour, or the source decoded
/// by its transfer and primaries with its field order, mixed with the
/// adjacent frame when frame blending is on (null or empty adjacent: none).
template <MathMode M>
Float4 PyramidLayerRead(const LayerConstants& constants, const KernelTexture& source, const KernelTexture* adjacent,
                        float u, float v);

/// The soft-kneed highlight of a premultiplied pixel above `threshold`,
/// with alpha 1.
Float4 OpticalExtract(Float4 pixel, float threshold);

}  // namespace shaders::compositor
