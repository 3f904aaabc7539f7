// The registry of compositor entry points and the tiled dispatch.

#include "shaders/compositor/kernel_library.h"

#include <algorithm>
#include <atomic>

#include "shaders/compositor/kernel_entries.h"
#include "shaders/compositor/pass_kernel_entries.h"
#include "zo/platform/worker_pool.h"

namespace shaders::compositor {
namespace {

bool Flag(EnvironmentLookup lookup, const char* name) {
  const char* value = lookup != nullptr ? lookup(name) : nullptr;
  return value != nullptr && value[0] == '1';
}

}  // namespace

KernelOptions ReadKernelOptions(EnvironmentLookup lookup) {
  KernelOptions options;
  options.safeMath = Flag(lookup, "REELMINT_COMPOSITOR_SAFE_MATH");
  options.fullOverlays = Flag(lookup, "REELMINT_COMPOSITOR_FULL_OVERLAYS");
  options.specializedKernels = !Flag(lookup, "REELMINT_COMPOSITOR_GENERAL_KERNELS");
  options.fusedPresent = !Flag(lookup, "REELMINT_COMPOSITOR_SEPARATE_PRESENT");
  return options;
}

const KernelEntry* FindKernel(std::string_view name, const KernelOptions& options) {
  const MathMode mode = options.safeMath ? MathMode::kPrecise : MathMode::kFast;
  const KernelEntry* entries[] = {
      &detail::ClearWorkingEntry(),
      &detail::PresentCompositeEntry(mode),
      &detail::LayerKernelEntry(detail::LayerKernel::kWithEffects, mode),
      &detail::LayerKernelEntry(detail::LayerKernel::kBackdropOnly, mode),
      &detail::LayerKernelEntry(detail::LayerKernel::kBackdropOnlyPresenting, mode),
      &detail::SimplePlateEntry(mode),
      &detail::EffectSegmentEntry(mode),
      &detail::HeldBackdropPlateEntry(false),
      &detail::HeldBackdropPlateEntry(true),
  };
  for (const KernelEntry* entry : entries) {
    if (entry->name == name) return entry;
  }
  return detail::FindPassKernel(name, mode);
}

bool DispatchKernel(zo::platform::WorkerPool& pool, const KernelEntry& kernel, const KernelArguments& arguments,
                    std::string* error) {
  std::string ignored;
  if (!kernel.validate(arguments, error != nullptr ? error : &ignored)) return false;
  const std::uint64_t tiles = zo::platform::SoftGpuKernelTileCount(arguments.gridWidth, arguments.gridHeight);
  if (tiles == 0) return true;
  std::atomic<std::uint64_t> next{0};
  const auto work = [&](unsigned, unsigned) {
    for (std::uint64_t index = next.fetch_add(1, std::memory_order_relaxed); index < tiles;
         index = next.fetch_add(1, std::memory_order_relaxed)) {
      kernel.run(arguments, zo::platform::SoftGpuKernelTileAt(index, arguments.gridWidth, arguments.gridHeight));
    }
  };
  // One claimant per worker is enough; the counter spreads the tiles.
  const std::uint32_t claimants = static_cast<std::uint32_t>(std::min<std::uint64_t>(tiles, 64));
  pool.ForRange(claimants, 1, work);
  return true;
}

}  // namespace shaders::compositor
