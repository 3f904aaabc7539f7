#pragma once
// The entry points each kernel file defines. Internal to the library's registry.

#include "shaders/compositor/color_math.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::compositor::detail {

const KernelEntry& ClearWorkingEntry();
const KernelEntry& PresentCompositeEntry(MathMode mode);

enum class LayerKernel { kWithEffects = 0, kBackdropOnly = 1, kBackdropOnlyPresenting = 2 };
const KernelEntry& LayerKernelEntry(LayerKernel kernel, MathMode mode);
const KernelEntry& SimplePlateEntry(MathMode mode);
const KernelEntry& EffectSegmentEntry(MathMode mode);
/// "renderHeldBackdrop", or "renderHeldOverlay" for the line-art family only.
const KernelEntry& HeldBackdropPlateEntry(bool lineArtOnly);

}  // namespace shaders::compositor::detail
