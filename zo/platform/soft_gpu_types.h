#pragma once
// Value types of the software GPU device: pixel formats, storage modes, usages,
// command-buffer states and the descriptors that objects are created from.
//
// The numbers are those of the Metal enumerations the device mirrors, so that
// code written against Metal's pixel-format numbers (80 for BGRA8 unorm, 115 for
// RGBA16 float, ...) reads the same here.

#include <cstddef>
#include <cstdint>

namespace zo::platform {

enum class SoftGpuPixelFormat : uint32_t {
  kInvalid = 0,
  kR8Unorm = 10,
  kRgba8Unorm = 70,
  kBgra8Unorm = 80,
  kBgr10A2Unorm = 94,
  kRgba16Float = 115,
  kRgba32Float = 125,
};

/// Bytes of one texel, 0 for an unknown format.
uint32_t SoftGpuBytesPerPixel(SoftGpuPixelFormat format);

enum class SoftGpuStorageMode : uint32_t {
  kShared = 0,   ///< the CPU reads and writes the texels directly
  kManaged = 1,  ///< treated as shared
  kPrivate = 2,  ///< only GPU work (blits, passes) touches the texels
};

/// Bit set of what a texture may be used for.
enum SoftGpuTextureUsage : uint32_t {
  kSoftGpuUsageUnknown = 0,
  kSoftGpuUsageShaderRead = 1,
  kSoftGpuUsageShaderWrite = 2,
  kSoftGpuUsageRenderTarget = 4,
};

enum class SoftGpuTextureType : uint32_t {
  k1D = 0,
  k2D = 2,
  k3D = 7,
};

enum class SoftGpuCommandBufferStatus : uint32_t {
  kNotEnqueued = 0,
  kEnqueued = 1,
  kCommitted = 2,
  kScheduled = 3,
  kCompleted = 4,
  kError = 5,
};

enum class SoftGpuLoadAction : uint32_t { kDontCare = 0, kLoad = 1, kClear = 2 };
enum class SoftGpuStoreAction : uint32_t { kDontCare = 0, kStore = 1 };

enum class SoftGpuPrimitiveType : uint32_t {
  kPoint = 0,
  kLine = 1,
  kLineStrip = 2,
  kTriangle = 3,
  kTriangleStrip = 4,
};

enum class SoftGpuBlendFactor : uint32_t {
  kZero = 0,
  kOne = 1,
  kSourceColor = 2,
  kOneMinusSourceColor = 3,
  kSourceAlpha = 4,
  kOneMinusSourceAlpha = 5,
  kDestinationColor = 6,
  kOneMinusDestinationColor = 7,
  kDestinationAlpha = 8,
  kOneMinusDestinationAlpha = 9,
};

enum class SoftGpuBlendOperation : uint32_t {
  kAdd = 0,
  kSubtract = 1,
  kReverseSubtract = 2,
  kMin = 3,
  kMax = 4,
};

enum class SoftGpuSamplerFilter : uint32_t { kNearest = 0, kLinear = 1 };
enum class SoftGpuAddressMode : uint32_t { kClampToEdge = 0, kRepeat = 2 };

struct SoftGpuTextureDescriptor {
  SoftGpuTextureType type = SoftGpuTextureType::k2D;
  SoftGpuPixelFormat pixelFormat = SoftGpuPixelFormat::kBgra8Unorm;
  uint32_t width = 1;
  uint32_t height = 1;
  bool mipmapped = false;  ///< mip chains are not kept; level 0 only
  uint32_t usage = kSoftGpuUsageShaderRead;
  SoftGpuStorageMode storageMode = SoftGpuStorageMode::kShared;
  uint32_t sampleCount = 1;
};

struct SoftGpuSamplerDescriptor {
  SoftGpuSamplerFilter minFilter = SoftGpuSamplerFilter::kNearest;
  SoftGpuSamplerFilter magFilter = SoftGpuSamplerFilter::kNearest;
  SoftGpuAddressMode addressU = SoftGpuAddressMode::kClampToEdge;
  SoftGpuAddressMode addressV = SoftGpuAddressMode::kClampToEdge;
};

struct SoftGpuBlendState {
  bool enabled = false;
  SoftGpuBlendOperation rgbOperation = SoftGpuBlendOperation::kAdd;
  SoftGpuBlendOperation alphaOperation = SoftGpuBlendOperation::kAdd;
  SoftGpuBlendFactor sourceRgb = SoftGpuBlendFactor::kOne;
  SoftGpuBlendFactor destinationRgb = SoftGpuBlendFactor::kZero;
  SoftGpuBlendFactor sourceAlpha = SoftGpuBlendFactor::kOne;
  SoftGpuBlendFactor destinationAlpha = SoftGpuBlendFactor::kZero;
};

struct SoftGpuOrigin {
  uint32_t x = 0;
  uint32_t y = 0;
};

struct SoftGpuSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

struct SoftGpuRegion {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct SoftGpuViewport {
  double originX = 0;
  double originY = 0;
  double width = 0;
  double height = 0;
  double zNear = 0;
  double zFar = 1;
};

struct SoftGpuClearColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
};

/// Binding slots of a render pass; the same limits as Metal's argument tables.
inline constexpr size_t kSoftGpuMaxBufferBindings = 31;
inline constexpr size_t kSoftGpuMaxTextureBindings = 31;
inline constexpr size_t kSoftGpuMaxSamplerBindings = 16;

}  // namespace zo::platform
