#include "zo/ui/gpu_image_slots.h"

#include <algorithm>
#include <utility>

#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace zo::ui::render {

using platform::SoftGpuPixelFormat;
using platform::SoftGpuTexture;

namespace {
constexpr uint32_t kSlotLimit = 0xFFFFFFFEu;
}  // namespace

GpuImageSlots::GpuImageSlots(std::shared_ptr<platform::SoftGpuDevice> device,
                             std::function<uint64_t()> framesCommitted)
    : device_(std::move(device)), framesCommitted_(std::move(framesCommitted)) {}

GpuImageSlots::~GpuImageSlots() = default;

std::shared_ptr<SoftGpuTexture> GpuImageSlots::Upload(const void* pixels, int width, int height, SlotAlpha alpha,
                                                      bool halfFloat) {
  platform::SoftGpuTextureDescriptor d;
  d.pixelFormat = halfFloat ? SoftGpuPixelFormat::kRgba16Float : SoftGpuPixelFormat::kBgra8Unorm;
  d.width = static_cast<uint32_t>(width);
  d.height = static_cast<uint32_t>(height);
  d.usage = platform::kSoftGpuUsageShaderRead;
  auto texture = device_->NewTexture(d);
  if (!texture) return nullptr;
  const platform::SoftGpuRegion whole{0, 0, d.width, d.height};
  const size_t pitch = size_t{d.width} * (halfFloat ? 8 : 4);
  const bool written = alpha == SlotAlpha::Opaque ? texture->ReplaceRegionOpaque(whole, pixels, pitch)
                                                  : texture->ReplaceRegion(whole, pixels, pitch);
  if (!written) return nullptr;
  ++uploads_;
  return texture;
}

void GpuImageSlots::Retire(uint32_t slot) {
  Entry& entry = entries_[slot];
  slots_.erase(entry.key);
  entry.retireAt = framesCommitted_() + kRetireFrames;
}

uint32_t GpuImageSlots::NewSlot(Entry entry) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
    entries_[slot] = std::move(entry);
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    entries_.push_back(std::move(entry));
  }
  slots_[entries_[slot].key] = slot;
  return slot;
}

uint32_t GpuImageSlots::AcquireImage(const void* key, uint64_t generation, const void* pixels, int width,
                                     int height, uint64_t version, SlotAlpha alpha, bool halfFloat) {
  if (key == nullptr || pixels == nullptr || width <= 0 || height <= 0 || !device_) return kNoImageSlot;
  const Key k{key, generation};
  const bool premultiplied = alpha == SlotAlpha::Premultiplied;
  const bool opaque = alpha == SlotAlpha::Opaque;
  if (auto it = slots_.find(k); it != slots_.end()) {
    Entry& entry = entries_[it->second];
    if (!entry.adopted && entry.width == width && entry.height == height && entry.premultiplied == premultiplied &&
        entry.opaque == opaque && entry.halfFloat == halfFloat) {
      if (entry.version == version) return it->second;
      // Frames in flight may still sample the old texture: new content goes
      // into a new one, and they keep theirs until they complete.
      auto texture = Upload(pixels, width, height, alpha, halfFloat);
      if (!texture) {
        Retire(it->second);
        return kNoImageSlot;
      }
      entry.texture = std::move(texture);
      entry.version = version;
      return it->second;
    }
    Retire(it->second);
  }
  if (free_.empty() && entries_.size() >= kSlotLimit) return kNoImageSlot;
  auto texture = Upload(pixels, width, height, alpha, halfFloat);
  if (!texture) return kNoImageSlot;
  Entry entry;
  entry.texture = std::move(texture);
  entry.version = version;
  entry.width = width;
  entry.height = height;
  entry.premultiplied = premultiplied;
  entry.opaque = opaque;
  entry.halfFloat = halfFloat;
  entry.key = k;
  return NewSlot(std::move(entry));
}

uint32_t GpuImageSlots::AdoptTexture(const void* key, uint64_t generation, void* texture, int width, int height,
                                     uint64_t version) {
  auto adopted = platform::SoftGpuRetain<SoftGpuTexture>(texture);
  if (key == nullptr || !adopted || width <= 0 || height <= 0 || !device_) return kNoImageSlot;
  if (adopted->Device() != device_ || adopted->Width() != static_cast<uint32_t>(width) ||
      adopted->Height() != static_cast<uint32_t>(height) ||
      (adopted->PixelFormat() != SoftGpuPixelFormat::kBgra8Unorm &&
       adopted->PixelFormat() != SoftGpuPixelFormat::kBgr10A2Unorm) ||
      (adopted->Usage() & platform::kSoftGpuUsageShaderRead) == 0) {
    return kNoImageSlot;
  }
  const Key k{key, generation};
  uint32_t slot = kNoImageSlot;
  if (auto it = slots_.find(k); it != slots_.end()) {
    Entry& entry = entries_[it->second];
    if (entry.adopted && entry.texture == adopted) {
      entry.version = version;
      entry.lastUsedFrame = framesCommitted_();
      slot = it->second;
    } else {
      Retire(it->second);
    }
  }
  if (slot == kNoImageSlot) {
    if (free_.empty() && entries_.size() >= kSlotLimit) return kNoImageSlot;
    Entry entry;
    entry.texture = adopted;
    entry.version = version;
    entry.width = width;
    entry.height = height;
    entry.adopted = true;
    entry.lastUsedFrame = framesCommitted_();
    entry.key = k;
    slot = NewSlot(std::move(entry));
  }
  if (std::find(readList_.begin(), readList_.end(), adopted) == readList_.end()) readList_.push_back(adopted);
  return slot;
}

void GpuImageSlots::ReleaseImage(const void* key, uint64_t generation) {
  if (key == nullptr) return;
  if (auto it = slots_.find(Key{key, generation}); it != slots_.end()) Retire(it->second);
}

uint32_t GpuImageSlots::LiveImages() const {
  return static_cast<uint32_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.texture && e.retireAt == 0; }));
}

void GpuImageSlots::RetireDue(uint64_t framesCommitted) {
  for (uint32_t slot = 0; slot < entries_.size(); ++slot) {
    Entry& entry = entries_[slot];
    if (entry.adopted && entry.texture && entry.retireAt == 0 &&
        framesCommitted > entry.lastUsedFrame + kIdleAdoptedFrames) {
      slots_.erase(entry.key);
      entry.retireAt = framesCommitted + kRetireFrames;
    }
    if (entry.retireAt != 0 && entry.retireAt <= framesCommitted) {
      entry = Entry{};
      free_.push_back(slot);
      ++retired_;
    }
  }
}

std::shared_ptr<SoftGpuTexture> GpuImageSlots::SlotTexture(int32_t slot, bool* premultiplied) const {
  if (slot < 0 || static_cast<size_t>(slot) >= entries_.size()) return nullptr;
  const Entry& entry = entries_[static_cast<size_t>(slot)];
  if (!entry.texture || entry.retireAt != 0) return nullptr;  // free or released
  if (premultiplied != nullptr) *premultiplied = entry.premultiplied;
  return entry.texture;
}

std::vector<std::shared_ptr<SoftGpuTexture>> GpuImageSlots::TakeReadList() { return std::exchange(readList_, {}); }

}  // namespace zo::ui::render
