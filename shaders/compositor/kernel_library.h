#pragma once
// The compositor's kernel library on the software device: C++ entry points
// registered under their function names, the options the library is built
// with, and the tiled dispatch that runs a kernel over its grid.
//
// A kernel sees its bindings as a KernelArguments: texture slots by index (as
// the host binds them) and constant buffers as byte blocks. A kernel first
// checks its bindings (Validate, once per dispatch) and then shades any tile of
// its grid (Run), from any thread, several tiles at once; every thread outside
// the grid is skipped, so a grid need not be a multiple of the tile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_types.h"

namespace zo::platform {
class WorkerPool;
}

namespace shaders::compositor {

/// The options the library is built with, read once when it is made.
struct KernelOptions {
  bool safeMath = false;           ///< precise maths instead of fast
  bool fullOverlays = false;       ///< no culling of line-art overlay marks
  bool specializedKernels = true;  ///< backdrop-only and held-overlay kernels may be chosen
  bool fusedPresent = true;        ///< the presenting layer kernel may be chosen
};

/// Reads the options from an environment lookup (name -> value or null). A
/// variable acts only when its first character is '1'.
using EnvironmentLookup = const char* (*)(const char* name);
KernelOptions ReadKernelOptions(EnvironmentLookup lookup);

// The kernel-facing types are the software device's own, so that an entry
// point of this library runs through a compute pipeline unchanged.
using KernelTexture = zo::platform::SoftGpuKernelTexture;
using KernelBuffer = zo::platform::SoftGpuKernelBuffer;
using KernelArguments = zo::platform::SoftGpuKernelArguments;
using KernelTile = zo::platform::SoftGpuKernelTile;
using KernelEntry = zo::platform::SoftGpuKernel;

inline constexpr std::size_t kMaxKernelTextures = zo::platform::kSoftGpuMaxKernelTextures;
inline constexpr std::size_t kMaxKernelBuffers = zo::platform::kSoftGpuMaxKernelBuffers;
inline constexpr std::uint32_t kTileWidth = zo::platform::kSoftGpuKernelTileWidth;
inline constexpr std::uint32_t kTileHeight = zo::platform::kSoftGpuKernelTileHeight;

/// The entry point named `name` built with `options` (the maths variant), or
/// null when the library has no such function.
const KernelEntry* FindKernel(std::string_view name, const KernelOptions& options);

/// Validates and then runs `kernel` over its grid in tiles claimed from one
/// counter by the pool's threads; returns when every tile has run. An empty
/// grid runs nothing and succeeds.
bool DispatchKernel(zo::platform::WorkerPool& pool, const KernelEntry& kernel, const KernelArguments& arguments,
                    std::string* error);

/// The constant block in buffer slot `index` when it holds at least
/// sizeof(T) bytes, else null.
template <typename T>
const T* KernelConstants(const KernelArguments& arguments, std::size_t index) {
  const KernelBuffer& buffer = arguments.buffers[index];
  if (buffer.bytes == nullptr || buffer.length < sizeof(T)) return nullptr;
  return static_cast<const T*>(buffer.bytes);
}

}  // namespace shaders::compositor
