#include "reelmint/gfx/title_rasterizer.h"

#include <cstdlib>
#include <new>

#include "reelmint/gfx/title_layout.h"
#include "reelmint/gfx/title_reference.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/graphics_device.h"

namespace rmt::gfx {
namespace {

constexpr const char* kInvalidRequest = "The title raster request is empty or invalid.";
constexpr const char* kNoTitleDevice = "The shared GPU does not expose a Metal title device.";
constexpr const char* kLayoutFailed = "Core Text could not lay out the title text.";
constexpr const char* kSurfaceFailed = "Core Graphics could not allocate the title surface.";
constexpr const char* kTextureFailed = "Metal could not allocate the title texture.";

// The largest texture side the device makes.
constexpr int kMaxSide = 16384;

}  // namespace

struct TitleRasterizer::Impl {
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  std::string lastError;
  std::shared_ptr<TitleTexturePool> pool = std::make_shared<TitleTexturePool>();
  std::vector<std::uint8_t> pixels;
  TitleLayout layout;
};

bool TitleReferenceRequestedByEnvironment() {
  const char* value = std::getenv("RMT_TITLE_REFERENCE");
  return value != nullptr && value[0] == '1';
}

TitleRasterizer::TitleRasterizer() : impl_(std::make_unique<Impl>()) {}
TitleRasterizer::~TitleRasterizer() = default;

void TitleRasterizer::Configure(std::shared_ptr<zo::ui::GraphicsDevice> device) {
  if (device == impl_->device) return;
  impl_->pool->Clear();
  impl_->device = std::move(device);
}

const std::string& TitleRasterizer::LastError() const { return impl_->lastError; }

TitlePoolCounters TitleRasterizer::Diagnostics() const { return impl_->pool->Counters(); }

std::optional<TitleLayoutMetrics> TitleRasterizer::Measure(const TitleRenderRequest& request,
                                                           const std::vector<TitleTextRange>& ranges) {
  impl_->lastError.clear();
  if (request.width <= 0 || request.height <= 0) {
    impl_->lastError = kInvalidRequest;
    return std::nullopt;
  }
  if (!BuildTitleLayout(request, impl_->layout)) {
    impl_->lastError = kLayoutFailed;
    return std::nullopt;
  }
  return MeasureTitleLayout(request, impl_->layout, ranges);
}

std::optional<TitleSurface> TitleRasterizer::Rasterize(const TitleRenderRequest& request) {
  Impl& impl = *impl_;
  impl.lastError.clear();
  if (impl.device == nullptr || request.width <= 0 || request.height <= 0 || request.width > kMaxSide ||
      request.height > kMaxSide) {
    impl.lastError = kInvalidRequest;
    return std::nullopt;
  }
  const std::shared_ptr<zo::platform::SoftGpuDevice> native =
      zo::platform::SoftGpuRetain<zo::platform::SoftGpuDevice>(impl.device->NativeDevice());
  if (native == nullptr) {
    impl.lastError = kNoTitleDevice;
    return std::nullopt;
  }
  // `referenceGraphics` and RMT_TITLE_REFERENCE choose the reference drawing;
  // this build draws every title that way, asked or not.
  if (!BuildTitleLayout(request, impl.layout)) {
    impl.lastError = kLayoutFailed;
    return std::nullopt;
  }
  std::vector<TitleRect> plates;
  if (request.backgroundEnabled) {
    if (request.backgroundFit == 1 || request.backgroundFit == 2) {
      plates = detail::TitleBackgroundPlates(request, MeasureTitleLayout(request, impl.layout, {}));
    }
    if (plates.empty()) {
      plates.push_back({static_cast<float>(impl.layout.boxX), static_cast<float>(impl.layout.boxY),
                        static_cast<float>(impl.layout.boxX + impl.layout.boxWidth),
                        static_cast<float>(impl.layout.boxY + impl.layout.boxHeight)});
    }
  }
  bool drawn = false;
  try {
    drawn = DrawTitleReference(request, impl.layout, plates, impl.pixels);
  } catch (const std::bad_alloc&) {
    drawn = false;
  }
  if (!drawn) {
    impl.lastError = kSurfaceFailed;
    return std::nullopt;
  }

  std::shared_ptr<zo::platform::SoftGpuTexture> texture = impl.pool->Take(request.width, request.height);
  if (texture == nullptr) {
    impl.pool->CountAllocation();
    zo::platform::SoftGpuTextureDescriptor descriptor;
    descriptor.pixelFormat = zo::platform::SoftGpuPixelFormat::kBgra8Unorm;
    descriptor.width = static_cast<std::uint32_t>(request.width);
    descriptor.height = static_cast<std::uint32_t>(request.height);
    descriptor.usage = zo::platform::kSoftGpuUsageShaderRead;
    descriptor.storageMode = zo::platform::SoftGpuStorageMode::kShared;
    try {
      texture = native->NewTexture(descriptor);
    } catch (const std::bad_alloc&) {
      texture = nullptr;
    }
  }
  const auto w = static_cast<std::uint32_t>(request.width);
  const auto h = static_cast<std::uint32_t>(request.height);
  if (texture == nullptr || !texture->ReplaceRegion({0, 0, w, h}, impl.pixels.data(), std::size_t{w} * 4)) {
    impl.lastError = kTextureFailed;
    return std::nullopt;
  }
  TitleSurface surface;
  surface.texture = texture->Handle();
  surface.width = request.width;
  surface.height = request.height;
  surface.lifetime = impl.pool->Lifetime(std::move(texture), request.width, request.height);
  return surface;
}

}  // namespace rmt::gfx
