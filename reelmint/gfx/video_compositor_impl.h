#pragma once
// The compositor's private state: the device, its queue, the kernel library's
// pipelines, and the resources of compositor_resources.h. Internal to
// reelmint/gfx.

#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "reelmint/gfx/compositor_pipelines.h"
#include "reelmint/gfx/compositor_resources.h"
#include "reelmint/gfx/video_compositor.h"
#include "shaders/compositor/kernel_library.h"

namespace zo::platform {
class SoftGpuCommandQueue;
class SoftGpuComputeCommandEncoder;
class SoftGpuComputePipelineState;
}  // namespace zo::platform
namespace zo::ui {
class GraphicsTexture;
}

namespace rmt::gfx {

using ComputePipeline = std::shared_ptr<zo::platform::SoftGpuComputePipelineState>;

struct VideoCompositor::Impl : CompositorResources {
  Impl(std::shared_ptr<zo::ui::GraphicsDevice> graphics, std::shared_ptr<zo::platform::SoftGpuDevice> native);
  ~Impl();

  /// Makes the queue, reads the library options and the always-needed pipelines.
  bool EnsurePipeline();
  /// Makes one pipeline of the library once.
  bool EnsureComputePipeline(CompositorPipeline pipeline);
  /// A pipeline of a pass kernel outside the fixed set (particles,
  /// stylised and Aperture passes), made once; null with the last error set.
  ComputePipeline NamedPipeline(std::string_view function);
  ComputePipeline Pipeline(CompositorPipeline pipeline) const {
    return pipelines[static_cast<std::size_t>(pipeline)];
  }
  /// The layer and plate kernels chosen by the library options.
  ComputePipeline LayerPipelineState(bool backdropOnly, bool presenting) const;
  ComputePipeline PlatePipelineState(bool overlay) const;

  /// A W x H surface of transparent black a placement pass may read as its
  /// previous surface.
  bool EnsureZeroDestination(std::uint32_t width, std::uint32_t height);
  /// An output-sized surface the Aperture pass writes the warped layer into.
  GpuTexture NewPlacementSurface(std::uint32_t width, std::uint32_t height) {
    return NewSurface(width, height, 115, false, 7);
  }

  std::shared_ptr<zo::ui::GraphicsDevice> graphics;
  std::shared_ptr<zo::platform::SoftGpuCommandQueue> commandQueue;
  bool libraryBuilt = false;
  shaders::compositor::KernelOptions options;
  std::array<ComputePipeline, 16> pipelines;
  std::map<std::string, ComputePipeline, std::less<>> namedPipelines;
  GpuTexture placementSurface;
  std::shared_ptr<zo::ui::GraphicsTexture> filmTexture;
  GpuTexture zeroDestination;
  std::shared_ptr<zo::platform::SoftGpuCommandBuffer> lastCommitted;  // for tests
};

/// One compute pass: its own encoder, one dispatch. Failure to make the
/// encoder is reported by the caller.
struct ComputePass {
  ComputePipeline pipeline;
  std::array<GpuTexture, 20> textures;
  struct Buffer {
    std::shared_ptr<zo::platform::SoftGpuBuffer> buffer;
    std::uint64_t offset = 0;
    const void* bytes = nullptr;  ///< inline bytes when `buffer` is null
    std::size_t length = 0;
  };
  std::array<Buffer, 4> buffers;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
bool EncodeComputePass(zo::platform::SoftGpuCommandBuffer& commandBuffer, const ComputePass& pass);

}  // namespace rmt::gfx
