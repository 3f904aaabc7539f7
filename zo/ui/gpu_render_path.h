#pragma once
// The GPU back end of the renderer on the software GPU device: how a path is
// bound to a window's layer or to an offscreen target, and the process-wide
// device state every path shares (device, queue, the UI and layer pipelines
// built from the interface's shader source, the sampler, a 1 x 1 transparent
// texture and the identity colour matrix).
//
// The shared state is created on first need and kept only while some path
// holds it: a weak reference under a process-wide mutex, so it is rebuilt
// after every path has let it go. Set-up failures are reported once each on
// standard error as "zoi: " lines and leave the path without a GPU (the
// renderer then draws with cairo); a missing layer pipeline only disables
// blend-mode layers.
//
// A path belongs to the thread that owns its renderer; only the shared-state
// creation takes a lock.

#include <cstdint>
#include <memory>
#include <vector>

namespace zo {
struct Color;
}  // namespace zo

namespace zo::gpu {
class GpuRuntime;
struct GpuMemorySnapshot;
}  // namespace zo::gpu

namespace zo::platform {
class SoftGpuBuffer;
class SoftGpuCommandQueue;
class SoftGpuDevice;
class SoftGpuRenderPipelineState;
class SoftGpuSamplerState;
class SoftGpuTexture;
}  // namespace zo::platform

namespace zo::ui::render {

class DisplayList;
class GpuFrameLoop;

// The device state shared by every path of the process.
struct SharedSoftGpu {
  std::shared_ptr<platform::SoftGpuDevice> device;
  std::shared_ptr<platform::SoftGpuCommandQueue> queue;
  std::shared_ptr<platform::SoftGpuRenderPipelineState> uiPipeline;      // BGRA8 unorm targets
  std::shared_ptr<platform::SoftGpuRenderPipelineState> uiPipelineHalf;  // RGBA16 float: layer artwork
  std::shared_ptr<platform::SoftGpuRenderPipelineState> layerPipeline;   // null: no blend-mode layers
  std::shared_ptr<platform::SoftGpuSamplerState> sampler;                // linear, clamp to edge
  std::shared_ptr<platform::SoftGpuTexture> emptyTexture;                // 1 x 1 transparent black
  std::shared_ptr<platform::SoftGpuBuffer> identityColorMatrix;          // 80 bytes
  std::uint32_t drawablePixelFormat = 80;                                // BGRA8 unorm
};

// The shared state, created when no path holds one; null when the device,
// the UI program or a basic resource cannot be had.
std::shared_ptr<SharedSoftGpu> ProcessSoftGpu();

// The maximum frame rate of the main screen as the window layer reports it
// (0 or less: unknown, taken as 60). Any thread.
void SetMainScreenMaximumFramesPerSecond(double fps);
double MainScreenMaximumFramesPerSecond();

namespace detail {

// 750,000 / fps in whole microseconds, in nanoseconds: the shortest interval
// between presents. An fps not above 0 counts as 60.
std::uint64_t MinimumPresentIntervalNanoseconds(double fps);

}  // namespace detail

class GpuRenderPath {
 public:
  class Impl;

  // The side of the square R8 atlas texture.
  static constexpr std::uint32_t kAtlasSize = 2048;

  GpuRenderPath();
  // Returns a held frame token and releases every device object.
  ~GpuRenderPath();
  GpuRenderPath(const GpuRenderPath&) = delete;
  GpuRenderPath& operator=(const GpuRenderPath&) = delete;

  // Binds to a window's layer: `view` is the handle of a SoftGpuLayer.
  // False for a null view, anything but a layer, a zero size, or without the
  // shared state.
  bool Initialize(void* view, std::uint32_t width, std::uint32_t height);
  // Renders into an offscreen BGRA8 target of that size. The runtime is not
  // used by this back end.
  bool InitializeOffscreen(std::uint32_t width, std::uint32_t height,
                           const std::shared_ptr<gpu::GpuRuntime>& runtime);
  bool Resize(std::uint32_t width, std::uint32_t height);
  // Shared state exists and the layer is alive or an offscreen target exists.
  bool IsValid() const;
  // Forgets the layer and the offscreen target, as if the device had gone.
  void DebugForceDeviceRemoval();
  // The shared queue's handle, or null.
  void* MetalCommandQueue() const;

  void SetPreferredAdapterLuid(std::uint64_t) {}
  bool UsesRuntime(const std::shared_ptr<gpu::GpuRuntime>&) const { return false; }
  // Every field 0 on this back end.
  gpu::GpuMemorySnapshot MemorySnapshot() const;

  std::uint32_t Width() const;
  std::uint32_t Height() const;
  std::uint64_t MinimumPresentInterval() const;
  // The path's members, for the frame loop and the image code.
  Impl& Internals() { return *impl_; }

  // The frame loop (see gpu_frame_loop.h). BeginFrame returns null when this
  // frame is not drawn; EndFrame returns whether a frame was committed.
  DisplayList* BeginFrame();
  bool EndFrame(DisplayList* list, const Color& clear, float scale);
  void SetBackdropTexture(void* texture);
  void CaptureStill();
  void RestoreStill();
  void ReleaseStill();
  void RequestCapture();
  bool TakeCapture(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height);
  void InvalidateGlyphCache();
  // The loop with its counters and costs; null before the first frame.
  const GpuFrameLoop* FrameLoop() const;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zo::ui::render
