#pragma once
// How a window, a headless host or an off-screen renderer reaches the shared
// graphics device without owning it: the native device object and the
// device's submission lock.
//
// The submission lock is the device's recursive timed lock; each successful
// try is released with one UnlockSubmission on the thread that took it.

namespace zo::ui {

class GraphicsDeviceProvider {
 public:
  virtual ~GraphicsDeviceProvider() = default;

  // The native device handle; null when there is none.
  virtual void* NativeDevice() const = 0;
  // Takes the submission lock if it is free, without waiting.
  virtual bool TryLockSubmission() = 0;
  // Takes the submission lock, waiting at most `timeoutMicroseconds`; 0 or
  // less does not wait.
  virtual bool TryLockSubmission(int timeoutMicroseconds) = 0;
  // Releases the lock taken by a successful try.
  virtual void UnlockSubmission() = 0;
};

}  // namespace zo::ui
