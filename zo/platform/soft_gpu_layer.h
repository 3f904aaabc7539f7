#pragma once
// SoftGpuLayer: the presentable surface of a window on the software device (the
// stand-in for a Metal layer). It hands out drawables, each a BGRA-sized
// texture of the layer's drawable size and pixel format, at most
// `MaximumDrawableCount` at a time; a drawable is given back when it is
// presented or released unpresented. The last presented texture is the
// layer's front image, which the window system shows (PresentedTexture, or the
// present handler, called on the thread that presents).
//
// Thread affinity: any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "zo/platform/soft_gpu_object.h"
#include "zo/platform/soft_gpu_types.h"

namespace zo::platform {

class SoftGpuDevice;
class SoftGpuTexture;

class SoftGpuDrawable;

class SoftGpuLayer final : public SoftGpuObject {
 public:
  using PresentHandler = std::function<void(const std::shared_ptr<SoftGpuTexture>&)>;

  SoftGpuLayer();
  ~SoftGpuLayer() override;
  static std::shared_ptr<SoftGpuLayer> Create();

  void SetDevice(std::shared_ptr<SoftGpuDevice> device);
  std::shared_ptr<SoftGpuDevice> Device() const;
  void SetPixelFormat(SoftGpuPixelFormat format);
  SoftGpuPixelFormat PixelFormat() const;
  void SetDrawableSize(SoftGpuSize size);
  SoftGpuSize DrawableSize() const;
  /// 2 or 3; other values are ignored.
  void SetMaximumDrawableCount(uint32_t count);
  uint32_t MaximumDrawableCount() const;
  void SetFramebufferOnly(bool framebufferOnly);
  bool FramebufferOnly() const;
  void SetSrgbColorSpace(bool srgb);
  bool SrgbColorSpace() const;
  void SetAllowsNextDrawableTimeout(bool allows);
  bool AllowsNextDrawableTimeout() const;

  /// The next drawable, or null without a device, with an empty size, or while
  /// the maximum number of drawables is out. Never blocks.
  std::shared_ptr<SoftGpuDrawable> NextDrawable();

  std::shared_ptr<SoftGpuTexture> PresentedTexture() const;
  uint64_t PresentedCount() const;
  void SetPresentHandler(PresentHandler handler);

 private:
  friend class SoftGpuDrawable;
  void Present(const std::shared_ptr<SoftGpuTexture>& texture);
  void GiveBack(std::shared_ptr<SoftGpuTexture> texture);

  mutable std::mutex mutex_;
  std::shared_ptr<SoftGpuDevice> device_;
  SoftGpuPixelFormat format_ = SoftGpuPixelFormat::kBgra8Unorm;
  SoftGpuSize size_;
  uint32_t maximumDrawables_ = 3;
  bool framebufferOnly_ = true;
  bool srgb_ = false;
  bool allowsTimeout_ = true;
  uint32_t outstanding_ = 0;
  std::vector<std::shared_ptr<SoftGpuTexture>> spare_;
  std::shared_ptr<SoftGpuTexture> presented_;
  uint64_t presentedCount_ = 0;
  PresentHandler handler_;
};

class SoftGpuDrawable final : public SoftGpuObject {
 public:
  SoftGpuDrawable(std::shared_ptr<SoftGpuLayer> layer, std::shared_ptr<SoftGpuTexture> texture);
  ~SoftGpuDrawable() override;

  const std::shared_ptr<SoftGpuTexture>& Texture() const { return texture_; }
  const std::shared_ptr<SoftGpuLayer>& Layer() const { return layer_; }
  /// Shows the texture now; later calls do nothing.
  void Present();
  bool Presented() const;

 private:
  std::shared_ptr<SoftGpuLayer> layer_;
  std::shared_ptr<SoftGpuTexture> texture_;
  mutable std::mutex mutex_;
  bool done_ = false;
};

template <>
struct SoftGpuKindOf<SoftGpuLayer> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kLayer;
};
template <>
struct SoftGpuKindOf<SoftGpuDrawable> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kDrawable;
};

}  // namespace zo::platform
