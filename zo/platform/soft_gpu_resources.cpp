#include "zo/platform/soft_gpu_resources.h"

#include <algorithm>
#include <cstring>

#include "zo/platform/soft_gpu_compute_pool.h"
#include "zo/platform/soft_gpu_device.h"

namespace zo::platform {

uint32_t SoftGpuBytesPerPixel(SoftGpuPixelFormat format) {
  switch (format) {
    case SoftGpuPixelFormat::kR8Unorm:
      return 1;
    case SoftGpuPixelFormat::kRgba8Unorm:
    case SoftGpuPixelFormat::kBgra8Unorm:
    case SoftGpuPixelFormat::kBgr10A2Unorm:
      return 4;
    case SoftGpuPixelFormat::kRgba16Float:
      return 8;
    case SoftGpuPixelFormat::kRgba32Float:
      return 16;
    case SoftGpuPixelFormat::kInvalid:
      break;
  }
  return 0;
}

SoftGpuTexture::SoftGpuTexture(Passkey, std::shared_ptr<SoftGpuDevice> device,
                               const SoftGpuTextureDescriptor& descriptor, uint64_t allocatedBytes, const void* rows,
                               size_t bytesPerRow)
    : SoftGpuObject(SoftGpuObjectKind::kTexture),
      device_(std::move(device)),
      descriptor_(descriptor),
      bytesPerPixel_(SoftGpuBytesPerPixel(descriptor.pixelFormat)),
      allocatedBytes_(allocatedBytes) {
  const auto size = static_cast<size_t>(allocatedBytes);
  texels_ = device_->TexelRecycler().Take(size);
  if (texels_ == nullptr) texels_ = std::unique_ptr<uint8_t[]>(new uint8_t[size]);
  if (rows == nullptr) {
    std::memset(texels_.get(), 0, size);
    return;
  }
  // Filled from the rows, so the texels are written once rather than zeroed
  // first; only what the rows do not cover (further samples) is zeroed.
  const size_t pitch = RowPitch();
  const auto* source = static_cast<const uint8_t*>(rows);
  // A large picture is copied in bands across the compute pool: one core
  // does not reach the memory's bandwidth.
  constexpr size_t kBandBytes = size_t{1} << 20;
  const uint32_t bandRows = static_cast<uint32_t>(std::max<size_t>(1, kBandBytes / std::max<size_t>(pitch, 1)));
  const uint64_t bands = (uint64_t{descriptor_.height} + bandRows - 1) / bandRows;
  auto copyBand = [&](uint64_t band) {
    const uint32_t first = static_cast<uint32_t>(band * bandRows);
    const uint32_t last = std::min<uint32_t>(descriptor_.height, first + bandRows);
    if (bytesPerRow == pitch) {
      std::memcpy(texels_.get() + size_t{first} * pitch, source + size_t{first} * pitch, size_t{last - first} * pitch);
      return;
    }
    for (uint32_t row = first; row < last; ++row) {
      std::memcpy(texels_.get() + size_t{row} * pitch, source + size_t{row} * bytesPerRow, pitch);
    }
  };
  if (bands > 1) {
    device_->ComputePool().Run(SoftGpuPriority::kHigh, bands, copyBand);
  } else {
    copyBand(0);
  }
  const size_t covered = pitch * descriptor_.height;
  if (covered < size) std::memset(texels_.get() + covered, 0, size - covered);
}

SoftGpuTexture::~SoftGpuTexture() {
  device_->TexelRecycler().Give(std::move(texels_), static_cast<size_t>(allocatedBytes_));
  device_->Unreserve(allocatedBytes_);
}

bool SoftGpuTexture::Contains(const SoftGpuRegion& region) const {
  return region.x <= descriptor_.width && region.width <= descriptor_.width - region.x &&
         region.y <= descriptor_.height && region.height <= descriptor_.height - region.y;
}

bool SoftGpuTexture::ReplaceRegion(const SoftGpuRegion& region, const void* bytes, size_t bytesPerRow) {
  if (descriptor_.storageMode == SoftGpuStorageMode::kPrivate || bytes == nullptr || !Contains(region)) return false;
  const size_t rowBytes = size_t{region.width} * bytesPerPixel_;
  if (bytesPerRow < rowBytes) return false;
  const auto* source = static_cast<const uint8_t*>(bytes);
  for (uint32_t row = 0; row < region.height; ++row) {
    std::memcpy(texels_.get() + (size_t{region.y} + row) * RowPitch() + size_t{region.x} * bytesPerPixel_,
                source + size_t{row} * bytesPerRow, rowBytes);
  }
  return true;
}

bool SoftGpuTexture::ReplaceRegionOpaque(const SoftGpuRegion& region, const void* bytes, size_t bytesPerRow) {
  const SoftGpuPixelFormat format = descriptor_.pixelFormat;
  const bool eightBit = format == SoftGpuPixelFormat::kBgra8Unorm || format == SoftGpuPixelFormat::kRgba8Unorm;
  if (!eightBit && format != SoftGpuPixelFormat::kRgba16Float) return false;
  if (!ReplaceRegion(region, bytes, bytesPerRow)) return false;
  constexpr uint8_t kHalfOne[2] = {0x00, 0x3c};  // 1.0 as a little-endian half float
  for (uint32_t row = 0; row < region.height; ++row) {
    uint8_t* texel = texels_.get() + (size_t{region.y} + row) * RowPitch() + size_t{region.x} * bytesPerPixel_;
    for (uint32_t x = 0; x < region.width; ++x, texel += bytesPerPixel_) {
      if (eightBit) {
        texel[3] = 255;
      } else {
        texel[6] = kHalfOne[0];
        texel[7] = kHalfOne[1];
      }
    }
  }
  return true;
}

bool SoftGpuTexture::GetBytes(void* bytes, size_t bytesPerRow, const SoftGpuRegion& region) const {
  if (descriptor_.storageMode == SoftGpuStorageMode::kPrivate || bytes == nullptr || !Contains(region)) return false;
  const size_t rowBytes = size_t{region.width} * bytesPerPixel_;
  if (bytesPerRow < rowBytes) return false;
  auto* target = static_cast<uint8_t*>(bytes);
  for (uint32_t row = 0; row < region.height; ++row) {
    std::memcpy(target + size_t{row} * bytesPerRow,
                texels_.get() + (size_t{region.y} + row) * RowPitch() + size_t{region.x} * bytesPerPixel_, rowBytes);
  }
  return true;
}

bool SoftGpuTexture::GetAllBytes(std::vector<uint8_t>* out) const {
  if (descriptor_.storageMode == SoftGpuStorageMode::kPrivate || out == nullptr) return false;
  out->assign(texels_.get(), texels_.get() + RowPitch() * descriptor_.height);
  return true;
}

SoftGpuBuffer::SoftGpuBuffer(Passkey, std::shared_ptr<SoftGpuDevice> device, size_t length,
                             SoftGpuStorageMode storageMode)
    : SoftGpuObject(SoftGpuObjectKind::kBuffer),
      device_(std::move(device)),
      storageMode_(storageMode),
      bytes_(length, 0) {}

SoftGpuBuffer::~SoftGpuBuffer() { device_->Unreserve(bytes_.size()); }

uint8_t* SoftGpuBuffer::Contents() {
  return storageMode_ == SoftGpuStorageMode::kPrivate ? nullptr : bytes_.data();
}

SoftGpuSharedEvent::SoftGpuSharedEvent(Passkey, std::shared_ptr<SoftGpuDevice> device)
    : SoftGpuObject(SoftGpuObjectKind::kSharedEvent), device_(std::move(device)) {}

uint64_t SoftGpuSharedEvent::SignaledValue() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void SoftGpuSharedEvent::SetSignaledValue(uint64_t value) {
  {
    std::lock_guard lock(mutex_);
    value_ = value;
  }
  changed_.notify_all();
}

bool SoftGpuSharedEvent::WaitUntilSignaledValue(uint64_t value, const std::atomic<bool>* abandon) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return value_ >= value || (abandon != nullptr && abandon->load()); });
  return value_ >= value;
}

void SoftGpuSharedEvent::WakeWaiters() const {
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

}  // namespace zo::platform
