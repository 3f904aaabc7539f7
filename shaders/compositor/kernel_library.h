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

/// A texture as a kernel sees it: tightly packed rows, top first.
struct KernelTexture {
  std::uint8_t* texels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t rowBytes = 0;
  zo::platform::SoftGpuPixelFormat format = zo::platform::SoftGpuPixelFormat::kInvalid;

  bool Empty() const { return texels == nullptr || width == 0 || height == 0; }
};

struct KernelBuffer {
  const void* bytes = nullptr;
  std::size_t length = 0;
};

inline constexpr std::size_t kMaxKernelTextures = 20;
inline constexpr std::size_t kMaxKernelBuffers = 4;

struct KernelArguments {
  std::array<KernelTexture, kMaxKernelTextures> textures{};
  std::array<KernelBuffer, kMaxKernelBuffers> buffers{};
  std::uint32_t gridWidth = 0;
  std::uint32_t gridHeight = 0;
};

/// A half-open rectangle of the grid.
struct KernelTile {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline constexpr std::uint32_t kTileWidth = 128;
inline constexpr std::uint32_t kTileHeight = 16;

/// One entry point of the library.
struct KernelEntry {
  std::string_view name;
  /// False with `*error` set when the bindings cannot run (missing texture,
  /// short constant buffer, unsupported format).
  bool (*validate)(const KernelArguments& arguments, std::string* error) = nullptr;
  void (*run)(const KernelArguments& arguments, const KernelTile& tile) = nullptr;
};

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
