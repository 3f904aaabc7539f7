// The compositor's slots, surfaces and plate caches.

#include "reelmint/gfx/compositor_resources.h"

#include <cstring>
#include <new>

#include "reelmint/gfx/surface_rules.h"
#include "zo/core/cube_lut.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace rmt::gfx {
namespace {

using zo::platform::SoftGpuCommandBufferStatus;
using zo::platform::SoftGpuPixelFormat;

constexpr std::uint32_t kUsageReadWrite = 3;
constexpr std::uint32_t kUsageReadWriteTarget = 7;
constexpr auto kHalf = static_cast<std::uint32_t>(SoftGpuPixelFormat::kRgba16Float);

const char kSurfacesMessage[] = "Metal could not allocate compositor surfaces.";
const char kHeldMessage[] = "Metal could not allocate the held Backdrop cache.";

bool Finished(const zo::platform::SoftGpuCommandBuffer& buffer) {
  const auto status = buffer.Status();
  return status == SoftGpuCommandBufferStatus::kCompleted || status == SoftGpuCommandBufferStatus::kError;
}

std::string FailureDescription(const zo::platform::SoftGpuCommandBuffer& buffer) {
  std::string error = buffer.Error();
  return error.empty() ? "unknown error" : error;
}

std::uint64_t Bytes(const GpuTexture& texture, bool mipChain) {
  if (texture == nullptr) return 0;
  return TextureByteEstimate(texture->Width(), texture->Height(), texture->PixelFormat(), mipChain ? 2 : 1);
}

struct KeyHash {
  std::uint64_t value = 0x14650fb0739d0383ull;
  void Word(std::uint64_t word) {
    value ^= word;
    value *= 0x100000001b3ull;
  }
  void Unsigned(std::uint32_t v) { Word(v); }
  void Signed(std::int32_t v) { Word(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
  void Float(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Word(bits);
  }
};

}  // namespace

std::uint64_t BackdropPlateContentKey(const CompositeEffect& effect, std::uint32_t width, std::uint32_t height,
                                      CompositeBlendSpace space) {
  KeyHash h;
  h.Unsigned(width);
  h.Unsigned(height);
  h.Signed(static_cast<std::int32_t>(space));
  for (float v : effect.parameters) h.Float(v);
  const CompositeGradient& g = effect.gradient;
  h.Signed(g.shape);
  h.Signed(g.repeat);
  h.Signed(g.interpolationSpace);
  h.Word(g.reverse ? 1 : 0);
  h.Word(g.dither ? 1 : 0);
  for (float v : {g.angle, g.centerX, g.centerY, g.scale, g.aspect}) h.Float(v);
  h.Signed(g.colorStopCount);
  h.Signed(g.opacityStopCount);
  for (const auto& stop : g.colorStops) {
    for (float v : {stop.offset, stop.c0, stop.c1, stop.c2, stop.midpoint}) h.Float(v);
    h.Signed(stop.interpolation);
  }
  for (const auto& stop : g.opacityStops) {
    for (float v : {stop.offset, stop.alpha, stop.midpoint}) h.Float(v);
    h.Signed(stop.interpolation);
  }
  return h.value;
}

CompositorResources::CompositorResources(std::shared_ptr<zo::platform::SoftGpuDevice> device)
    : device_(std::move(device)) {}

CompositorResources::~CompositorResources() = default;

GpuTexture CompositorResources::NewSurface(std::uint32_t width, std::uint32_t height, std::uint32_t format,
                                           bool mipmapped, std::uint32_t usage) {
  if (device_ == nullptr || width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    return nullptr;
  }
  zo::platform::SoftGpuTextureDescriptor d;
  d.pixelFormat = static_cast<SoftGpuPixelFormat>(format);
  d.width = width;
  d.height = height;
  d.mipmapped = mipmapped;
  d.usage = usage;
  d.storageMode = zo::platform::SoftGpuStorageMode::kPrivate;
  try {
    return device_->NewTexture(d);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the host ran out: the same as a refused allocation
  }
}

bool CompositorResources::AdoptSurfacesOfHeldSlot(CompositorSlot& fresh) {
  // A slot held only because its picture is still owned keeps its output; the
  // surfaces it drew with are free once its last frame finished.
  for (const auto& slot : slots_) {
    if (slot.get() == &fresh || slot->working[0] == nullptr) continue;
    if (slot->lastCommandBuffer != nullptr && !Finished(*slot->lastCommandBuffer)) continue;
    fresh.working = std::move(slot->working);
    fresh.scratch = std::move(slot->scratch);
    fresh.effectSurfaces = std::move(slot->effectSurfaces);
    fresh.effectSurfacesClock = slot->effectSurfacesClock;
    fresh.effectBuffer = std::move(slot->effectBuffer);
    fresh.effectBufferBytes = slot->effectBufferBytes;
    slot->working = {};
    slot->scratch = nullptr;
    slot->effectSurfaces = {};
    slot->effectBufferBytes = 0;
    for (auto& plate : slot->animatedPlates) plate = nullptr;
    slot->animatedPlateWidth = {};
    slot->animatedPlateHeight = {};
    return true;
  }
  return false;
}

std::shared_ptr<CompositorSlot> CompositorResources::AcquireSlot(std::int32_t width, std::int32_t height,
                                                                 std::int32_t depth) {
  auto claim = [](CompositorSlot& slot) {
    std::uint8_t expected = 0;
    return slot.inUse.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
  };
  std::shared_ptr<CompositorSlot> slot;
  for (const auto& candidate : slots_) {
    if (candidate->width == width && candidate->height == height && candidate->depth == depth && claim(*candidate)) {
      slot = candidate;
      break;
    }
  }
  if (slot == nullptr) {
    for (const auto& candidate : slots_) {
      if (claim(*candidate)) {
        slot = candidate;
        break;
      }
    }
  }
  if (slot == nullptr) {
    slot = std::make_shared<CompositorSlot>();
    slot->inUse.store(1);
    AdoptSurfacesOfHeldSlot(*slot);
    slots_.push_back(slot);
  }
  slot->lastUse = slotClock_++;
  TrimIdleSlots(slot.get());

  if (slot->lastCommandBuffer != nullptr) {
    slot->lastCommandBuffer->WaitUntilCompleted();
    const bool failed = slot->lastCommandBuffer->Status() != SoftGpuCommandBufferStatus::kCompleted;
    if (failed) lastError = "The previous Metal compositor command failed: " + FailureDescription(*slot->lastCommandBuffer);
    slot->lastCommandBuffer = nullptr;
    if (failed) {
      slot->inUse.store(0, std::memory_order_release);
      return nullptr;
    }
  }
  if (slot->width == width && slot->height == height && slot->depth == depth && slot->working[0] != nullptr &&
      slot->working[1] != nullptr && slot->output != nullptr) {
    return slot;
  }
  for (auto& plate : slot->animatedPlates) plate = nullptr;
  slot->animatedPlateWidth = {};
  slot->animatedPlateHeight = {};
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  // Adopted surfaces of the right size are kept; the rest are made anew.
  auto remake = [&](GpuTexture& texture, std::uint32_t format) {
    if (texture != nullptr && texture->Width() == w && texture->Height() == h &&
        static_cast<std::uint32_t>(texture->PixelFormat()) == format) {
      return;
    }
    texture = nullptr;  // release before allocating its successor
    texture = NewSurface(w, h, format, false, kUsageReadWriteTarget);
  };
  remake(slot->working[0], kHalf);
  remake(slot->working[1], kHalf);
  remake(slot->scratch, kHalf);
  remake(slot->output, static_cast<std::uint32_t>(OutputSurfaceFormat(depth)));
  if (slot->working[0] && slot->working[1] && slot->scratch && slot->output) {
    slot->width = width;
    slot->height = height;
    slot->depth = depth;
    return slot;
  }
  slot->width = slot->height = slot->depth = 0;
  slot->inUse.store(0, std::memory_order_release);
  lastError = kSurfacesMessage;
  return nullptr;
}

void CompositorResources::TrimIdleSlots(const CompositorSlot* keep) {
  if (device_ == nullptr || device_->RecommendedMaxWorkingSetSize() == 0) return;
  while (slots_.size() > kMinimumSlots &&
         UnderMemoryPressure(device_->CurrentAllocatedSize(), device_->RecommendedMaxWorkingSetSize(),
                             device_->HasUnifiedMemory())) {
    std::size_t victim = slots_.size();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      const CompositorSlot& slot = *slots_[i];
      if (&slot == keep || slot.inUse.load(std::memory_order_acquire) != 0) continue;
      if (slot.lastCommandBuffer != nullptr && !Finished(*slot.lastCommandBuffer)) continue;
      if (victim == slots_.size() || slot.lastUse < slots_[victim]->lastUse) victim = i;
    }
    if (victim == slots_.size()) return;
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(victim));
  }
}

std::uint64_t CompositorResources::SlotBytes(const CompositorSlot& slot) {
  std::uint64_t total = Bytes(slot.working[0], false) + Bytes(slot.working[1], false) + Bytes(slot.output, false) +
                        Bytes(slot.scratch, false);
  for (const auto& plate : slot.animatedPlates) total += Bytes(plate, false);
  for (const auto& set : slot.effectSurfaces) {
    for (const auto& full : set.full) total += Bytes(full, true);
    for (const auto& level : set.levels) total += Bytes(level, false);
  }
  return total;
}

std::uint64_t CompositorResources::TotalSlotBytes() const {
  std::uint64_t total = 0;
  for (const auto& slot : slots_) total += SlotBytes(*slot);
  return total;
}

bool CompositorResources::EnsureEffectBuffer(CompositorSlot& slot, std::uint64_t bytes) {
  const std::uint64_t required = std::max<std::uint64_t>(bytes, 256);
  if (slot.effectBuffer != nullptr && slot.effectBufferBytes >= required) return true;
  const std::uint64_t capacity = EffectBufferCapacity(required);
  slot.effectBuffer = nullptr;
  slot.effectBufferBytes = 0;
  if (device_ != nullptr && capacity <= EffectBufferCapacity(EffectRecordBytes(512))) {
    try {
      slot.effectBuffer = device_->NewBuffer(static_cast<std::size_t>(capacity));
    } catch (const std::bad_alloc&) {
      slot.effectBuffer = nullptr;
    }
  }
  if (slot.effectBuffer == nullptr) {
    lastError = "Metal could not allocate the bounded compositor effect buffer.";
    return false;
  }
  slot.effectBufferBytes = capacity;
  return true;
}

void CompositorResources::ReleaseSet(CompositorSlot::EffectSurfaces& set) { set = CompositorSlot::EffectSurfaces{}; }

CompositorSlot::EffectSurfaces* CompositorResources::AcquireEffectSurfaces(CompositorSlot& slot, std::uint32_t width,
                                                                           std::uint32_t height) {
  auto& sets = slot.effectSurfaces;
  CompositorSlot::EffectSurfaces* chosen = nullptr;
  for (auto& set : sets) {
    if (set.lastUse != 0 && set.width == width && set.height == height) {
      chosen = &set;
      break;
    }
  }
  if (chosen == nullptr) {
    for (auto& set : sets) {
      if (set.lastUse == 0) {
        chosen = &set;
        break;
      }
    }
    if (chosen == nullptr) {
      chosen = &sets[0];
      for (auto& set : sets) {
        if (set.lastUse < chosen->lastUse) chosen = &set;
      }
    }
    ReleaseSet(*chosen);
    bool complete = true;
    for (auto& full : chosen->full) {
      full = NewSurface(width, height, kHalf, true, kUsageReadWriteTarget);
      complete = complete && full != nullptr;
    }
    std::uint32_t w = width, h = height;
    for (auto& level : chosen->levels) {
      w = std::max<std::uint32_t>(1, w / 2);
      h = std::max<std::uint32_t>(1, h / 2);
      level = NewSurface(w, h, kHalf, false, kUsageReadWrite);
      complete = complete && level != nullptr;
    }
    if (!complete) {
      ReleaseSet(*chosen);
      lastError = "Metal could not allocate ordered blur surfaces.";
      return nullptr;
    }
    chosen->width = width;
    chosen->height = height;
  }
  if (++slot.effectSurfacesClock == 0) ++slot.effectSurfacesClock;
  chosen->lastUse = slot.effectSurfacesClock;

  auto inUseBytes = [&] {
    std::uint64_t sum = 0;
    for (const auto& set : sets) {
      if (set.lastUse != 0) sum += EffectSurfaceSetBytes(set.width, set.height);
    }
    return sum;
  };
  while (inUseBytes() > kEffectSurfaceBudgetBytes) {
    CompositorSlot::EffectSurfaces* victim = nullptr;
    for (auto& set : sets) {
      if (&set == chosen || set.lastUse == 0) continue;
      if (victim == nullptr || set.lastUse < victim->lastUse) victim = &set;
    }
    if (victim == nullptr) break;
    ReleaseSet(*victim);
  }
  return chosen;
}

GpuTexture CompositorResources::AcquireAnimatedBackdrop(CompositorSlot& slot, std::uint32_t width,
                                                        std::uint32_t height, std::uint32_t divisor) {
  const char* message = "Metal could not allocate the animated Backdrop plate.";
  if (failNextEffectAllocation) {
    failNextEffectAllocation = false;
    lastError = message;
    return nullptr;
  }
  const std::uint32_t index = AnimatedPlateIndex(divisor);
  GpuTexture& plate = slot.animatedPlates[index];
  if (plate != nullptr && slot.animatedPlateWidth[index] == width && slot.animatedPlateHeight[index] == height) {
    return plate;
  }
  GpuTexture made = NewSurface(width, height, kHalf, false, kUsageReadWrite);
  if (made == nullptr) {
    lastError = message;
    return nullptr;
  }
  plate = std::move(made);
  slot.animatedPlateWidth[index] = width;
  slot.animatedPlateHeight[index] = height;
  return plate;
}

void CompositorResources::ClearHeld(HeldBackdropEntry& entry) {
  entry.ready->store(false, std::memory_order_release);
  entry.ready = std::make_shared<std::atomic<bool>>(false);
  entry.contentKey = entry.lastUse = entry.bytes = 0;
  entry.width = entry.height = 0;
  entry.texture = nullptr;
}

HeldBackdropEntry* CompositorResources::AcquireHeldBackdrop(const CompositeEffect& effect, std::uint32_t width,
                                                            std::uint32_t height, CompositeBlendSpace space,
                                                            bool* hit) {
  if (failNextEffectAllocation) {
    failNextEffectAllocation = false;
    lastError = kHeldMessage;
    return nullptr;
  }
  const std::uint64_t key = BackdropPlateContentKey(effect, width, height, space);
  for (auto& entry : heldBackdrops_) {
    if (entry.Ready() && entry.contentKey == key && entry.width == width && entry.height == height) {
      entry.lastUse = ++backdropClock_;
      ++backdropHits_;
      *hit = true;
      return &entry;
    }
  }
  ++backdropMisses_;
  *hit = false;
  HeldBackdropEntry* victim = nullptr;
  for (auto& entry : heldBackdrops_) {
    if (entry.texture == nullptr) {
      victim = &entry;
      break;
    }
  }
  if (victim == nullptr) {
    victim = &heldBackdrops_[0];
    for (auto& entry : heldBackdrops_) {
      if (entry.lastUse < victim->lastUse) victim = &entry;
    }
  }
  GpuTexture texture = victim->texture;
  const bool keep = texture != nullptr && texture->Width() == width && texture->Height() == height;
  ClearHeld(*victim);
  if (!keep) texture = NewSurface(width, height, kHalf, false, kUsageReadWrite);
  if (texture == nullptr) {
    lastError = kHeldMessage;
    return nullptr;
  }
  victim->texture = std::move(texture);
  victim->contentKey = key;
  victim->width = width;
  victim->height = height;
  victim->bytes = std::uint64_t{width} * height * 8;
  victim->lastUse = ++backdropClock_;

  auto heldBytes = [&] {
    std::uint64_t sum = 0;
    for (const auto& entry : heldBackdrops_) sum += entry.bytes;
    return sum;
  };
  while (heldBytes() > kHeldBackdropBudgetBytes) {
    HeldBackdropEntry* evict = nullptr;
    for (auto& entry : heldBackdrops_) {
      if (&entry == victim || entry.texture == nullptr) continue;
      if (evict == nullptr || entry.lastUse < evict->lastUse) evict = &entry;
    }
    if (evict == nullptr) break;
    ClearHeld(*evict);
  }
  return victim;
}

GpuTexture CompositorResources::MakeLutTexture(const zo::color::CubeLut& lut) {
  const std::uint32_t n = lut.size;
  const std::size_t texels = std::size_t{n} * n * n;
  std::vector<float> data;
  try {
    data.resize(texels * 4);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (std::uint32_t z = 0; z < n; ++z) {
    for (std::uint32_t y = 0; y < n; ++y) {
      for (std::uint32_t x = 0; x < n; ++x) {
        float* out = &data[4 * (x + std::size_t{n} * (y + std::size_t{n} * z))];
        if (lut.is3d != 0) {
          const auto& v = lut.values[x + std::size_t{n} * (y + std::size_t{n} * z)];
          out[0] = v[0];
          out[1] = v[1];
          out[2] = v[2];
        } else {
          out[0] = lut.values[x][0];
          out[1] = lut.values[y][1];
          out[2] = lut.values[z][2];
        }
        out[3] = 1.0f;
      }
    }
  }
  // The software device has no volume textures: the n slices of the cube are
  // stacked into an n x n*n texture, which is the same bytes in the same order.
  if (device_ == nullptr || std::uint64_t{n} * n > kMaxSurfaceSide) return nullptr;
  zo::platform::SoftGpuTextureDescriptor d;
  d.pixelFormat = SoftGpuPixelFormat::kRgba32Float;
  d.width = n;
  d.height = n * n;
  d.usage = zo::platform::kSoftGpuUsageShaderRead;
  d.storageMode = zo::platform::SoftGpuStorageMode::kShared;
  GpuTexture texture;
  try {
    texture = device_->NewTexture(d);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (texture != nullptr && !texture->ReplaceRegion({0, 0, n, n * n}, data.data(), std::size_t{n} * 16)) return nullptr;
  return texture;
}

bool CompositorResources::EnsureLut(const std::shared_ptr<const zo::color::CubeLut>& lut) {
  if (lut == nullptr || !lut->IsValid()) {
    lastError = "The output LUT request is invalid.";
    return false;
  }
  if (outputLutSource_ == lut && outputLut_ != nullptr) return true;
  GpuTexture texture = MakeLutTexture(*lut);
  if (texture == nullptr) {
    lastError = "Metal could not allocate the output LUT texture.";
    return false;
  }
  outputLut_ = std::move(texture);
  outputLutSource_ = lut;
  return true;
}

GpuTexture CompositorResources::FilmLutTexture(const std::shared_ptr<const zo::color::CubeLut>& lut) {
  if (lut == nullptr || !lut->IsValid()) return nullptr;
  if (filmLutSource_ != lut || filmLut_ == nullptr) {
    filmLut_ = MakeLutTexture(*lut);
    filmLutSource_ = filmLut_ != nullptr ? lut : nullptr;
  }
  return filmLut_;
}

bool CompositorResources::EnsureShutterTextures(std::int32_t width, std::int32_t height) {
  if (shutterTextures_[0] && shutterTextures_[1] && shutterTextures_[2] && shutterWidth_ == width &&
      shutterHeight_ == height) {
    return true;
  }
  if (device_ == nullptr) {
    lastError = "No shared Metal device is configured.";
    return false;
  }
  shutterTextures_ = {};
  bool complete = width > 0 && height > 0;
  for (auto& texture : shutterTextures_) {
    if (!complete) break;
    texture = NewSurface(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), kHalf, false,
                         kUsageReadWrite);
    complete = texture != nullptr;
  }
  if (!complete) {
    shutterTextures_ = {};
    shutterWidth_ = shutterHeight_ = 0;
    lastError = "Metal could not allocate Slow Shutter surfaces.";
    return false;
  }
  shutterWidth_ = width;
  shutterHeight_ = height;
  return true;
}

BackdropCacheFigures CompositorResources::Telemetry() const {
  BackdropCacheFigures t;
  t.backdropHits = backdropHits_;
  t.backdropMisses = backdropMisses_;
  for (const auto& entry : heldBackdrops_) {
    if (entry.texture == nullptr) continue;
    t.heldBytes += entry.bytes;
    ++t.heldEntries;
  }
  return t;
}

}  // namespace rmt::gfx
