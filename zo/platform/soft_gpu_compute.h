#pragma once
// Compute work of the software GPU device: kernels, compute pipelines and the
// compute command encoder.
//
// A kernel is a pair of plain functions. `validate` runs once per dispatch on
// the queue's executor thread and checks the bindings (a missing texture, a
// short constant block, an unsupported format); when it refuses, the command
// buffer ends in the error state with the kernel's sentence. `run` then shades
// tiles of the grid (about 128 x 16 threads each), from several threads at
// once: the device's compute pool and the executor thread claim tiles from one
// counter. Every tile lies inside the grid, and the tiles of a dispatch cover
// the grid exactly once, so a grid need not be a multiple of the tile.
//
// A kernel sees its bindings as a SoftGpuKernelArguments: texture views by slot
// and buffer views (constant blocks) by slot, exactly as the host bound them.
//
// The encoder follows the rules of the other encoders (soft_gpu_commands.h):
// one encoder open per command buffer, and every dispatch keeps strong
// references to its pipeline, textures and buffers until the buffer has run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zo/platform/soft_gpu_object.h"
#include "zo/platform/soft_gpu_types.h"

namespace zo::platform {

class SoftGpuBuffer;
class SoftGpuCommandBuffer;
class SoftGpuDevice;
class SoftGpuTexture;

/// A texture as a kernel sees it: tightly packed rows, top first.
struct SoftGpuKernelTexture {
  uint8_t* texels = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  size_t rowBytes = 0;
  SoftGpuPixelFormat format = SoftGpuPixelFormat::kInvalid;

  bool Empty() const { return texels == nullptr || width == 0 || height == 0; }
};

/// A buffer (or inline bytes) as a kernel sees it, from the bound offset on.
struct SoftGpuKernelBuffer {
  const void* bytes = nullptr;
  size_t length = 0;
};

inline constexpr size_t kSoftGpuMaxKernelTextures = 20;
inline constexpr size_t kSoftGpuMaxKernelBuffers = 8;

struct SoftGpuKernelArguments {
  std::array<SoftGpuKernelTexture, kSoftGpuMaxKernelTextures> textures{};
  std::array<SoftGpuKernelBuffer, kSoftGpuMaxKernelBuffers> buffers{};
  uint32_t gridWidth = 0;
  uint32_t gridHeight = 0;
};

/// A half-open rectangle of the grid: [x0, x1) x [y0, y1).
struct SoftGpuKernelTile {
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline constexpr uint32_t kSoftGpuKernelTileWidth = 128;
inline constexpr uint32_t kSoftGpuKernelTileHeight = 16;

/// Tiles of a grid, counted row by row.
uint64_t SoftGpuKernelTileCount(uint32_t gridWidth, uint32_t gridHeight);
/// Tile number `index` (< SoftGpuKernelTileCount) of the grid.
SoftGpuKernelTile SoftGpuKernelTileAt(uint64_t index, uint32_t gridWidth, uint32_t gridHeight);

/// One kernel entry point. `name` must outlive every pipeline made from it
/// (entry points are static objects).
struct SoftGpuKernel {
  std::string_view name;
  /// False with `*error` set when the bindings cannot run.
  bool (*validate)(const SoftGpuKernelArguments& arguments, std::string* error) = nullptr;
  /// Shades one tile; called from several threads at once on different tiles.
  void (*run)(const SoftGpuKernelArguments& arguments, const SoftGpuKernelTile& tile) = nullptr;
};

/// A compute pipeline: one kernel, made by SoftGpuDevice::NewComputePipelineState.
class SoftGpuComputePipelineState final : public SoftGpuObject {
 public:
  SoftGpuComputePipelineState(std::shared_ptr<SoftGpuDevice> device, const SoftGpuKernel& kernel);
  ~SoftGpuComputePipelineState() override;

  const std::shared_ptr<SoftGpuDevice>& Device() const { return device_; }
  const SoftGpuKernel& Kernel() const { return kernel_; }
  std::string_view FunctionName() const { return kernel_.name; }

 private:
  std::shared_ptr<SoftGpuDevice> device_;
  SoftGpuKernel kernel_;
};

/// Records kernel dispatches into a command buffer. Made by
/// SoftGpuCommandBuffer::MakeComputeCommandEncoder; used on one thread.
class SoftGpuComputeCommandEncoder {
 public:
  explicit SoftGpuComputeCommandEncoder(std::shared_ptr<SoftGpuCommandBuffer> buffer);
  ~SoftGpuComputeCommandEncoder();

  SoftGpuComputeCommandEncoder(const SoftGpuComputeCommandEncoder&) = delete;
  SoftGpuComputeCommandEncoder& operator=(const SoftGpuComputeCommandEncoder&) = delete;

  void SetComputePipelineState(std::shared_ptr<SoftGpuComputePipelineState> pipeline);
  /// Slots at or beyond the limits are ignored; a later dispatch sees the slot
  /// as unbound and its kernel refuses it if it needs it.
  void SetTexture(std::shared_ptr<SoftGpuTexture> texture, uint32_t index);
  void SetBuffer(std::shared_ptr<SoftGpuBuffer> buffer, size_t offset, uint32_t index);
  /// Binds a copy of `length` bytes.
  void SetBytes(const void* bytes, size_t length, uint32_t index);

  /// Records one dispatch of gridWidth x gridHeight threads with the bindings
  /// as they are now. When it runs: no pipeline, a buffer offset past its buffer
  /// or a refusal of the kernel's validate fails the command buffer; an empty
  /// grid runs nothing and succeeds.
  void DispatchThreads(uint32_t gridWidth, uint32_t gridHeight);
  void EndEncoding();

  /// Dispatches recorded so far.
  uint32_t DispatchCount() const { return dispatches_; }

  /// The bindings a dispatch captures; opaque outside the encoder.
  struct Bindings;

 private:
  Bindings& MutableBindings();

  std::shared_ptr<SoftGpuCommandBuffer> buffer_;
  std::shared_ptr<SoftGpuComputePipelineState> pipeline_;
  std::shared_ptr<Bindings> bindings_;  // copied on write once a dispatch holds it
  uint32_t dispatches_ = 0;
  bool ended_ = false;
};

template <>
struct SoftGpuKindOf<SoftGpuComputePipelineState> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kComputePipelineState;
};

}  // namespace zo::platform
