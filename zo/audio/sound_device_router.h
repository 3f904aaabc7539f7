#pragma once
// Hands the one sound output between up to three clients that cannot play at the
// same time. A client asks for the device with a completion callback; the router
// asks the holder to let go, waits on the per-frame Tick until the holder reports
// that it has, lets the new client take the device and calls the callback with
// true, or with false when the request was refused or superseded.
//
// Not thread-safe: Bind, Request, Tick and the destructor run on the owner's
// thread (the main thread), and every endpoint callback is called on it. The
// completion callback runs after the router's state has been cleared, so it may
// call Request again.

#include <array>
#include <functional>

namespace zo::audio {

enum class SoundDeviceClient : int { None = 0, One = 1, Two = 2, Three = 3 };

/// What a client gives the router; every callback is optional.
struct SoundDeviceEndpoint {
  std::function<void()> release;     ///< stop using the device
  std::function<bool()> isReleased;  ///< true once the device is no longer used
  std::function<bool()> acquire;     ///< take the device; false refuses
  std::function<void()> onReleased;  ///< called once the release is confirmed
};

class SoundDeviceRouter {
 public:
  SoundDeviceRouter() = default;
  /// Destroys the pending callback and the endpoints without calling them.
  ~SoundDeviceRouter() = default;

  SoundDeviceRouter(const SoundDeviceRouter&) = delete;
  SoundDeviceRouter& operator=(const SoundDeviceRouter&) = delete;

  /// Puts the endpoint in the slot of client 1, 2 or 3; other values are ignored.
  void Bind(SoundDeviceClient client, SoundDeviceEndpoint endpoint);
  /// The endpoint of client 1, 2 or 3; null for other values.
  SoundDeviceEndpoint* Endpoint(SoundDeviceClient client);

  /// Asks for the device for `client` (None releases it to nobody). A pending
  /// request is first completed with false.
  void Request(SoundDeviceClient client, std::function<void(bool)> callback);
  /// Ends the pending request and calls its callback (if any) with `granted`.
  void Complete(bool granted);
  /// Advances a pending request; does nothing without one.
  void Tick();

  SoundDeviceClient Owner() const { return owner_; }
  bool Pending() const { return pending_; }

 private:
  std::array<SoundDeviceEndpoint, 3> endpoints_;
  SoundDeviceClient owner_ = SoundDeviceClient::None;
  SoundDeviceClient requested_ = SoundDeviceClient::None;
  std::function<void(bool)> callback_;
  bool pending_ = false;
};

}  // namespace zo::audio
