#pragma once
// The UI thread's event loop: native events, the windows' clocks and tasks
// posted from other threads, all waited for in one place.
//
// PostToUiThread may be called from any thread; everything else runs on the
// UI thread.

#include <cstddef>
#include <functional>

namespace zo::ui {

// Queues `task` for the UI thread and wakes its loop.
void PostToUiThread(std::function<void()> task);
// Runs the tasks queued so far (not those they queue); answers how many ran.
std::size_t RunPostedUiTasks();
// Installed by the platform loop: called after every post, from the posting
// thread, to wake the loop. Empty: no wake.
void SetUiTaskNotifier(std::function<void()> notifier);

// Handles queued native events, due clocks and posted tasks without waiting;
// at most `maxEvents` native events when positive.
void PumpNativeEvents(int maxEvents);
// Waits for and handles events until StopNativeEventLoop.
void RunNativeEventLoop();
void StopNativeEventLoop();

}  // namespace zo::ui
