#pragma once
// Process-wide preparation before a component starts threads of its own.

namespace zo::platform {

// Makes sure that copies of this process made by fork() end without running the
// parent's teardown. Nothing is needed for that on this platform, so it returns at
// once; callers still call it before starting their threads, so that a platform
// which needs it gets the call in the right place.
void EndForkedCopiesWithoutTeardown();

}  // namespace zo::platform
