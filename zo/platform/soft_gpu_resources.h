#pragma once
// Resources of the software GPU device: textures, buffers, samplers and shared
// events. Every texture and buffer counts its bytes against its device's
// allocated size from creation until its last reference goes.
//
// Texels live in one tightly packed array per texture (row pitch = width x bytes
// per pixel, rows top first). Shared textures and buffers are read and written
// by the CPU directly; private ones only by GPU work (passes and blits), as on
// the real device, so code that forgets a blit fails here too. Like on a real
// device, the CPU writing texels that queued GPU work is reading is a race the
// caller must avoid.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "zo/platform/soft_gpu_object.h"
#include "zo/platform/soft_gpu_types.h"

namespace zo::platform {

class SoftGpuDevice;

class SoftGpuTexture final : public SoftGpuObject {
 public:
  struct Passkey {
   private:
    friend class SoftGpuDevice;
    Passkey() = default;
  };
  /// Texels start zero, or as `rows` (RowPitch() bytes per row, `bytesPerRow`
  /// apart, the caller has checked both) when given.
  SoftGpuTexture(Passkey, std::shared_ptr<SoftGpuDevice> device, const SoftGpuTextureDescriptor& descriptor,
                 uint64_t allocatedBytes, const void* rows = nullptr, size_t bytesPerRow = 0);
  ~SoftGpuTexture() override;

  const std::shared_ptr<SoftGpuDevice>& Device() const { return device_; }
  const SoftGpuTextureDescriptor& Descriptor() const { return descriptor_; }
  SoftGpuPixelFormat PixelFormat() const { return descriptor_.pixelFormat; }
  SoftGpuTextureType TextureType() const { return descriptor_.type; }
  SoftGpuStorageMode StorageMode() const { return descriptor_.storageMode; }
  uint32_t Usage() const { return descriptor_.usage; }
  uint32_t Width() const { return descriptor_.width; }
  uint32_t Height() const { return descriptor_.height; }
  uint32_t SampleCount() const { return descriptor_.sampleCount; }
  uint32_t BytesPerPixel() const { return bytesPerPixel_; }
  size_t RowPitch() const { return size_t{descriptor_.width} * bytesPerPixel_; }
  uint64_t AllocatedSize() const { return allocatedBytes_; }

  /// CPU upload of a region from rows `bytesPerRow` apart. False for a private
  /// texture, a region outside the texture or a pitch shorter than a row.
  bool ReplaceRegion(const SoftGpuRegion& region, const void* bytes, size_t bytesPerRow);
  /// As ReplaceRegion, for pixels declared opaque: the alpha of every texel
  /// written becomes full, whatever the source held there (padding bytes of
  /// "no alpha" layouts are often left undefined). Only for 8-bit four-channel
  /// formats and RGBA16 float; false for others.
  bool ReplaceRegionOpaque(const SoftGpuRegion& region, const void* bytes, size_t bytesPerRow);
  /// CPU read of a region into rows `bytesPerRow` apart; same refusals.
  bool GetBytes(void* bytes, size_t bytesPerRow, const SoftGpuRegion& region) const;
  /// CPU read of the whole texture (first sample) into `out` as packed rows,
  /// written once (no zeroing first); false for a private texture.
  bool GetAllBytes(std::vector<uint8_t>* out) const;

  /// The texel array, for GPU work (kernels, blits) only.
  uint8_t* Texels() { return texels_.get(); }
  const uint8_t* Texels() const { return texels_.get(); }

  /// True when `region` lies inside the texture.
  bool Contains(const SoftGpuRegion& region) const;

 private:
  std::shared_ptr<SoftGpuDevice> device_;
  SoftGpuTextureDescriptor descriptor_;
  uint32_t bytesPerPixel_;
  uint64_t allocatedBytes_;
  std::unique_ptr<uint8_t[]> texels_;
};

class SoftGpuBuffer final : public SoftGpuObject {
 public:
  struct Passkey {
   private:
    friend class SoftGpuDevice;
    Passkey() = default;
  };
  SoftGpuBuffer(Passkey, std::shared_ptr<SoftGpuDevice> device, size_t length, SoftGpuStorageMode storageMode);
  ~SoftGpuBuffer() override;

  const std::shared_ptr<SoftGpuDevice>& Device() const { return device_; }
  size_t Length() const { return bytes_.size(); }
  SoftGpuStorageMode StorageMode() const { return storageMode_; }
  /// The CPU-visible contents; null for a private buffer.
  uint8_t* Contents();
  /// The bytes, for GPU work only.
  uint8_t* Storage() { return bytes_.data(); }
  const uint8_t* Storage() const { return bytes_.data(); }

 private:
  std::shared_ptr<SoftGpuDevice> device_;
  SoftGpuStorageMode storageMode_;
  std::vector<uint8_t> bytes_;
};

class SoftGpuSamplerState final : public SoftGpuObject {
 public:
  explicit SoftGpuSamplerState(const SoftGpuSamplerDescriptor& descriptor)
      : SoftGpuObject(SoftGpuObjectKind::kSamplerState), descriptor_(descriptor) {}
  const SoftGpuSamplerDescriptor& Descriptor() const { return descriptor_; }

 private:
  SoftGpuSamplerDescriptor descriptor_;
};

/// A 64-bit counter that GPU work and the CPU signal and wait on. Values are
/// meant to grow; a signal never lowers the value seen by waiters below what
/// they wait for, it simply replaces it.
class SoftGpuSharedEvent final : public SoftGpuObject {
 public:
  struct Passkey {
   private:
    friend class SoftGpuDevice;
    Passkey() = default;
  };
  SoftGpuSharedEvent(Passkey, std::shared_ptr<SoftGpuDevice> device);

  const std::shared_ptr<SoftGpuDevice>& Device() const { return device_; }
  uint64_t SignaledValue() const;
  /// Sets the value and wakes every waiter; any thread.
  void SetSignaledValue(uint64_t value);
  /// Blocks until the value is at least `value`, or until `abandon` (when given)
  /// is true and WakeWaiters was called after it was set; returns whether the
  /// value was reached.
  bool WaitUntilSignaledValue(uint64_t value, const std::atomic<bool>* abandon = nullptr) const;
  /// Wakes waiters so that they look at their abandon flag again.
  void WakeWaiters() const;

 private:
  std::shared_ptr<SoftGpuDevice> device_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  uint64_t value_ = 0;
};

template <>
struct SoftGpuKindOf<SoftGpuTexture> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kTexture;
};
template <>
struct SoftGpuKindOf<SoftGpuBuffer> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kBuffer;
};
template <>
struct SoftGpuKindOf<SoftGpuSamplerState> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kSamplerState;
};
template <>
struct SoftGpuKindOf<SoftGpuSharedEvent> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kSharedEvent;
};

}  // namespace zo::platform
