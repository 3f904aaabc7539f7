#pragma once
// The compositor's GPU memory: output slots (working, output and scratch
// surfaces, the effect buffer), ordered blur sets, held and animated Backdrop
// plates, Slow Shutter surfaces and the output lookup table; how each is
// sized, reused, evicted and counted, and the sentence of every failure.
//
// One compositor's resources are driven by one thread at a time. The only
// state touched from elsewhere is a slot's lease flag (released by the last
// owner of a returned picture, on any thread) and a held plate's ready flag
// (cleared by the completion of a frame that failed to draw it).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/gfx/composite_request.h"

namespace zo::color {
struct CubeLut;
}
namespace zo::platform {
class SoftGpuBuffer;
class SoftGpuCommandBuffer;
class SoftGpuDevice;
class SoftGpuTexture;
}  // namespace zo::platform

namespace rmt::gfx {

using GpuTexture = std::shared_ptr<zo::platform::SoftGpuTexture>;

/// Textures are refused beyond this side, as the hardware does.
inline constexpr std::uint32_t kMaxSurfaceSide = 16384;

/// One output slot: what one composite draws with.
struct CompositorSlot {
  struct EffectSurfaces {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t lastUse = 0;  ///< 0: the set is empty
    std::array<GpuTexture, 2> full;
    std::array<GpuTexture, 7> levels;
  };

  std::array<GpuTexture, 2> working;
  GpuTexture output;
  std::shared_ptr<zo::platform::SoftGpuBuffer> effectBuffer;
  std::shared_ptr<zo::platform::SoftGpuCommandBuffer> lastCommandBuffer;
  std::array<GpuTexture, 3> animatedPlates;
  GpuTexture scratch;
  std::array<std::uint32_t, 3> animatedPlateWidth{};
  std::array<std::uint32_t, 3> animatedPlateHeight{};
  std::uint64_t effectBufferBytes = 0;
  std::array<EffectSurfaces, 4> effectSurfaces;
  std::uint64_t effectSurfacesClock = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;
  std::uint64_t lastUse = 0;
  std::atomic<std::uint8_t> inUse{0};
};

/// A held Backdrop plate. `ready` is shared with the completion of the frame
/// that draws it; a reused entry gets a fresh flag so a late completion of an
/// older frame cannot touch the new content.
struct HeldBackdropEntry {
  std::uint64_t contentKey = 0;
  std::uint64_t lastUse = 0;
  std::uint64_t bytes = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<std::atomic<bool>> ready = std::make_shared<std::atomic<bool>>(false);
  GpuTexture texture;

  bool Ready() const { return ready->load(std::memory_order_acquire); }
};

/// Held Backdrop cache figures.
struct BackdropCacheFigures {
  std::uint64_t backdropHits = 0;
  std::uint64_t backdropMisses = 0;
  std::uint64_t heldBytes = 0;
  std::uint64_t heldEntries = 0;
};

/// The content key of a held Backdrop plate (64-bit FNV-1a over 32-bit words).
std::uint64_t BackdropPlateContentKey(const CompositeEffect& effect, std::uint32_t width, std::uint32_t height,
                                      CompositeBlendSpace space);

class CompositorResources {
 public:
  static constexpr std::uint64_t kHeldBackdropBudgetBytes = 134217728;

  /// `device` may be null: every allocation then fails.
  explicit CompositorResources(std::shared_ptr<zo::platform::SoftGpuDevice> device);
  ~CompositorResources();
  CompositorResources(const CompositorResources&) = delete;
  CompositorResources& operator=(const CompositorResources&) = delete;

  /// Leases a slot with surfaces of the size and depth; null on failure.
  std::shared_ptr<CompositorSlot> AcquireSlot(std::int32_t width, std::int32_t height, std::int32_t depth);
  /// Drops least recently used idle slots while memory is under pressure,
  /// never `keep` and never below four slots.
  void TrimIdleSlots(const CompositorSlot* keep);
  static std::uint64_t SlotBytes(const CompositorSlot& slot);
  bool EnsureEffectBuffer(CompositorSlot& slot, std::uint64_t bytes);
  CompositorSlot::EffectSurfaces* AcquireEffectSurfaces(CompositorSlot& slot, std::uint32_t width,
                                                        std::uint32_t height);
  GpuTexture AcquireAnimatedBackdrop(CompositorSlot& slot, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t divisor);
  HeldBackdropEntry* AcquireHeldBackdrop(const CompositeEffect& effect, std::uint32_t width, std::uint32_t height,
                                         CompositeBlendSpace space, bool* hit);
  bool EnsureLut(const std::shared_ptr<const zo::color::CubeLut>& lut);
  bool EnsureShutterTextures(std::int32_t width, std::int32_t height);
  /// The film response table of Analog Finish as a texture, kept while the
  /// same table is asked for; null when it cannot be made.
  GpuTexture FilmLutTexture(const std::shared_ptr<const zo::color::CubeLut>& lut);

  std::size_t SlotCount() const { return slots_.size(); }
  std::uint64_t TotalSlotBytes() const;
  BackdropCacheFigures Telemetry() const;

  const std::shared_ptr<zo::platform::SoftGpuDevice>& Device() const { return device_; }
  const GpuTexture& OutputLutTexture() const { return outputLut_; }
  const std::array<GpuTexture, 3>& ShutterTextures() const { return shutterTextures_; }
  std::array<HeldBackdropEntry, 4>& HeldBackdrops() { return heldBackdrops_; }
  const std::vector<std::shared_ptr<CompositorSlot>>& Slots() const { return slots_; }

  std::string lastError;
  bool failNextEffectAllocation = false;

 protected:
  /// A private-storage 2D texture, or null (also for sides beyond the limit
  /// and when the host is out of memory).
  GpuTexture NewSurface(std::uint32_t width, std::uint32_t height, std::uint32_t format, bool mipmapped,
                        std::uint32_t usage);

 private:
  GpuTexture MakeLutTexture(const zo::color::CubeLut& lut);
  static void ReleaseSet(CompositorSlot::EffectSurfaces& set);
  static void ClearHeld(HeldBackdropEntry& entry);
  bool AdoptSurfacesOfHeldSlot(CompositorSlot& fresh);

  std::shared_ptr<zo::platform::SoftGpuDevice> device_;
  std::array<GpuTexture, 3> shutterTextures_;
  std::int32_t shutterWidth_ = 0;
  std::int32_t shutterHeight_ = 0;
  GpuTexture outputLut_;
  std::shared_ptr<const zo::color::CubeLut> outputLutSource_;
  GpuTexture filmLut_;
  std::shared_ptr<const zo::color::CubeLut> filmLutSource_;
  std::vector<std::shared_ptr<CompositorSlot>> slots_;
  std::uint64_t slotClock_ = 1;
  std::array<HeldBackdropEntry, 4> heldBackdrops_;
  std::uint64_t backdropClock_ = 0;
  std::uint64_t backdropHits_ = 0;
  std::uint64_t backdropMisses_ = 0;
};

}  // namespace rmt::gfx
