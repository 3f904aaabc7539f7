#pragma once
// The entry points each kernel file defines. Internal to the library's registry.

#include "shaders/compositor/color_math.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::compositor::detail {

const KernelEntry& ClearWorkingEntry();
const KernelEntry& PresentCompositeEntry(MathMode mode);

}  // namespace shaders::compositor::detail
