#include "reelmint/project/project_save_lease.h"

#include <charconv>
#include <chrono>
#include <thread>

#include "reelmint/project/project_file.h"
#include "zo/platform/durable_file_ops.h"

namespace rmt::project {
namespace {

constexpr int64_t kRetryPauseMs = 25;
constexpr int64_t kWaitLimitMs = 5000;

int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SteadySleepMs(int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

SaveLeaseClock& ActiveClock() {
  static SaveLeaseClock clock{&SteadyNowMs, &SteadySleepMs};
  return clock;
}

}  // namespace

ScopedSaveLeaseClock::ScopedSaveLeaseClock(SaveLeaseClock clock) : previous_(ActiveClock()) {
  ActiveClock() = clock;
}

ScopedSaveLeaseClock::~ScopedSaveLeaseClock() { ActiveClock() = previous_; }

std::string ProjectSaveLockFileName(const std::filesystem::path& normalizedTarget) {
  const std::string& utf8 = normalizedTarget.native();
  char hex[17];
  const auto result = std::to_chars(hex, hex + sizeof hex, Fnv1a64(utf8), 16);
  return "kelo-project-save-" + std::string(hex, result.ptr) + ".lock";
}

ProjectSaveLease AcquireProjectSaveLease(const std::filesystem::path& normalizedTarget) {
  ProjectSaveLease lease;
  const std::string name = ProjectSaveLockFileName(normalizedTarget);
  zo::platform::FileOps& ops = zo::platform::ActiveFileOps();
  const SaveLeaseClock clock = ActiveClock();
  const int64_t start = clock.nowMs();
  for (;;) {
    const zo::platform::PublishLockAttempt attempt = ops.TryPublishLock(name);
    if (attempt.outcome == zo::platform::LockOutcome::Acquired) {
      lease.opened = true;
      lease.locked = true;
      lease.fd = attempt.descriptor;
      lease.lockPath = zo::platform::PublishLockFolder() / name;
      return lease;
    }
    if (attempt.outcome == zo::platform::LockOutcome::Failed) return lease;  // no lock to be had
    lease.opened = true;
    lease.lockPath = zo::platform::PublishLockFolder() / name;
    if (clock.nowMs() - start >= kWaitLimitMs) return lease;
    clock.sleepMs(kRetryPauseMs);
  }
}

void ReleaseProjectSaveLease(ProjectSaveLease& lease) {
  if (lease.locked && lease.fd >= 0) zo::platform::ActiveFileOps().ReleasePublishLock(lease.fd);
  lease.locked = false;
  lease.fd = -1;
}

}  // namespace rmt::project
