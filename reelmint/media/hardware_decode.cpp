#include "reelmint/media/hardware_decode.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace rmt::media {
namespace {

std::atomic<HardwareDecodeBackend*> gInstalled{nullptr};

struct RegistryEntry {
  std::weak_ptr<zo::ui::GraphicsDevice> owner;
  const void* address = nullptr;
  AVBufferRef* device = nullptr;  // null: creation failed once
};

struct SharedHardwareDeviceRegistry {
  std::mutex mutex;
  std::vector<RegistryEntry> entries;

  void DropExpired() {
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->owner.expired()) {
        av_buffer_unref(&it->device);
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
  }
};

SharedHardwareDeviceRegistry& Registry() {
  static auto* registry = new SharedHardwareDeviceRegistry();  // lives until exit
  return *registry;
}

}  // namespace

HardwareDecodeBackend& CurrentHardwareDecodeBackend() {
  HardwareDecodeBackend* installed = gInstalled.load();
  return installed != nullptr ? *installed : PlatformHardwareDecodeBackend();
}

ScopedHardwareDecodeBackend::ScopedHardwareDecodeBackend(HardwareDecodeBackend* backend)
    : previous_(gInstalled.exchange(backend)) {}

ScopedHardwareDecodeBackend::~ScopedHardwareDecodeBackend() { gInstalled.store(previous_); }

AVBufferRef* AcquireSharedHardwareDevice(const std::shared_ptr<zo::ui::GraphicsDevice>& device) {
  if (!device) return nullptr;
  SharedHardwareDeviceRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.DropExpired();
  for (const RegistryEntry& entry : registry.entries) {
    if (entry.address == device.get()) return entry.device != nullptr ? av_buffer_ref(entry.device) : nullptr;
  }
  RegistryEntry entry;
  entry.owner = device;
  entry.address = device.get();
  entry.device = CurrentHardwareDecodeBackend().CreateDevice();
  registry.entries.push_back(entry);
  return entry.device != nullptr ? av_buffer_ref(entry.device) : nullptr;
}

int SharedHardwareDeviceCount() {
  SharedHardwareDeviceRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.DropExpired();
  return static_cast<int>(registry.entries.size());
}

}  // namespace rmt::media
