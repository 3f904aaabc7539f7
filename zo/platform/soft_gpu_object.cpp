#include "zo/platform/soft_gpu_object.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace zo::platform {

namespace {
std::atomic<uint64_t> gNextUniqueId{1};

// The live objects by address. An object leaves it in its destructor, under
// the same lock as lookups, so a looked-up address is still an object.
struct LiveObjects {
  std::mutex mutex;
  std::unordered_set<const SoftGpuObject*> objects;
};

LiveObjects& Live() {
  static LiveObjects* live = new LiveObjects;  // never destroyed: objects may outlive statics
  return *live;
}
}  // namespace

SoftGpuObject::SoftGpuObject(SoftGpuObjectKind kind) : kind_(kind), uniqueId_(gNextUniqueId.fetch_add(1)) {
  LiveObjects& live = Live();
  std::lock_guard lock(live.mutex);
  live.objects.insert(this);
}

SoftGpuObject::~SoftGpuObject() {
  LiveObjects& live = Live();
  std::lock_guard lock(live.mutex);
  live.objects.erase(this);
}

std::string SoftGpuObject::Label() const {
  std::lock_guard lock(labelMutex_);
  return label_;
}

void SoftGpuObject::SetLabel(std::string label) {
  std::lock_guard lock(labelMutex_);
  label_ = std::move(label);
}

std::shared_ptr<SoftGpuObject> SoftGpuObject::Retain(const void* handle) {
  if (handle == nullptr) return nullptr;
  LiveObjects& live = Live();
  std::lock_guard lock(live.mutex);
  const auto found = live.objects.find(static_cast<const SoftGpuObject*>(handle));
  if (found == live.objects.end()) return nullptr;
  // An object whose last owner is going away answers null here.
  return const_cast<SoftGpuObject*>(*found)->weak_from_this().lock();
}

}  // namespace zo::platform
