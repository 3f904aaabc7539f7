#include "zo/platform/soft_gpu_object.h"

#include <atomic>

namespace zo::platform {

namespace {
std::atomic<uint64_t> gNextUniqueId{1};
}  // namespace

SoftGpuObject::SoftGpuObject(SoftGpuObjectKind kind) : kind_(kind), uniqueId_(gNextUniqueId.fetch_add(1)) {}

SoftGpuObject::~SoftGpuObject() { magic_ = 0; }

std::string SoftGpuObject::Label() const {
  std::lock_guard lock(labelMutex_);
  return label_;
}

void SoftGpuObject::SetLabel(std::string label) {
  std::lock_guard lock(labelMutex_);
  label_ = std::move(label);
}

SoftGpuObject* SoftGpuObject::FromHandle(const void* handle) {
  if (handle == nullptr) return nullptr;
  auto* object = static_cast<SoftGpuObject*>(const_cast<void*>(handle));
  return object->magic_ == kMagic ? object : nullptr;
}

}  // namespace zo::platform
