// Image slots of the GPU path.

#include "zo/ui/image_slot_table.h"

#include <cstring>

#include "shaders/ui/pixel_io.h"

namespace zo::ui::render {
namespace {

void Upload(const void* pixels, std::size_t bytes, bool halfFloat, SlotAlpha alpha, std::vector<std::uint8_t>& out) {
  out.resize(bytes);
  std::memcpy(out.data(), pixels, bytes);
  if (alpha != SlotAlpha::Opaque) return;
  if (halfFloat) {
    const std::uint16_t one = shaders::ui::FloatToHalf(1.0f);
    for (std::size_t i = 6; i + 1 < bytes; i += 8) std::memcpy(out.data() + i, &one, 2);
  } else {
    for (std::size_t i = 3; i < bytes; i += 4) out[i] = 255;
  }
}

}  // namespace

std::uint32_t ImageSlotTable::AcquireImage(const void* key, std::uint64_t generation, const void* pixels, int width,
                                           int height, std::uint64_t version, SlotAlpha alpha, bool halfFloat) {
  if (key == nullptr || pixels == nullptr || width <= 0 || height <= 0) return kNoImageSlot;
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * (halfFloat ? 8 : 4);
  const bool premultiplied = alpha == SlotAlpha::Premultiplied;
  const Key k{key, generation};
  if (const auto found = slots_.find(k); found != slots_.end()) {
    Entry& e = entries_[found->second];
    if (e.width == width && e.height == height && e.halfFloat == halfFloat && e.alpha == alpha) {
      if (e.version != version) {
        Upload(pixels, bytes, halfFloat, alpha, e.texels);
        e.version = version;
        ++uploads_;
      }
      return found->second;
    }
    ReleaseImage(key, generation);
  }
  if (entries_.size() >= 0xFFFFFFFEu && free_.empty()) return kNoImageSlot;
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[slot];
  Upload(pixels, bytes, halfFloat, alpha, e.texels);
  ++uploads_;
  e.version = version;
  e.width = width;
  e.height = height;
  e.premultiplied = premultiplied;
  e.halfFloat = halfFloat;
  e.alpha = alpha;
  e.live = true;
  slots_[k] = slot;
  return slot;
}

void ImageSlotTable::ReleaseImage(const void* key, std::uint64_t generation) {
  const auto found = slots_.find(Key{key, generation});
  if (found == slots_.end()) return;
  Entry& e = entries_[found->second];
  e = Entry{};
  free_.push_back(found->second);
  slots_.erase(found);
}

shaders::ui::TextureView ImageSlotTable::View(std::uint32_t slot) const {
  if (slot >= entries_.size() || !entries_[slot].live) return {};
  const Entry& e = entries_[slot];
  shaders::ui::TextureView view;
  view.pixels = const_cast<std::uint8_t*>(e.texels.data());
  view.width = static_cast<std::uint32_t>(e.width);
  view.height = static_cast<std::uint32_t>(e.height);
  view.rowBytes = std::size_t(e.width) * (e.halfFloat ? 8 : 4);
  view.format = e.halfFloat ? shaders::ui::PixelFormat::RGBA16Float : shaders::ui::PixelFormat::BGRA8Unorm;
  return view;
}

bool ImageSlotTable::Premultiplied(std::uint32_t slot) const {
  return slot < entries_.size() && entries_[slot].live && entries_[slot].premultiplied;
}

std::uint32_t ImageSlotTable::LiveImages() const { return static_cast<std::uint32_t>(slots_.size()); }

}  // namespace zo::ui::render
