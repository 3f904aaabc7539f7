#pragma once
// GraphicsDevice: the GPU device the media code shares (the compositor, the
// rasterisers, the frame cache, the converter and the encoder), opened on the
// adapter the user chose; and GraphicsTexture, a texture it made.
//
// The device publishes a capability record and memory figures, makes small
// shader-readable textures from pixels, copies BGRA8 textures, reads textures
// back (BGRA8 and packed 10:10:10:2), and owns the submission lock through
// which the interface (presenting frames) and media threads (compositing)
// take turns committing GPU work.
//
// Native objects are the software device's and travel as untyped handles
// (soft_gpu_object.h). Every refusal is an empty result (null or false);
// nothing throws or logs.
//
// Thread affinity: any thread may call any operation. CopyBgra8Texture and the
// reads hold the submission lock for their whole GPU work; since the lock is
// recursive, a thread holding it may call them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "zo/ui/graphics_device_capabilities.h"

namespace zo::ui {

enum class GraphicsTextureFormat : uint32_t {
  Bgra8 = 0,     ///< BGRA 8-bit unsigned normalised, 4 bytes per pixel
  RgbaHalf = 2,  ///< RGBA 16-bit float, 8 bytes per pixel
};

struct GraphicsMemoryFigures {
  bool available = false;
  uint64_t allocatedBytes = 0;
  uint64_t budgetBytes = 0;
};

/// A texture made by a GraphicsDevice. Holds its native texture by itself and
/// may outlive the device.
class GraphicsTexture {
 public:
  /// An empty texture: no native texture, zero size, format 0.
  GraphicsTexture();
  ~GraphicsTexture();
  GraphicsTexture(const GraphicsTexture&) = delete;
  GraphicsTexture& operator=(const GraphicsTexture&) = delete;

  /// The native texture as an untyped handle, or null.
  void* NativeTexture() const;

  int32_t width = 0;
  int32_t height = 0;
  GraphicsTextureFormat format = GraphicsTextureFormat::Bgra8;

 private:
  friend class GraphicsDevice;
  struct Impl;  // holds the native texture
  std::unique_ptr<Impl> impl_;
};

class GraphicsDevice {
 public:
  GraphicsDevice();
  ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  /// A device initialised with the arguments, or null. On this platform only
  /// `registryId` matters: 0 or an id no adapter has any more opens the system
  /// default device.
  static std::shared_ptr<GraphicsDevice> CreateDefault(bool flag1, bool flag2, uint64_t registryId,
                                                       std::span<const uint32_t> ids);
  bool Initialize(bool flag1, bool flag2, uint64_t registryId, std::span<const uint32_t> ids);

  const GraphicsDeviceCapabilities& Capabilities() const { return capabilities_; }
  /// 0 (healthy); nothing on this platform changes it.
  int32_t RemovedReason() const { return removedReason_; }
  /// {true, allocated, recommended working set} of the native device; all
  /// zero without one.
  GraphicsMemoryFigures MemoryInfo() const;

  /// A shared, shader-read texture filled from tightly packed rows (4 bytes per
  /// pixel for Bgra8, 8 for RgbaHalf), or null for bad arguments, a side above
  /// maxTextureDimension, or a refused allocation.
  std::shared_ptr<GraphicsTexture> CreateUploadedTexture(const void* pixels, int width, int height,
                                                         GraphicsTextureFormat format);
  std::shared_ptr<GraphicsTexture> CreateBgra8Texture(const void* pixels, int width, int height);
  std::shared_ptr<GraphicsTexture> CreateLinearTextureHalf(const uint16_t* pixels, int width, int height);

  /// A private copy of a BGRA8 texture of this device whose size matches,
  /// chained on the GPU behind a pending write of it; null on any refusal.
  std::shared_ptr<GraphicsTexture> CopyBgra8Texture(void* nativeTexture, int width, int height);
  /// Reads a BGRA8 (ReadBgra8) or BGR10A2 (ReadRgb10A2) texture of exactly
  /// `width` x `height` into `*out`, rows top first. ReadRgb10A2 repacks every
  /// word to red in bits 0-9, green 10-19, blue 20-29, alpha 30-31. `*out` is
  /// left untouched on failure.
  bool ReadBgra8(void* nativeTexture, int width, int height, std::vector<uint8_t>* out);
  bool ReadRgb10A2(void* nativeTexture, int width, int height, std::vector<uint8_t>* out);

  /// The native device as an untyped handle, or null before Initialize.
  void* NativeDevice() const;
  /// Always null on this platform.
  void* NativeImmediateContext() const { return nullptr; }

  /// Media threads: blocks for the lock, first letting an interface thread
  /// whose last try failed get in (a 1 ms pause).
  void LockSubmission();
  /// Interface thread: one try, remembered as the interface's latest attempt.
  bool TryLockSubmission();
  /// As TryLockSubmission, waiting at most `timeoutMicros` (< 1: no wait).
  bool TryLockSubmission(int timeoutMicros);
  /// True when the interface tried the lock within the last 50 ms.
  bool UiSubmissionRecentlyActive() const;
  /// Matches one successful lock or try on the same thread; does nothing on
  /// a thread that does not hold the lock.
  void UnlockSubmission();

  /// The steady clock and the pause LockSubmission uses; tests drive them.
  /// Set before other threads use the device.
  struct Clock {
    std::function<int64_t()> steadyMicros;
    std::function<void(std::chrono::nanoseconds)> sleep;
  };
  void SetClockForTesting(Clock clock);

 private:
  struct NativeState;
  std::shared_ptr<GraphicsTexture> CopyUnderLock(void* source, int width, int height,
                                                 const std::shared_ptr<void>& owner);
  bool Read(void* nativeTexture, int width, int height, uint32_t pixelFormat, std::vector<uint8_t>* bytes);
  int64_t NowMicros() const;

  std::unique_ptr<NativeState> nativeState_;
  GraphicsDeviceCapabilities capabilities_;
  int32_t removedReason_ = 0;
};

}  // namespace zo::ui
