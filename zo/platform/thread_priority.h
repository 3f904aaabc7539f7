#pragma once
// Scheduling preference of the calling thread. Worker threads lower their own
// priority so that background work yields to the interface; a job that the user
// is waiting for raises its worker again. Each function affects only the calling
// thread, never fails visibly (a refused change leaves the thread as it was) and
// may be called from any thread at any time.

namespace zo::platform {

// Work the user does not wait for directly (work-queue and pool workers).
void SetCurrentThreadUtilityPriority();

// Long analysis and conversion work that should never compete with anything.
void SetCurrentThreadBackgroundPriority();

// Work the user has just asked for and is waiting on (previews, playback).
void SetCurrentThreadInteractivePriority();

// The ordinary priority of a thread (export).
void SetCurrentThreadNormalPriority();

}  // namespace zo::platform
