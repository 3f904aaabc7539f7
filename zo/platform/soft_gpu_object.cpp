#include "zo/platform/soft_gpu_object.h"

namespace zo::platform {

SoftGpuObject::SoftGpuObject(SoftGpuObjectKind kind) : kind_(kind) {}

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
