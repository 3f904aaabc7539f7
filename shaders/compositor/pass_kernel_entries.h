#pragma once
// The entry points of the whole-surface passes (blur, Look pyramid, output,
// Slow Shutter, particles) and of the stylised passes. Internal to the
// library's registry.

#include <string_view>

#include "shaders/compositor/color_math.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::compositor::detail {

const KernelEntry& SmallGaussianBlurEntry();
const KernelEntry& KawaseBlurEntry();
const KernelEntry& LookPyramidEntry(MathMode mode);
const KernelEntry& OutputEffectEntry(MathMode mode);
const KernelEntry& OutputLutEntry();
const KernelEntry& ShutterMixEntry(MathMode mode);
const KernelEntry& ParticlePassEntry(MathMode mode);
const KernelEntry& ApertureLayerEntry(MathMode mode);
const KernelEntry& FilmEmulationEntry(MathMode mode);
const KernelEntry& AnalogTvEntry(MathMode mode);
const KernelEntry& ReceiverEntry(MathMode mode);
const KernelEntry& ChromaticZoomEntry(MathMode mode);
const KernelEntry& PictureTubeEntry(MathMode mode);
const KernelEntry& SwirlBokehEntry(MathMode mode);

/// The pass entry named `name` in maths mode `mode`, or null.
const KernelEntry* FindPassKernel(std::string_view name, MathMode mode);

}  // namespace shaders::compositor::detail
