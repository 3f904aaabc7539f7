#pragma once
// Keeps the computer from idle sleep while something long runs (an export,
// a playback, an import), under a reason the system can show the user.
//
// The blocker reaches the system through a SleepInhibitBackend: on this
// platform the login manager's idle inhibitor over the system bus. Where that
// service cannot be reached, switching on fails; nothing pretends the
// computer is kept awake. Tests give the blocker a scripted backend.
//
// A blocker is used by one owner on one thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zo::platform {

// The system call behind a sleep blocker.
class SleepInhibitBackend {
 public:
  virtual ~SleepInhibitBackend() = default;
  // Starts keeping the system from idle sleep on behalf of `who` because of
  // `why` (both UTF-8). A token for Release, or nothing when the system
  // refused or could not be reached.
  virtual std::optional<std::uint64_t> Inhibit(const std::string& who, const std::string& why) = 0;
  // Ends the inhibition the token stands for; the token is spent either way.
  // True when it ended cleanly.
  virtual bool Release(std::uint64_t token) = 0;
};

// The platform's backend: the login manager's "idle" inhibitor in "block"
// mode, held for as long as its token is.
std::shared_ptr<SleepInhibitBackend> SystemSleepInhibitBackend();

class SystemSleepBlocker {
 public:
  // Uses the platform's backend.
  SystemSleepBlocker();
  // Uses `backend` (not null).
  explicit SystemSleepBlocker(std::shared_ptr<SleepInhibitBackend> backend);
  // Switches the blocker off.
  ~SystemSleepBlocker();

  SystemSleepBlocker(const SystemSleepBlocker&) = delete;
  SystemSleepBlocker& operator=(const SystemSleepBlocker&) = delete;

  // Switches the blocker on or off. Asking for the current state is true at
  // once. Switching on is true when the system granted the inhibition under
  // the current reason, on behalf of the program's display name. Switching
  // off always leaves the blocker off and is true when the inhibition ended
  // cleanly (or there was none).
  bool SetActive(bool active);

  // Stores a new reason after the interface-text rewrite; a reason that the
  // rewrite leaves empty, or that equals the current one, changes nothing.
  // On an active blocker the inhibition is replaced at once under the new
  // reason: false when the old one could not be ended (the blocker is then
  // off) or the new one was refused.
  bool SetReason(std::wstring reason);

  bool IsActive() const { return active_; }
  const std::wstring& Reason() const { return reason_; }

 private:
  std::shared_ptr<SleepInhibitBackend> backend_;
  std::wstring reason_;
  std::optional<std::uint64_t> token_;
  bool active_ = false;
};

}  // namespace zo::platform
