#pragma once
// Arrangements around fork() for a process that runs threads of its own.

namespace zo::platform {

// Makes sure that copies of this process made by fork() end without running the
// parent's teardown. Nothing is needed for that on this platform, so it returns at
// once; callers still call it before starting their threads, so that a platform
// which needs it gets the call in the right place.
void EndForkedCopiesWithoutTeardown();

/// Held around a fork() that is followed at once by exec, on platforms where the
/// child of a threaded process needs help to get that far. Linux's fork() child
/// can reach exec without any, so construction and destruction do nothing.
class ForkForExecScope {
 public:
  ForkForExecScope();
  ~ForkForExecScope();

  ForkForExecScope(const ForkForExecScope&) = delete;
  ForkForExecScope& operator=(const ForkForExecScope&) = delete;
};

}  // namespace zo::platform
