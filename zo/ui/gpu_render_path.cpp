// Set-up of the GPU render path: the shared device state and binding a path
// to a layer or an offscreen target.

#include "zo/ui/gpu_render_path.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "shaders/ui/ui_shader_source.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_layer.h"
#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/gpu_render_path_impl.h"
#include "zo/ui/gpu_runtime.h"

namespace zo::ui::render {
namespace {

using platform::SoftGpuBlendFactor;
using platform::SoftGpuPixelFormat;

std::mutex gSharedMutex;
std::weak_ptr<SharedSoftGpu> gShared;  // guarded by gSharedMutex
std::atomic<double> gMainScreenFps{0};

const char* Described(const std::string& error) { return error.empty() ? "unknown error" : error.c_str(); }

std::shared_ptr<SharedSoftGpu> CreateShared() {
  auto shared = std::make_shared<SharedSoftGpu>();
  shared->device = platform::SoftGpuSystemDefaultDevice();
  if (!shared->device) return nullptr;
  shared->queue = shared->device->NewCommandQueue();
  std::string error;
  const std::shared_ptr<platform::SoftGpuLibrary> library =
      shared->device->NewLibrary(shaders::ui::UiShaderSource(), /*fastMath=*/false, &error);
  if (!library) {
    std::fprintf(stderr, "zoi: the SoftGpu UI shader did not compile: %s\n", Described(error));
    return nullptr;
  }
  platform::SoftGpuRenderPipelineDescriptor ui;
  ui.library = library;
  ui.vertexFunction = "uiVertex";
  ui.fragmentFunction = "uiFragment";
  ui.colorPixelFormat = SoftGpuPixelFormat::kBgra8Unorm;
  ui.blend.enabled = true;
  ui.blend.sourceRgb = SoftGpuBlendFactor::kSourceAlpha;
  ui.blend.destinationRgb = SoftGpuBlendFactor::kOneMinusSourceAlpha;
  ui.blend.sourceAlpha = SoftGpuBlendFactor::kOne;
  ui.blend.destinationAlpha = SoftGpuBlendFactor::kOneMinusSourceAlpha;
  error.clear();
  shared->uiPipeline = shared->device->NewRenderPipelineState(ui, &error);
  if (!shared->uiPipeline) {
    std::fprintf(stderr, "zoi: the SoftGpu UI pipeline was refused: %s\n", Described(error));
    return nullptr;
  }
  platform::SoftGpuRenderPipelineDescriptor half = ui;
  half.colorPixelFormat = SoftGpuPixelFormat::kRgba16Float;
  error.clear();
  shared->uiPipelineHalf = shared->device->NewRenderPipelineState(half, &error);
  if (shared->uiPipelineHalf) {
    platform::SoftGpuRenderPipelineDescriptor layer = ui;
    layer.vertexFunction = "layerVertex";
    layer.fragmentFunction = "layerFragment";
    layer.blend.sourceRgb = SoftGpuBlendFactor::kOne;  // premultiplied over
    shared->layerPipeline = shared->device->NewRenderPipelineState(layer, &error);
  }
  if (!shared->uiPipelineHalf || !shared->layerPipeline) {
    std::fprintf(stderr, "zoi: SoftGpu layer compositing is unavailable: %s\n", Described(error));
    shared->uiPipelineHalf.reset();
    shared->layerPipeline.reset();
  }
  platform::SoftGpuSamplerDescriptor sampler;
  sampler.minFilter = sampler.magFilter = platform::SoftGpuSamplerFilter::kLinear;
  sampler.addressU = sampler.addressV = platform::SoftGpuAddressMode::kClampToEdge;
  shared->sampler = shared->device->NewSamplerState(sampler);
  platform::SoftGpuTextureDescriptor empty;
  empty.pixelFormat = SoftGpuPixelFormat::kBgra8Unorm;
  empty.width = empty.height = 1;
  empty.usage = platform::kSoftGpuUsageShaderRead;
  shared->emptyTexture = shared->device->NewTexture(empty);
  if (shared->emptyTexture) {
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    if (!shared->emptyTexture->ReplaceRegion(platform::SoftGpuRegion{0, 0, 1, 1}, zero, 4)) {
      shared->emptyTexture.reset();
    }
  }
  const float identity[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  shared->identityColorMatrix = shared->device->NewBuffer(identity, sizeof identity);
  if (!shared->queue || !shared->sampler || !shared->emptyTexture || !shared->identityColorMatrix) return nullptr;
  return shared;
}

std::shared_ptr<platform::SoftGpuTexture> NewAtlasTexture(const SharedSoftGpu& shared) {
  platform::SoftGpuTextureDescriptor d;
  d.pixelFormat = SoftGpuPixelFormat::kR8Unorm;
  d.width = d.height = GpuRenderPath::kAtlasSize;
  d.usage = platform::kSoftGpuUsageShaderRead;
  return shared.device->NewTexture(d);
}

}  // namespace

std::shared_ptr<SharedSoftGpu> ProcessSoftGpu() {
  std::lock_guard lock(gSharedMutex);
  if (std::shared_ptr<SharedSoftGpu> live = gShared.lock()) return live;
  std::shared_ptr<SharedSoftGpu> created = CreateShared();
  gShared = created;  // an empty result replaces the pointer too
  return created;
}

void SetMainScreenMaximumFramesPerSecond(double fps) { gMainScreenFps.store(fps); }
double MainScreenMaximumFramesPerSecond() { return gMainScreenFps.load(); }

namespace detail {

std::uint64_t MinimumPresentIntervalNanoseconds(double fps) {
  if (!(fps > 0)) fps = 60;
  const double microseconds = std::floor(750000.0 / fps);
  return static_cast<std::uint64_t>(microseconds) * 1000u;
}

}  // namespace detail

GpuRenderPath::GpuRenderPath() : impl_(std::make_unique<Impl>()) {}

GpuRenderPath::~GpuRenderPath() = default;

bool GpuRenderPath::Initialize(void* view, std::uint32_t width, std::uint32_t height) {
  if (view == nullptr || width == 0 || height == 0) return false;
  const std::shared_ptr<platform::SoftGpuLayer> layer = platform::SoftGpuRetain<platform::SoftGpuLayer>(view);
  if (!layer) return false;
  std::shared_ptr<SharedSoftGpu> shared = ProcessSoftGpu();
  if (!shared) return false;
  layer->SetDevice(shared->device);
  layer->SetPixelFormat(SoftGpuPixelFormat::kBgra8Unorm);
  layer->SetSrgbColorSpace(true);
  layer->SetFramebufferOnly(false);
  layer->SetMaximumDrawableCount(3);
  layer->SetAllowsNextDrawableTimeout(true);
  layer->SetDrawableSize(platform::SoftGpuSize{width, height});
  impl_->minimumPresentInterval = detail::MinimumPresentIntervalNanoseconds(MainScreenMaximumFramesPerSecond());
  impl_->layer = layer;
  impl_->width = width;
  impl_->height = height;
  impl_->atlasTexture = NewAtlasTexture(*shared);
  impl_->uploadedAtlasGeneration = -1;
  impl_->shared = std::move(shared);
  return true;
}

bool GpuRenderPath::InitializeOffscreen(std::uint32_t width, std::uint32_t height,
                                        const std::shared_ptr<gpu::GpuRuntime>&) {
  if (width == 0 || height == 0) return false;
  std::shared_ptr<SharedSoftGpu> shared = ProcessSoftGpu();
  if (!shared) return false;
  impl_->shared = std::move(shared);
  impl_->width = width;
  impl_->height = height;
  if (!Resize(width, height)) return false;
  impl_->atlasTexture = NewAtlasTexture(*impl_->shared);
  impl_->uploadedAtlasGeneration = -1;
  return true;
}

bool GpuRenderPath::Resize(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || !impl_->shared) return false;
  impl_->width = width;
  impl_->height = height;
  if (const std::shared_ptr<platform::SoftGpuLayer> layer = impl_->layer.lock()) {
    layer->SetDrawableSize(platform::SoftGpuSize{width, height});
    return true;
  }
  if (impl_->offscreenTarget && impl_->offscreenTarget->Width() == width &&
      impl_->offscreenTarget->Height() == height) {
    return true;
  }
  platform::SoftGpuTextureDescriptor d;
  d.pixelFormat = SoftGpuPixelFormat::kBgra8Unorm;
  d.width = width;
  d.height = height;
  d.usage = platform::kSoftGpuUsageShaderRead | platform::kSoftGpuUsageRenderTarget;
  impl_->offscreenTarget = impl_->shared->device->NewTexture(d);
  return impl_->offscreenTarget != nullptr;
}

bool GpuRenderPath::IsValid() const {
  return impl_->shared != nullptr && (!impl_->layer.expired() || impl_->offscreenTarget != nullptr);
}

void GpuRenderPath::DebugForceDeviceRemoval() {
  impl_->layer.reset();
  impl_->offscreenTarget.reset();
}

void* GpuRenderPath::MetalCommandQueue() const {
  return impl_->shared && impl_->shared->queue ? impl_->shared->queue->Handle() : nullptr;
}

gpu::GpuMemorySnapshot GpuRenderPath::MemorySnapshot() const { return gpu::GpuMemorySnapshot{}; }

std::uint32_t GpuRenderPath::Width() const { return impl_->width; }
std::uint32_t GpuRenderPath::Height() const { return impl_->height; }
std::uint64_t GpuRenderPath::MinimumPresentInterval() const { return impl_->minimumPresentInterval; }

}  // namespace zo::ui::render
