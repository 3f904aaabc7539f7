#pragma once
// The image textures a GPU frame samples, on the device: images uploaded from
// CPU pixels and textures adopted from other GPU work, each addressed by a
// caller key and drawn through the u32 slot a display list carries.
//
// A key is the address of the caller's object together with a generation the
// caller changes whenever that address may stand for another object, so a
// reused address never shows a stale texture. Opaque pixels are stored with
// full alpha whatever their fourth byte held.
//
// Slots that frames in flight may sample are never reused at once: a released
// or replaced slot retires four committed frames later, and new content for a
// live slot goes into a new texture (frames in flight keep the old one).
//
// Used on the render path's thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "zo/ui/gpu_frame_loop.h"
#include "zo/ui/image_slot_table.h"

namespace zo::platform {
class SoftGpuDevice;
class SoftGpuTexture;
}  // namespace zo::platform

namespace zo::ui::render {

class GpuImageSlots final : public GpuFrameImages {
 public:
  static constexpr uint32_t kRetireFrames = 4;
  static constexpr uint32_t kIdleAdoptedFrames = 8;

  /// `framesCommitted` reads the frame loop's committed-frame count.
  GpuImageSlots(std::shared_ptr<platform::SoftGpuDevice> device, std::function<uint64_t()> framesCommitted);
  ~GpuImageSlots() override;

  /// The slot of the image, uploading when it is new or its version changed;
  /// kNoImageSlot for a null key or pixels, a size not above 0, or a texture
  /// that cannot be made. Pixels are tightly packed rows, top first: B G R A
  /// bytes, or RGBA16 float.
  uint32_t AcquireImage(const void* key, uint64_t generation, const void* pixels, int width, int height,
                        uint64_t version, SlotAlpha alpha, bool halfFloat);
  /// Adopts a texture written by other GPU work: BGRA8 or BGR10A2 of this
  /// device with shader-read usage and the given size. Its producer is waited
  /// for on the GPU before the next frame samples it.
  uint32_t AdoptTexture(const void* key, uint64_t generation, void* texture, int width, int height,
                        uint64_t version);
  /// Retires the key's slot; nothing for an unknown key.
  void ReleaseImage(const void* key, uint64_t generation);

  uint32_t LiveImages() const;
  uint64_t RetiredImages() const { return retired_; }
  uint64_t Uploads() const { return uploads_; }

  // GpuFrameImages
  void RetireDue(uint64_t framesCommitted) override;
  std::shared_ptr<platform::SoftGpuTexture> SlotTexture(int32_t slot, bool* premultiplied) const override;
  std::vector<std::shared_ptr<platform::SoftGpuTexture>> TakeReadList() override;

 private:
  struct Key {
    const void* address = nullptr;
    uint64_t generation = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return std::hash<const void*>()(key.address) ^ (key.generation * 0x9E3779B97F4A7C15ull);
    }
  };
  struct Entry {
    std::shared_ptr<platform::SoftGpuTexture> texture;
    uint64_t version = 0;
    int width = 0, height = 0;
    bool premultiplied = false;
    bool halfFloat = false;
    bool opaque = false;
    bool adopted = false;
    uint64_t lastUsedFrame = 0;
    uint64_t retireAt = 0;  // 0: live
    Key key;
  };

  std::shared_ptr<platform::SoftGpuTexture> Upload(const void* pixels, int width, int height, SlotAlpha alpha,
                                                   bool halfFloat);
  void Retire(uint32_t slot);
  uint32_t NewSlot(Entry entry);

  std::shared_ptr<platform::SoftGpuDevice> device_;
  std::function<uint64_t()> framesCommitted_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  std::unordered_map<Key, uint32_t, KeyHash> slots_;
  std::vector<std::shared_ptr<platform::SoftGpuTexture>> readList_;
  uint64_t retired_ = 0;
  uint64_t uploads_ = 0;
};

}  // namespace zo::ui::render
