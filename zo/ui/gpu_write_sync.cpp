#include "zo/ui/gpu_write_sync.h"

#include <mutex>
#include <unordered_map>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace zo::ui {
namespace {

using zo::platform::SoftGpuCommandBuffer;
using zo::platform::SoftGpuCommandBufferStatus;
using zo::platform::SoftGpuRetain;
using zo::platform::SoftGpuSharedEvent;
using zo::platform::SoftGpuTexture;

struct GpuWrite {
  std::shared_ptr<SoftGpuCommandBuffer> commandBuffer;
  std::shared_ptr<SoftGpuSharedEvent> event;  // may be null
  std::weak_ptr<void> owner;                  // may be empty
  uint64_t textureId = 0;                     // the texture object the record belongs to
};

std::unordered_map<const void*, GpuWrite>& GpuWrites() {
  static std::unordered_map<const void*, GpuWrite> writes;
  return writes;
}

std::mutex& GpuWriteMutex() {
  static std::mutex mutex;
  return mutex;
}

// The identity of the texture behind a handle; 0 for a handle that is not a
// texture of the software device.
uint64_t TextureIdentity(const void* texture) {
  const auto object = zo::platform::SoftGpuObject::Retain(texture);
  return object != nullptr && object->Kind() == zo::platform::SoftGpuObjectKind::kTexture ? object->UniqueId() : 0;
}

bool Finished(const SoftGpuCommandBuffer& buffer) {
  const SoftGpuCommandBufferStatus status = buffer.Status();
  return status == SoftGpuCommandBufferStatus::kCompleted || status == SoftGpuCommandBufferStatus::kError;
}

// The record of `texture`, or null when there is none for this very texture.
// Called under the mutex.
GpuWrite* Lookup(const void* texture) {
  auto& writes = GpuWrites();
  auto it = writes.find(texture);
  if (it == writes.end() || it->second.textureId != TextureIdentity(texture)) return nullptr;
  return &it->second;
}

}  // namespace

void NoteMetalGpuWrite(void* texture, void* commandBuffer) {
  if (texture == nullptr) return;
  auto buffer = SoftGpuRetain<SoftGpuCommandBuffer>(commandBuffer);
  std::vector<GpuWrite> dropped;  // released outside the lock
  std::lock_guard lock(GpuWriteMutex());
  auto& writes = GpuWrites();
  for (auto it = writes.begin(); it != writes.end();) {
    if (Finished(*it->second.commandBuffer) && it->second.owner.expired()) {
      dropped.push_back(std::move(it->second));
      it = writes.erase(it);
    } else {
      ++it;
    }
  }
  if (buffer) {
    auto& record = writes[texture];
    dropped.push_back(std::move(record));
    record = GpuWrite{std::move(buffer), nullptr, {}, TextureIdentity(texture)};
  } else if (auto it = writes.find(texture); it != writes.end()) {
    dropped.push_back(std::move(it->second));
    writes.erase(it);
  }
}

bool PublishMetalGpuWrite(void* texture, void* commandBuffer, const std::shared_ptr<void>& owner) {
  if (texture == nullptr) return false;
  auto buffer = SoftGpuRetain<SoftGpuCommandBuffer>(commandBuffer);
  if (!buffer) return false;
  auto event = buffer->Device()->NewSharedEvent();
  if (!event) return false;
  const bool signalled = buffer->EncodeSignalEvent(event, 1);
  NoteMetalGpuWrite(texture, commandBuffer);
  if (!signalled) return false;  // a wait on an event nobody signals would never end
  GpuWrite replaced;
  std::lock_guard lock(GpuWriteMutex());
  auto& record = GpuWrites()[texture];
  replaced = std::move(record);
  record = GpuWrite{std::move(buffer), std::move(event), owner, TextureIdentity(texture)};
  return true;
}

void EncodeMetalGpuRead(void* texture, void* reader, std::shared_ptr<void> owner) {
  if (texture == nullptr) return;
  auto readerBuffer = SoftGpuRetain<SoftGpuCommandBuffer>(reader);
  if (!readerBuffer) return;
  std::shared_ptr<SoftGpuSharedEvent> event;
  {
    std::lock_guard lock(GpuWriteMutex());
    if (const GpuWrite* record = Lookup(texture)) {
      event = record->event;
      if (!owner) owner = record->owner.lock();
    }
  }
  if (event) readerBuffer->EncodeWaitForEvent(std::move(event), 1);
  if (owner) {
    readerBuffer->AddCompletedHandler([keep = std::move(owner)](SoftGpuCommandBuffer&) mutable { keep.reset(); });
  }
}

void AwaitMetalGpuWrite(void* texture) {
  std::shared_ptr<SoftGpuCommandBuffer> writer;
  {
    std::lock_guard lock(GpuWriteMutex());
    if (const GpuWrite* record = Lookup(texture)) writer = record->commandBuffer;
  }
  if (writer) writer->WaitUntilCompleted();
}

std::shared_ptr<void> PendingMetalGpuWriteOwner(void* texture) {
  std::lock_guard lock(GpuWriteMutex());
  const GpuWrite* record = Lookup(texture);
  if (record == nullptr || record->event == nullptr) return nullptr;
  return record->owner.lock();
}

size_t GpuWriteRecordCount() {
  std::lock_guard lock(GpuWriteMutex());
  return GpuWrites().size();
}

}  // namespace zo::ui
