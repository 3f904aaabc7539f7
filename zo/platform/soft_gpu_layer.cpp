#include "zo/platform/soft_gpu_layer.h"

#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace zo::platform {

SoftGpuLayer::SoftGpuLayer() : SoftGpuObject(SoftGpuObjectKind::kLayer) {}

SoftGpuLayer::~SoftGpuLayer() = default;

std::shared_ptr<SoftGpuLayer> SoftGpuLayer::Create() { return std::make_shared<SoftGpuLayer>(); }

void SoftGpuLayer::SetDevice(std::shared_ptr<SoftGpuDevice> device) {
  std::lock_guard lock(mutex_);
  if (device_ != device) spare_.clear();
  device_ = std::move(device);
}

std::shared_ptr<SoftGpuDevice> SoftGpuLayer::Device() const {
  std::lock_guard lock(mutex_);
  return device_;
}

void SoftGpuLayer::SetPixelFormat(SoftGpuPixelFormat format) {
  std::lock_guard lock(mutex_);
  if (format_ != format) spare_.clear();
  format_ = format;
}

SoftGpuPixelFormat SoftGpuLayer::PixelFormat() const {
  std::lock_guard lock(mutex_);
  return format_;
}

void SoftGpuLayer::SetDrawableSize(SoftGpuSize size) {
  std::lock_guard lock(mutex_);
  if (size_.width != size.width || size_.height != size.height) spare_.clear();
  size_ = size;
}

SoftGpuSize SoftGpuLayer::DrawableSize() const {
  std::lock_guard lock(mutex_);
  return size_;
}

void SoftGpuLayer::SetMaximumDrawableCount(uint32_t count) {
  if (count < 2 || count > 3) return;
  std::lock_guard lock(mutex_);
  maximumDrawables_ = count;
}

uint32_t SoftGpuLayer::MaximumDrawableCount() const {
  std::lock_guard lock(mutex_);
  return maximumDrawables_;
}

void SoftGpuLayer::SetFramebufferOnly(bool framebufferOnly) {
  std::lock_guard lock(mutex_);
  framebufferOnly_ = framebufferOnly;
}

bool SoftGpuLayer::FramebufferOnly() const {
  std::lock_guard lock(mutex_);
  return framebufferOnly_;
}

void SoftGpuLayer::SetSrgbColorSpace(bool srgb) {
  std::lock_guard lock(mutex_);
  srgb_ = srgb;
}

bool SoftGpuLayer::SrgbColorSpace() const {
  std::lock_guard lock(mutex_);
  return srgb_;
}

void SoftGpuLayer::SetAllowsNextDrawableTimeout(bool allows) {
  std::lock_guard lock(mutex_);
  allowsTimeout_ = allows;
}

bool SoftGpuLayer::AllowsNextDrawableTimeout() const {
  std::lock_guard lock(mutex_);
  return allowsTimeout_;
}

std::shared_ptr<SoftGpuDrawable> SoftGpuLayer::NextDrawable() {
  std::shared_ptr<SoftGpuTexture> texture;
  {
    std::lock_guard lock(mutex_);
    if (!device_ || size_.width == 0 || size_.height == 0 || outstanding_ >= maximumDrawables_) return nullptr;
    if (!spare_.empty()) {
      texture = std::move(spare_.back());
      spare_.pop_back();
    } else {
      SoftGpuTextureDescriptor descriptor;
      descriptor.pixelFormat = format_;
      descriptor.width = size_.width;
      descriptor.height = size_.height;
      descriptor.usage = kSoftGpuUsageRenderTarget | (framebufferOnly_ ? 0u : kSoftGpuUsageShaderRead);
      descriptor.storageMode = SoftGpuStorageMode::kPrivate;
      texture = device_->NewTexture(descriptor);
      if (!texture) return nullptr;
    }
    ++outstanding_;
  }
  auto self = std::static_pointer_cast<SoftGpuLayer>(shared_from_this());
  return std::make_shared<SoftGpuDrawable>(std::move(self), std::move(texture));
}

std::shared_ptr<SoftGpuTexture> SoftGpuLayer::PresentedTexture() const {
  std::lock_guard lock(mutex_);
  return presented_;
}

uint64_t SoftGpuLayer::PresentedCount() const {
  std::lock_guard lock(mutex_);
  return presentedCount_;
}

void SoftGpuLayer::SetPresentHandler(PresentHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void SoftGpuLayer::Present(const std::shared_ptr<SoftGpuTexture>& texture) {
  PresentHandler handler;
  std::shared_ptr<SoftGpuTexture> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::move(presented_);
    presented_ = texture;
    ++presentedCount_;
    handler = handler_;
    if (previous && previous->Width() == size_.width && previous->Height() == size_.height &&
        previous->PixelFormat() == format_ && previous->Device() == device_) {
      spare_.push_back(std::move(previous));
    }
  }
  if (handler) handler(texture);
}

void SoftGpuLayer::GiveBack(std::shared_ptr<SoftGpuTexture> texture) {
  std::lock_guard lock(mutex_);
  if (outstanding_ > 0) --outstanding_;
  if (texture && texture->Width() == size_.width && texture->Height() == size_.height &&
      texture->PixelFormat() == format_ && texture->Device() == device_) {
    spare_.push_back(std::move(texture));
  }
}

SoftGpuDrawable::SoftGpuDrawable(std::shared_ptr<SoftGpuLayer> layer, std::shared_ptr<SoftGpuTexture> texture)
    : SoftGpuObject(SoftGpuObjectKind::kDrawable), layer_(std::move(layer)), texture_(std::move(texture)) {}

SoftGpuDrawable::~SoftGpuDrawable() {
  bool presented;
  {
    std::lock_guard lock(mutex_);
    presented = done_;
  }
  if (presented) {
    // The texture now belongs to the layer's front image.
    std::lock_guard lock(layer_->mutex_);
    if (layer_->outstanding_ > 0) --layer_->outstanding_;
  } else {
    layer_->GiveBack(std::move(texture_));
  }
}

void SoftGpuDrawable::Present() {
  {
    std::lock_guard lock(mutex_);
    if (done_) return;
    done_ = true;
  }
  layer_->Present(texture_);
}

bool SoftGpuDrawable::Presented() const {
  std::lock_guard lock(mutex_);
  return done_;
}

}  // namespace zo::platform
