#include "zo/ui/ui_device_bridge.h"

#include "zo/ui/graphics_device.h"

namespace zo::ui {

UiDeviceBridge::UiDeviceBridge(std::shared_ptr<GraphicsDevice> device) : device_(std::move(device)) {}

UiDeviceBridge::~UiDeviceBridge() = default;

void* UiDeviceBridge::NativeDevice() const { return device_ ? device_->NativeDevice() : nullptr; }

bool UiDeviceBridge::TryLockSubmission() { return device_ ? device_->TryLockSubmission() : false; }

bool UiDeviceBridge::TryLockSubmission(int timeoutMicroseconds) {
  return device_ ? device_->TryLockSubmission(timeoutMicroseconds) : false;
}

void UiDeviceBridge::UnlockSubmission() {
  if (device_) device_->UnlockSubmission();
}

}  // namespace zo::ui
