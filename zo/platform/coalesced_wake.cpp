#include "zo/platform/coalesced_wake.h"

#include <utility>

namespace zo::platform {

CoalescedWake::CoalescedWake() : state_(std::make_shared<State>()) {}

CoalescedWake::~CoalescedWake() { Close(); }

std::function<void()> CoalescedWake::GuardUiCallback(std::function<void()> callback) const {
  std::weak_ptr<State> weak = state_;
  return [weak, callback = std::move(callback)] {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    bool closed = false;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      closed = state->closed;
    }
    if (!closed && callback) callback();
  };
}

void CoalescedWake::Connect(std::function<bool()> wake) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->closed) return;
  state_->wake = std::move(wake);
  if (state_->pending && state_->wake && !state_->wake()) state_->pending = false;
}

void CoalescedWake::Request() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->closed || state_->pending) return;
  state_->pending = true;
  // Before Connect the request stays pending; Connect delivers it.
  if (state_->wake && !state_->wake()) state_->pending = false;
}

bool CoalescedWake::TakePending() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->closed) return false;
  const bool was = state_->pending;
  state_->pending = false;
  return was;
}

void CoalescedWake::Close() {
  std::function<bool()> dropped;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->pending = false;
    state_->closed = true;
    dropped = std::move(state_->wake);
    state_->wake = nullptr;
  }
  // Released outside the lock: the function may own things that lock again.
}

}  // namespace zo::platform
