#pragma once
// The save lease: an exclusive advisory lock that keeps two processes from
// saving one project file at the same time.
//
// The lock file is "kelo-project-save-<hash>.lock" (the hash in lower-case
// hexadecimal of the FNV-1a of the normalized target path's UTF-8 bytes) in
// the per-user private lock folder, created 0600 and never through a link.
// An attempt that finds the lock held retries every 25 ms until 5 s after
// the first attempt. The lock file is never deleted.

#include <cstdint>
#include <filesystem>
#include <string>

namespace rmt::project {

struct ProjectSaveLease {
  bool opened = false;  // the lock file is open
  bool locked = false;  // the exclusive lock is held
  std::filesystem::path lockPath;
  int fd = -1;
};

// The clock the retry loop reads and the pause between attempts. Tests
// replace both so that waiting out the 5 s takes no real time.
struct SaveLeaseClock {
  int64_t (*nowMs)() = nullptr;     // monotonic milliseconds
  void (*sleepMs)(int64_t) = nullptr;
};

// Installs `clock` for the scope's life (tests only, one at a time).
class ScopedSaveLeaseClock {
 public:
  explicit ScopedSaveLeaseClock(SaveLeaseClock clock);
  ~ScopedSaveLeaseClock();
  ScopedSaveLeaseClock(const ScopedSaveLeaseClock&) = delete;
  ScopedSaveLeaseClock& operator=(const ScopedSaveLeaseClock&) = delete;

 private:
  SaveLeaseClock previous_;
};

// "kelo-project-save-" + hex hash + ".lock" for the normalized target.
std::string ProjectSaveLockFileName(const std::filesystem::path& normalizedTarget);

// Takes the lease for the normalized target. A lease that could not open
// its file comes back neither opened nor locked (the save goes on without
// protection); one that was opened but never granted comes back opened and
// not locked.
ProjectSaveLease AcquireProjectSaveLease(const std::filesystem::path& normalizedTarget);

// Unlocks and closes; safe to call on any lease, more than once.
void ReleaseProjectSaveLease(ProjectSaveLease& lease);

}  // namespace rmt::project
