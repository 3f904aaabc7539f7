#include "zo/audio/sound_device_router.h"

#include <utility>

namespace zo::audio {
namespace {

bool IsBindable(SoundDeviceClient client) {
  const int value = static_cast<int>(client);
  return value >= 1 && value <= 3;
}

}  // namespace

void SoundDeviceRouter::Bind(SoundDeviceClient client, SoundDeviceEndpoint endpoint) {
  if (SoundDeviceEndpoint* slot = Endpoint(client)) *slot = std::move(endpoint);
}

SoundDeviceEndpoint* SoundDeviceRouter::Endpoint(SoundDeviceClient client) {
  if (!IsBindable(client)) return nullptr;
  return &endpoints_[static_cast<size_t>(static_cast<int>(client) - 1)];
}

void SoundDeviceRouter::Request(SoundDeviceClient client, std::function<void(bool)> callback) {
  // A superseded request has already asked the owner to let go, so the owner may
  // no longer hold the device in fact: asking for the owner again then has to go
  // through release and acquire like any other request, rather than being
  // reported as granted without anything having been granted.
  const bool ownerAskedToRelease = pending_ && owner_ != SoundDeviceClient::None;
  if (pending_) Complete(false);

  if (client == owner_ && !ownerAskedToRelease) {
    if (callback) callback(true);
    return;
  }
  requested_ = client;
  callback_ = std::move(callback);
  pending_ = true;

  if (owner_ == SoundDeviceClient::None) {
    Tick();
    return;
  }
  SoundDeviceEndpoint* owner = Endpoint(owner_);
  if (owner != nullptr && owner->release) owner->release();
}

void SoundDeviceRouter::Complete(bool granted) {
  requested_ = SoundDeviceClient::None;
  pending_ = false;
  std::function<void(bool)> callback = std::move(callback_);
  callback_ = nullptr;
  if (callback) callback(granted);
}

void SoundDeviceRouter::Tick() {
  if (!pending_) return;
  if (owner_ != SoundDeviceClient::None) {
    SoundDeviceEndpoint* owner = Endpoint(owner_);
    if (owner != nullptr && owner->isReleased && !owner->isReleased()) return;
    if (owner != nullptr && owner->onReleased) owner->onReleased();
    owner_ = SoundDeviceClient::None;
  }
  if (requested_ == SoundDeviceClient::None) {
    Complete(true);
    return;
  }
  SoundDeviceEndpoint* wanted = Endpoint(requested_);
  if (wanted == nullptr) {
    Complete(false);
    return;
  }
  if (wanted->acquire && !wanted->acquire()) {
    Complete(false);
    return;
  }
  owner_ = requested_;
  Complete(true);
}

}  // namespace zo::audio
