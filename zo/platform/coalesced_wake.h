#pragma once
// How background threads ask the UI thread for a frame. Requests coalesce: a
// request while one is pending does nothing, so the UI thread handles at most
// one per wake-up. The owner connects a wake function (which posts to the UI
// thread's loop) and wraps its UI-side handler with GuardUiCallback, so a
// wake that arrives after the owner closed the wake does nothing.
//
// Request may be called from any thread; Connect, GuardUiCallback and
// destruction belong to the owner's thread. The wake function is called with
// the state's mutex held, so it must only post and return.

#include <functional>
#include <memory>
#include <mutex>

namespace zo::platform {

class CoalescedWake {
 public:
  struct State {
    std::mutex mutex;
    std::function<bool()> wake;  // empty until connected
    bool pending = false;        // requested and not yet handled
    bool closed = false;         // the owner is gone
  };

  CoalescedWake();
  // Closes the wake.
  ~CoalescedWake();
  CoalescedWake(const CoalescedWake&) = delete;
  CoalescedWake& operator=(const CoalescedWake&) = delete;

  // Returns a function that runs `callback` only while the wake is open.
  std::function<void()> GuardUiCallback(std::function<void()> callback) const;
  // Installs the wake function; a request made before it is delivered now.
  void Connect(std::function<bool()> wake);
  // Any thread: marks a wake pending and calls the wake function once. A
  // wake function that answers false leaves nothing pending.
  void Request();
  // UI thread: takes and clears the pending flag; false once closed.
  bool TakePending();
  // Clears the pending flag, marks the wake closed and drops the function.
  void Close();

  const std::shared_ptr<State>& SharedState() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zo::platform
