#pragma once
// UiDeviceBridge: the application's graphics device handed to its windows as
// their graphics-device provider. It forwards the native device and the
// submission lock, answering null or false while it holds no device.

#include <memory>

#include "zo/ui/graphics_device_provider.h"

namespace zo::ui {

class GraphicsDevice;

class UiDeviceBridge final : public GraphicsDeviceProvider {
 public:
  explicit UiDeviceBridge(std::shared_ptr<GraphicsDevice> device);
  ~UiDeviceBridge() override;

  void* NativeDevice() const override;
  bool TryLockSubmission() override;
  bool TryLockSubmission(int timeoutMicroseconds) override;
  void UnlockSubmission() override;

 private:
  std::shared_ptr<GraphicsDevice> device_;
};

}  // namespace zo::ui
