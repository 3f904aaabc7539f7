#pragma once
// The base of every software GPU object, and the untyped handles they travel as.
//
// Interfaces that hand GPU objects around without naming their type (the write
// registry, the graphics device, the render path) pass `void*` handles, as Metal
// objects are passed as untyped pointers. A handle is always the address of the
// SoftGpuObject base; SoftGpuRetain turns it back into a strong reference of the
// expected kind, or into null for a handle of another kind.
//
// Objects are reference counted (std::shared_ptr) and always created by their
// factory functions, so a handle can be retained again at any time while
// somebody still holds the object.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace zo::platform {

enum class SoftGpuObjectKind : uint32_t {
  kDevice = 1,
  kCommandQueue,
  kCommandBuffer,
  kTexture,
  kBuffer,
  kSharedEvent,
  kSamplerState,
  kLibrary,
  kRenderPipelineState,
  kLayer,
  kDrawable,
  kComputePipelineState,
};

class SoftGpuObject : public std::enable_shared_from_this<SoftGpuObject> {
 public:
  virtual ~SoftGpuObject();

  SoftGpuObject(const SoftGpuObject&) = delete;
  SoftGpuObject& operator=(const SoftGpuObject&) = delete;

  SoftGpuObjectKind Kind() const { return kind_; }
  /// The untyped handle of this object.
  void* Handle() { return static_cast<void*>(this); }
  /// A process-wide number that no other object ever gets, even one created
  /// later at the same address: caches keyed by a handle pair it with this.
  uint64_t UniqueId() const { return uniqueId_; }

  /// Debug label; any thread.
  std::string Label() const;
  void SetLabel(std::string label);

  /// The object behind `handle`, retained, or null when `handle` is null or
  /// not a live software GPU object. Handles are looked up among the live
  /// objects, never read through, so any pointer may be passed.
  static std::shared_ptr<SoftGpuObject> Retain(const void* handle);

 protected:
  explicit SoftGpuObject(SoftGpuObjectKind kind);

 private:
  SoftGpuObjectKind kind_;
  uint64_t uniqueId_;
  mutable std::mutex labelMutex_;
  std::string label_;
};

template <class T>
struct SoftGpuKindOf;

/// A strong reference to the object of type T behind `handle`, or null when the
/// handle is null or names an object of another kind.
template <class T>
std::shared_ptr<T> SoftGpuRetain(const void* handle) {
  std::shared_ptr<SoftGpuObject> object = SoftGpuObject::Retain(handle);
  if (object == nullptr || object->Kind() != SoftGpuKindOf<T>::kValue) return nullptr;
  return std::static_pointer_cast<T>(std::move(object));
}

}  // namespace zo::platform
