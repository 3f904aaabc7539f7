#pragma once
// The images a GPU frame samples, addressed by u32 slots that display lists
// carry. Each image is uploaded once per content version under a caller key:
// the address of the caller's object together with a generation the caller
// bumps whenever that address may stand for another object, so a reused
// address never shows a stale texture.
//
// Pixels are tightly packed rows, top first: B G R A bytes, or RGBA16 float.
// Opaque pixels carry no alpha of their own: they are stored with alpha 255
// so that whatever their fourth byte held cannot make them see-through.
//
// Used on the render path's thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "shaders/ui/ui_program.h"

namespace zo::ui::render {

enum class SlotAlpha : std::uint8_t {
  Straight,       // alpha is coverage, colours are not multiplied by it
  Premultiplied,  // colours already multiplied by alpha
  Opaque,         // the fourth channel is not alpha: every pixel is opaque
};

inline constexpr std::uint32_t kNoImageSlot = 0xFFFFFFFFu;

class ImageSlotTable {
 public:
  // The slot of the image under (key, generation), uploading the pixels when
  // the version, size or format changed. kNoImageSlot for a null key or
  // pixels, or a size that is not positive.
  std::uint32_t AcquireImage(const void* key, std::uint64_t generation, const void* pixels, int width, int height,
                             std::uint64_t version, SlotAlpha alpha, bool halfFloat);
  // Frees the key's slot for reuse at once; nothing for an unknown key. The
  // owner releases only while no frame that samples the slot is in flight.
  void ReleaseImage(const void* key, std::uint64_t generation);

  // The texture of a live slot; an empty view otherwise.
  shaders::ui::TextureView View(std::uint32_t slot) const;
  bool Premultiplied(std::uint32_t slot) const;
  std::uint32_t LiveImages() const;
  std::uint64_t Uploads() const { return uploads_; }

 private:
  struct Key {
    const void* address = nullptr;
    std::uint64_t generation = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<const void*>()(key.address) ^ (key.generation * 0x9E3779B97F4A7C15ull);
    }
  };
  struct Entry {
    std::vector<std::uint8_t> texels;
    std::uint64_t version = 0;
    int width = 0, height = 0;
    bool premultiplied = false;
    bool halfFloat = false;
    SlotAlpha alpha = SlotAlpha::Straight;
    bool live = false;
  };

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::unordered_map<Key, std::uint32_t, KeyHash> slots_;
  std::uint64_t uploads_ = 0;
};

}  // namespace zo::ui::render
